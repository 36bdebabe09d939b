#include "packbuild/demo_road.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "packbuild/demo_textures.h"
#include "packbuild/mesh_builder.h"

namespace packbuild {
namespace {

constexpr int32_t kWallHeight = 80;
constexpr int kLeftWall = 1;  // cross-section points of the two walls
constexpr int kRightWall = 7;

// A strip of road between two cross-section points. Texture coordinates
// repeat every `period` world units; kerbs run their stripes along the road.
struct Band {
    int from;
    int to;
    uint16_t texture;
    double period;
    bool stripesAlong;
};

constexpr Band kGrassBands[] = {{0, 1, kGrassTexture, 800, false}, {7, 8, kGrassTexture, 800, false}};
constexpr Band kGravelBands[] = {{1, 2, kGravelTexture, 800, false}, {6, 7, kGravelTexture, 800, false}};
constexpr Band kKerbBands[] = {{2, 3, kKerbTexture, 400, true}, {5, 6, kKerbTexture, 400, true}};
// The tarmac in two halves, so that its triangles stay narrow enough for
// the renderer's texturing to keep the centre line straight.
constexpr Band kTarmac[] = {{3, 4, kRoadTexture, 1600, false}, {4, 5, kRoadTexture, 1600, false}};
constexpr int kTarmacEdge = 3;
constexpr int kTarmacOtherEdge = 5;

// Across the tarmac, 0 at one edge and 1 at the other, whatever the band.
double acrossTarmac(int k) {
    return static_cast<double>(kSliceOffsets[kTarmacEdge] - kSliceOffsets[static_cast<size_t>(k)]) /
           (kSliceOffsets[kTarmacEdge] - kSliceOffsets[kTarmacOtherEdge]);
}
constexpr double kWallPeriod = 600;

// One slice of a piece and how far along its route it stands.
struct PieceSlice {
    const TrackSlice* slice;
    double distance;
};

// Where a repeat of `period` stands at distance d, kept small within the
// piece but continuous from one piece to the next.
double along(double d, double first, double period) {
    return (d - first) / period + std::fmod(first, period) / period;
}

class PieceBuilder {
public:
    PieceBuilder(const std::vector<PieceSlice>& slices, bool startLine) : slices_(slices), startLine_(startLine) {
        TrackPoint lo = {INT_MAX, INT_MAX, INT_MAX}, hi = {INT_MIN, INT_MIN, INT_MIN};
        for (const PieceSlice& s : slices_) {
            for (const TrackPoint& p : s.slice->points) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y + kWallHeight), std::max(hi.z, p.z)};
            }
        }
        centre_ = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
        // Every slice's points, then its two wall tops, in scene axes round the centre.
        for (const PieceSlice& s : slices_) {
            for (const TrackPoint& p : s.slice->points) {
                b_.point(local(p, 0));
            }
            b_.point(local(s.slice->points[kLeftWall], kWallHeight));
            b_.point(local(s.slice->points[kRightWall], kWallHeight));
        }
    }

    SimpleModelData build() {
        for (const Band* group : {kGrassBands, kGravelBands, kKerbBands}) {
            b_.batch(group[0].texture, kTwoSidedMaterial);
            band(group[0], 0, last());
            band(group[1], 0, last());
        }
        const int firstTarmac = startLine_ ? 1 : 0;
        if (firstTarmac < last()) {
            b_.batch(kRoadTexture, kTwoSidedMaterial);
            for (const Band& half : kTarmac) {
                band(half, firstTarmac, last());
            }
        }
        if (startLine_) {
            b_.batch(kStartLineTexture, kTwoSidedMaterial);
            startBand();
        }
        b_.batch(kConcreteTexture, kTwoSidedMaterial);
        wall(kLeftWall, 9);
        wall(kRightWall, 10);
        return b_.finish();
    }

    const TrackPoint& centre() const { return centre_; }

