/*
 * Serialises track routes, track-side boxes and gate pairs into the entries of the collision
 * archive. Generated tracks pass through routeOf, which scales and groups their points, and then
 * writeCollisionEntry, which lays out header, main route, branches, boxes and gates in that order.
 * The fields carry no tags, so the version decides what comes next and the order of the put calls
 * is the format itself.
 */
#include "packbuild/collisions_writer.h"

#include <cstddef>

namespace packbuild {
namespace {

constexpr uint16_t kPointsPerSegment = 9;

// Extra points raise the count without being stored: 10 segments and 3 extra points give 93, while
// putRoute writes 90.
uint32_t pointsOf(const CollisionRoute& route) {
    return static_cast<uint32_t>(route.segments.size()) * kPointsPerSegment + route.extraPoints;
}

void putI32(Bytes& out, int32_t value) {
    putU32(out, static_cast<uint32_t>(value));
}

// The points of the whole route come before its first surface record, so the two loops cannot be
// merged.
void putRoute(Bytes& out, const CollisionRoute& route, uint16_t version) {
    for (const CollisionSegment& segment : route.segments) {
        for (int16_t v : segment) {
            putU16(out, static_cast<uint16_t>(v));
        }
    }
    for (size_t s = 0; s < route.segments.size(); ++s) {
        // A segment without a surface still gets a zero record, which keeps one record per segment
        // and the later fields in place.
        const std::array<uint8_t, 3> bytes = s < route.surfaces.size() ? route.surfaces[s] : std::array<uint8_t, 3>{};
        out.insert(out.end(), bytes.begin(), bytes.begin() + (version >= 5 ? 3 : 1));
    }
}

CollisionRoute routeOf(const std::vector<TrackSlice>& slices) {
    CollisionRoute route;
    for (const TrackSlice& slice : slices) {
        CollisionSegment segment{};
        for (size_t k = 0; k < slice.points.size(); ++k) {
            // The fraction is dropped towards zero, so 15 becomes 1 and -15 becomes -1; the result
            // must fit 16 bits.
            segment[3 * k] = static_cast<int16_t>(slice.points[k].x / 8);
            segment[3 * k + 1] = static_cast<int16_t>(slice.points[k].y / 8);
            segment[3 * k + 2] = static_cast<int16_t>(slice.points[k].z / 8);
        }
        route.segments.push_back(segment);
        route.surfaces.push_back({static_cast<uint8_t>(slice.surface), 0, slice.aiFlags});
    }
    return route;
}

}  // namespace

Bytes writeCollisionEntry(const CollisionEntry& entry) {
    Bytes out;
    const uint32_t mainPoints = pointsOf(entry.main);
    switch (entry.header) {
        case CollisionHeader::kUnversioned:
            putU16(out, static_cast<uint16_t>(mainPoints));
            break;
        case CollisionHeader::kVersioned:
            putU16(out, entry.version);
            putU16(out, static_cast<uint16_t>(mainPoints));
            break;
        case CollisionHeader::kBranched: {
            uint32_t total = mainPoints;
            for (const CollisionRoute& b : entry.branches) {
                total += pointsOf(b);
            }
            putU16(out, entry.version);
            putU16(out, static_cast<uint16_t>(entry.branches.size()));
            putU32(out, total);
            putU16(out, static_cast<uint16_t>(mainPoints));
            break;
        }
    }
    // The unversioned form counts as version 0 even though entry.version defaults to 6, so no
    // boxes or gates follow it.
    const uint16_t version = entry.header == CollisionHeader::kUnversioned ? 0 : entry.version;
    putRoute(out, entry.main, version);
    // Branches are written under any header form, but just the branched one stores their number,
    // so the others need an empty list.
    for (const CollisionRoute& b : entry.branches) {
        putU16(out, static_cast<uint16_t>(pointsOf(b)));
        putRoute(out, b, version);
    }
    if (version >= 1) {
        putU16(out, static_cast<uint16_t>(entry.objects.size()));
        for (const TrackBox& box : entry.objects) {
            for (const TrackPoint& c : box.corners) {
                putI32(out, c.x);
                if (version >= 2) {
                    putI32(out, c.y);
                }
                putI32(out, c.z);
            }
            if (version >= 3) {
                out.push_back(box.kind);
            }
        }
    }
    if (version >= 4) {
        // No count precedes the gates, so the list must hold exactly one pair per branch.
        for (const std::array<int32_t, 2>& gate : entry.gates) {
            putI32(out, gate[0]);
            putI32(out, gate[1]);
        }
    }
    return out;
}

Bytes writeCollisions(const std::vector<Bytes>& entries) {
    return writePackContainer(writePositionIndexed(entries));
}

CollisionEntry collisionEntryOf(const DemoTrack& track) {
    CollisionEntry entry;
    entry.main = routeOf(track.main);
    for (const TrackBranch& b : track.branches) {
        entry.branches.push_back(routeOf(b.slices));
        entry.gates.push_back({b.entryGate, b.exitGate});
    }
    entry.objects = track.objects;
    return entry;
}

Bytes demoCollisions() {
    // The empty entry takes position 0, which puts track 1 at index 1.
    std::vector<Bytes> entries = {Bytes{}};
    for (int t = kFirstDemoTrack; t <= kLastDemoTrack; ++t) {
        entries.push_back(writeCollisionEntry(collisionEntryOf(demoTrack(t))));
    }
    return writeCollisions(entries);
}

}  // namespace packbuild
