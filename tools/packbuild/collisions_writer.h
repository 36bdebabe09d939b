#pragma once
// "collisions.bar": one track path per entry, found by position (entry t
// for track t; entry 0 is never read), index form B. An entry holds a
// header in one of three forms, the routes' cross-section points (world
// units / 8) and surface records, and from version 1 on the track-side
// boxes and from version 4 on the branches' gate objects.

#include <array>
#include <cstdint>
#include <vector>

#include "packbuild/pack_writer.h"
#include "packbuild/track_generator.h"

namespace packbuild {

// x, y, z of cross-section points 0 to 8, as stored: world units / 8.
using CollisionSegment = std::array<int16_t, 27>;

struct CollisionRoute {
    std::vector<CollisionSegment> segments;
    // Per segment: the surface byte, a byte nobody reads, the AI flags.
    // Before version 5 only a first byte is written.
    std::vector<std::array<uint8_t, 3>> surfaces;
    uint16_t extraPoints = 0;  // points counted past the whole segments, which the game drops
};

enum class CollisionHeader {
    kUnversioned,  // u16 point count (above 50): version 0, no branches
    kVersioned,    // u16 version, u16 point count (above 50): no branches
    kBranched,     // u16 version, u16 branch count, u32 points of all routes, u16 points of the main route
};

struct CollisionEntry {
    CollisionHeader header = CollisionHeader::kBranched;
    uint16_t version = 6;
    CollisionRoute main;
    std::vector<CollisionRoute> branches;
    std::vector<TrackBox> objects;              // version 1 on: y written from version 2, kinds from 3
    std::vector<std::array<int32_t, 2>> gates;  // version 4 on: object numbers from 1, one pair per branch
};

Bytes writeCollisionEntry(const CollisionEntry& entry);
// Entries in order, entry k for track k.
Bytes writeCollisions(const std::vector<Bytes>& entries);

// The entry of a generated track at the newest version.
CollisionEntry collisionEntryOf(const DemoTrack& track);
// The demo set's archive: an empty entry 0, then tracks 1 to 8.
Bytes demoCollisions();

}  // namespace packbuild