private:
    static constexpr int kPointsPerSlice = 11;

    int last() const { return static_cast<int>(slices_.size()) - 1; }
    uint16_t at(int slice, int k) const { return static_cast<uint16_t>(slice * kPointsPerSlice + k); }

    MeshPoint local(const TrackPoint& p, int32_t up) const {
        return {static_cast<float>(centre_.x - p.x), static_cast<float>(p.z - centre_.z),
                static_cast<float>(p.y + up - centre_.y)};
    }

    // Slices first to end of one band as a strip, edge `from` then edge `to`.
    void band(const Band& band, int first, int end) {
        std::vector<ListVertex> strip;
        const double d0 = slices_[static_cast<size_t>(first)].distance;
        for (int j = first; j <= end; ++j) {
            const double v = along(slices_[static_cast<size_t>(j)].distance, d0, band.period);
            for (const int k : {band.from, band.to}) {
                const double across =
                    (kSliceOffsets[static_cast<size_t>(band.from)] - kSliceOffsets[static_cast<size_t>(k)]);
                const double u = band.texture == kRoadTexture ? acrossTarmac(k) : across / band.period;
                const uint16_t t = band.stripesAlong ? b_.uv(static_cast<float>(v), k == band.from ? 0.0f : 1.0f)
                                                     : b_.uv(static_cast<float>(u), static_cast<float>(v));
                strip.push_back(b_.vertex(at(j, k), t));
            }
        }
        b_.strip(std::move(strip));
    }

    // The tarmac of the route's first segment: the chequer at its start.
    void startBand() {
        for (const Band& half : kTarmac) {
            std::vector<ListVertex> strip;
            for (int j = 0; j <= 1; ++j) {
                for (const int k : {half.from, half.to}) {
                    strip.push_back(
                        b_.vertex(at(j, k), b_.uv(static_cast<float>(acrossTarmac(k)), static_cast<float>(j))));
                }
            }
            b_.strip(std::move(strip));
        }
    }

    // The wall on cross-section point k, whose top is the slice's point `top`.
    void wall(int k, int top) {
        std::vector<ListVertex> strip;
        const double d0 = slices_.front().distance;
        for (int j = 0; j <= last(); ++j) {
            const auto u = static_cast<float>(along(slices_[static_cast<size_t>(j)].distance, d0, kWallPeriod));
            strip.push_back(b_.vertex(at(j, k), b_.uv(u, 1.0f)));
            strip.push_back(b_.vertex(at(j, top), b_.uv(u, 0.0f)));
        }
        b_.strip(std::move(strip));
    }

    const std::vector<PieceSlice>& slices_;
    bool startLine_;
    TrackPoint centre_;
    MeshBuilder b_;
};

// Pieces of kRoadSegmentsPerPiece segments along a chain of slices.
void addPieces(std::vector<RoadPiece>& out, int track, const std::vector<PieceSlice>& chain, bool isMain,
               int32_t lift) {
    const int segments = static_cast<int>(chain.size()) - 1;
    for (int first = 0; first < segments; first += kRoadSegmentsPerPiece) {
        const int end = std::min(first + kRoadSegmentsPerPiece, segments);
        const std::vector<PieceSlice> slices(chain.begin() + first, chain.begin() + end + 1);
        PieceBuilder builder(slices, isMain && first == 0);
        RoadPiece piece;
        piece.modelId = static_cast<uint16_t>(kRoadModelBase + 1000 * track + static_cast<int>(out.size()));
        piece.model = builder.build();
        piece.centre = builder.centre();
        piece.centre.y += lift;
        out.push_back(std::move(piece));
    }
}

std::vector<RoadPiece> buildRoad(int number) {
    const DemoTrack& track = demoTrack(number);
    std::vector<RoadPiece> pieces;
    std::vector<PieceSlice> main;
    for (const TrackSlice& s : track.main) {
        main.push_back({&s, s.distance});
    }
    main.push_back({&track.main.front(), track.mainLength});  // the lap closes on slice 0
    addPieces(pieces, number, main, true, 0);
    for (const TrackBranch& branch : track.branches) {
        std::vector<PieceSlice> chain;
        for (const TrackSlice& s : branch.slices) {
            chain.push_back({&s, s.distance});
        }
        addPieces(pieces, number, chain, false, kBranchLift);
    }
    return pieces;
}

}  // namespace

const std::vector<RoadPiece>& demoRoad(int track) {
    static std::map<int, std::vector<RoadPiece>> roads;
    track = std::clamp(track, kFirstDemoTrack, kLastDemoTrack);
    auto it = roads.find(track);
    if (it == roads.end()) {
        it = roads.emplace(track, buildRoad(track)).first;
    }
    return it->second;
}

}  // namespace packbuild
