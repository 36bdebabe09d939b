#pragma once
// The road of one race: a chain of cross-section slices (segments) along a
// closed main route and branch routes that leave and rejoin it, the boxes
// beside the road, the gates that decide which route a car at a junction
// is on, and the values derived from them once at load time so that every
// per-tick query is integer cross products and table lookups.
//
// World units, y up; angles 2048 a turn; 4096 = 1.0.

#include <array>
#include <cstdint>

#include "base/alloc_hooks.h"
#include "math/matrix_q15.h"
#include "math/sim_math.h"

namespace sim {

using math::SimVec3;

// The plane nx x + ny y + nz z + d = 0 of each strip across the road; slot
// k is the strip between cross-section points k and k + 1, slots 1 to 6
// filled, 0 and 7 zero. ny is never 0 once loaded.
struct StripPlanes {
    std::array<int32_t, 8> nx{};
    std::array<int32_t, 8> ny{};
    std::array<int32_t, 8> nz{};
    std::array<int32_t, 8> d{};
};

struct TrackSegment {
    // Point 0 at one edge, 8 at the other, 4 the centre; 1 and 7 the walls,
    // whose line is the segment's cross line.
    std::array<SimVec3, 9> points{};
    int16_t turnCosine = 0;       // 4096 = 1.0: the turn to the next segment's direction; the sign gives its side
    math::Mat4Q15 orientation{};  // Q15, tilts a car drawn on this segment
    int16_t pitch = 0;            // angle units, 0..2048: slope of the arrival from the previous segment
    int16_t heading = 0;          // angle units, 0..2048: 0 along +z, 512 along +x
    int32_t length = 0;           // to the next centre on the ground; never 0 once loaded
    int16_t aiFlags = 0;          // lane hints in bits 0, 1 and 2
    StripPlanes planeA;           // triangles (Sa, Sb, Pa) of each strip, P the previous segment
    StripPlanes planeB;           // triangles (Pa, Sb, Pb)
    int8_t surface = 0;
    int16_t branchFirst = -1;  // on a branch: its first and last segment; -1 on the main route
    int16_t branchLast = -1;
    int16_t link = -1;  // -1, or the segment at the same place on the other route

    const SimVec3& centre() const { return points[4]; }
};

// An oriented box: every track object, and a car's own collision box.
struct TrackObject {
    SimVec3 centre;
    SimVec3 axisA;  // 4096 long
    SimVec3 axisB;
    int32_t halfA = 0;
    int32_t halfB = 0;
    int32_t radius = 0;  // bounding radius; 0: no part in collisions
};

// The gate of one branch: two lines across its ends, and on which side of
// each the branch lies (sideOfLine codes).
struct JunctionGate {
    int32_t firstObject = 0;  // object numbers from 1; 0 when the branch has no gate
    int32_t secondObject = 0;
    int32_t entrySide = 0;
    int32_t exitSide = 0;
    std::array<SimVec3, 2> entryLine{};
    std::array<SimVec3, 2> exitLine{};
};

// Segments 0 .. mainCount - 1 close on themselves; branch b takes
// branchStarts[b] .. branchStarts[b] + branchLengths[b] - 1, at least three
// segments, in branch order after the main route. Every array is owned by
// the TrackPath.
struct TrackRoute {
    std::array<uint8_t, 3> surfaceDragValues{};  // gear-progress drag of ground kinds 0x1000, 0x800 and 0x400
    TrackSegment* segments = nullptr;
    int32_t mainCount = 0;
    int32_t branchCount = 0;
    int32_t* branchLengths = nullptr;
    int32_t* branchStarts = nullptr;
    JunctionGate* gates = nullptr;
    int32_t segmentCount = 0;
};

struct TrackProp;

class TrackPath : public base::HookAllocated {
public:
    TrackPath() = default;
    TrackPath(const TrackPath&) = delete;
    TrackPath& operator=(const TrackPath&) = delete;
    virtual ~TrackPath();

    // Frees everything loaded: no segments, no objects, no props.
    void clear();

    static constexpr int32_t kPropSlots = 256;
    static constexpr int32_t kPropLimit = 255;  // props in use; the last slot stays empty

    int32_t carCount = 0;
    int32_t playerIndex = 0;
    TrackRoute route;
    int32_t contactEffect = -1;  // sound effect of the player's contacts
    TrackObject* objects = nullptr;
    uint8_t* objectKinds = nullptr;  // one per object, the low seven bits of its kind byte
    int32_t objectCount = 0;
    std::array<TrackProp*, kPropSlots> props{};  // propCount of them, owned
    int32_t propCount = 0;
    int32_t gameMode = 0;
    int32_t lapCount = 0;
    int32_t carsRemaining = 0;
};

enum TrackPathResult : int32_t {
    kTrackOk = 0,
    kTrackMissing = -1,     // "collisions.bar" does not open, or memory is short
    kTrackNoEntry = -2,     // no entry for the track number
    kTrackDamaged = -3,     // counts that do not fit the header or the entry, an entry that ends early
    kTrackDegenerate = -4,  // geometry the queries cannot work on: zero lengths, coinciding points, upright ground
};

// Fills `path` from entry trackNumber of "collisions.bar": rotates the main
// route so that the segment holding startPoint (when given and found in
// the main route) becomes segment 0, links the branches and derives every
// per-segment value. On any failure the path is left empty and the result
// says why, so that no race starts on it.
int32_t loadTrackPath(TrackPath& path, int32_t trackNumber, int32_t carCount, int32_t playerIndex,
                      const SimVec3* startPoint);
// The same from an entry's bytes.
int32_t parseTrackPath(TrackPath& path, const uint8_t* entry, size_t size, int32_t carCount, int32_t playerIndex,
                       const SimVec3* startPoint);

// The segment n steps ahead of (behind) segment i along the route; leaving
// a branch's end leads onto the main segment it is linked to. i is a
// segment of the route. bounded: n below 0 steps the other way, and n of a
// lap or more wraps round the main route.
int32_t segmentAhead(const TrackRoute& route, int32_t i, int32_t n);
int32_t segmentBehind(const TrackRoute& route, int32_t i, int32_t n);

// (p - a) x (b - a) on the ground, in 64 bits so that a far point keeps
// its side.
int64_t lineCross(int32_t px, int32_t pz, int32_t bx, int32_t bz, int32_t ax, int32_t az);
// 2 on the line a -> b, 1 when lineCross is positive, 0 when negative.
int32_t sideOfLine(int32_t px, int32_t pz, int32_t bx, int32_t bz, int32_t ax, int32_t az);
// The sideOfLine code of p relative to a gate line, from its second end to
// its first, every difference shifted right by 3 before multiplying.
int32_t sideOfGateLine(const SimVec3& p, const std::array<SimVec3, 2>& line);
// Strictly inside segment i: between its cross line and its successor's,
// and between the two walls.
bool isPointInSegment(const TrackRoute& route, const SimVec3& point, int32_t i);
// Among segments 0 .. last, the one whose centre is nearest (differences
// shifted right by 3), the lowest on ties; -1 when last < 0.
int32_t nearestSegment(const TrackRoute& route, int32_t x, int32_t z, int32_t y, int32_t last);

void initCollisionBox(TrackObject& box, const SimVec3& centre, const SimVec3& axisA, const SimVec3& axisB,
                      int32_t sizeA, int32_t sizeB);
// The box of four corners: c0 and c1 share the end along axis A, c0 and c2
// the end along axis B.
void initTrackObjectBox(TrackObject& box, const SimVec3& c0, const SimVec3& c1, const SimVec3& c2, const SimVec3& c3);

}  // namespace sim
