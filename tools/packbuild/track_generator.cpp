/*
 * Turns a track's design into integer geometry and finds places on it. The pieces are closed into
 * a lap and laid as an exact curve, which is sampled into the main route's slices; these are
 * centred on the origin before the branches and then the boxes are built, because each stage reads
 * the slices and the shift left by the earlier ones. Distances while building are those of the
 * curve; the ones stored in slices are summed between rounded centres, and the place functions
 * work with these alone. Finished tracks are cached and handed out by reference.
 */
#include "packbuild/track_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "packbuild/track_design.h"

namespace packbuild {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSliceSpacing = 600;
constexpr int kRampSlices = 10;  // a branch leaves and rejoins over this many slices
// Here a branch is 3400 x smoothstep(3 / 10) = 734 units off the main centre line, so the gate
// line ends about 367 off, between the two centres.
constexpr int kGateReach = 3;    // a gate line runs from the fork to the middle of the roads here
constexpr double kGateHalfWidth = 24;
constexpr double kGantryHalfDepth = 40;
constexpr double kDividerHalfWidth = 100;

// Where the route stands at one distance: ground position and heading in
// radians, the direction of travel being (sin h, cos h).
struct Pose {
    // Facing +z (h = 0) the driver's right is -x, so a growing h, which swings toward +x, turns
    // left.
    double x = 0;
    double z = 0;
    double h = 0;
    double dirX() const { return std::sin(h); }
    double dirZ() const { return std::cos(h); }
    // The driver's right.
    double rightX() const { return -std::cos(h); }
    double rightZ() const { return std::sin(h); }
};

double radians(double degrees) {
    return degrees * kPi / 180.0;
}

// Halves round away from zero: 12 gives 16, 11 gives 8. Slice points and the shift added to them
// both pass through here, so the sums stay multiples of 8.
int32_t snap8(double v) {
    return static_cast<int32_t>(std::lround(v / 8.0)) * 8;
}

// atan2 yields -1024 to 1024 units, and the second remainder lifts negatives: travel along -x
// gives -512, then 1536.
int32_t headingUnits(double dirX, double dirZ) {
    const auto units = static_cast<int32_t>(std::lround(std::atan2(dirX, dirZ) * 1024.0 / kPi));
    return ((units % 2048) + 2048) % 2048;
}

// The chain of pieces laid from the origin, heading along +z.
class Layout {
public:
    explicit Layout(const std::vector<TrackPiece>& pieces) : pieces_(pieces) {
        Pose p;
        double s = 0;
        for (const TrackPiece& piece : pieces_) {
            starts_.push_back(p);
            distances_.push_back(s);
            p = advance(p, piece, piece.length);
            s += piece.length;
        }
        end_ = p;
        length_ = s;
    }

    double length() const { return length_; }
    const Pose& end() const { return end_; }
    double pieceStart(int k) const { return distances_[static_cast<size_t>(k)]; }
    double pieceLength(int k) const { return pieces_[static_cast<size_t>(k)].length; }
    const Pose& poseOfPiece(int k) const { return starts_[static_cast<size_t>(k)]; }

    // Distance s is wrapped into the lap.
    Pose at(double s) const {
        // fmod keeps the sign, hence the added lap. The first piece starts at 0, so the search
        // below never stops at the beginning and k cannot underflow; a distance on a boundary
        // belongs to the piece starting there.
        s = std::fmod(s, length_);
        if (s < 0) {
            s += length_;
        }
        const auto it = std::upper_bound(distances_.begin(), distances_.end(), s);
        const size_t k = static_cast<size_t>(it - distances_.begin()) - 1;
        return advance(starts_[k], pieces_[k], s - distances_[k]);
    }

private:
    static Pose advance(const Pose& p, const TrackPiece& piece, double along) {
        if (piece.turnDegrees == 0) {
            return {p.x + along * p.dirX(), p.z + along * p.dirZ(), p.h};
        }
        // Integrates (sin h, cos h) at constant curvature; a straight would divide by zero here. A
        // left quarter turn of radius 900 from the origin at heading 0 ends at x = 900, z = 900.
        const double curvature = radians(piece.turnDegrees) / piece.length;
        const double h = p.h + curvature * along;
        return {p.x + (std::cos(p.h) - std::cos(h)) / curvature, p.z + (std::sin(h) - std::sin(p.h)) / curvature, h};
    }

    std::vector<TrackPiece> pieces_;
    std::vector<Pose> starts_;
    std::vector<double> distances_;
    Pose end_;
    double length_ = 0;
};

// Lengthens the two closing straights so that the chain ends where it
// began: a d_a + b d_b = -(end - start).
std::vector<TrackPiece> closeChain(const TrackDesign& design) {
    std::vector<TrackPiece> pieces = design.pieces;
    if (design.closeA < 0) {
        return pieces;
    }
    const Layout open(pieces);
    const Pose a = open.poseOfPiece(design.closeA), b = open.poseOfPiece(design.closeB);
    const double ex = -open.end().x, ez = -open.end().z;
    // Cramer's rule; det is 0 if the straights are parallel. With a along +z, b along +x and the
    // end at (100, -50), det is -1, growA 50 and growB -100. Lengths leave headings alone, so the
    // turns themselves must add up to whole turns for the ends to line up.
    const double det = a.dirX() * b.dirZ() - a.dirZ() * b.dirX();
    const double growA = (ex * b.dirZ() - ez * b.dirX()) / det;
    const double growB = (a.dirX() * ez - a.dirZ() * ex) / det;
    pieces[static_cast<size_t>(design.closeA)].length += growA;
    pieces[static_cast<size_t>(design.closeB)].length += growB;
    return pieces;
}

double heightAt(const TrackDesign& design, double s, double lap) {
    double y = 0;
    for (const Hill& hill : design.hills) {
        // 1 + sin keeps a hill of height 100 between 0 and 200, and a whole number of waves makes
        // the height at the end of the lap equal that at its start, so the closing segment has no
        // step.
        y += hill.height * (1.0 + std::sin(2.0 * kPi * hill.waves * s / lap + hill.phase));
    }
    return y;
}

TrackPoint pointAt(double x, double y, double z) {
    return {snap8(x), snap8(y), snap8(z)};
}

TrackSlice sliceAt(double x, double y, double z, double dirX, double dirZ) {
    TrackSlice slice;
    // The direction must be a unit vector, or the offsets would be scaled. Points are rounded one
    // by one; the stored direction is not.
    const double rightX = -dirZ, rightZ = dirX;
    for (int k = 0; k < kSlicePoints; ++k) {
        const double o = kSliceOffsets[static_cast<size_t>(k)];
        slice.points[static_cast<size_t>(k)] = pointAt(x + o * rightX, y, z + o * rightZ);
    }
    slice.directionX = dirX;
    slice.directionZ = dirZ;
    slice.heading = headingUnits(dirX, dirZ);
    return slice;
}

double groundDistance(const TrackPoint& a, const TrackPoint& b) {
    return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.z - a.z));
}

// Distances from the first slice's centre along the chain of centres.
void measure(std::vector<TrackSlice>& slices) {
    double d = 0;
    for (size_t i = 0; i < slices.size(); ++i) {
        if (i > 0) {
            d += groundDistance(slices[i - 1].centre(), slices[i].centre());
        }
        slices[i].distance = d;
    }
}

TrackBox boxOf(double cx, double cy, double cz, double ax, double az, double bx, double bz, uint8_t kind) {
    TrackBox box;
    const double sa[4] = {1, 1, -1, -1}, sb[4] = {1, -1, 1, -1};
    for (size_t c = 0; c < 4; ++c) {
        box.corners[c] = {static_cast<int32_t>(std::lround(cx + sa[c] * ax + sb[c] * bx)),
                          static_cast<int32_t>(std::lround(cy)),
                          static_cast<int32_t>(std::lround(cz + sa[c] * az + sb[c] * bz))};
    }
    box.kind = kind;
    return box;
}

// A thin marker from p to q on the ground: its longer axis is the gate line.
TrackBox gateBox(const TrackPoint& p, const TrackPoint& q) {
    // p and q must differ, or len is 0. They must also be over 48 units apart for the gate line to
    // be the longer axis.
    const double dx = q.x - p.x, dz = q.z - p.z, len = std::hypot(dx, dz);
    const double ux = dx / len, uz = dz / len;
    return boxOf((p.x + q.x) / 2.0, p.y, (p.z + q.z) / 2.0, dx / 2, dz / 2, -uz * kGateHalfWidth, ux * kGateHalfWidth,
                 kBoxGate | kBoxPassThrough);
}

TrackPoint midpoint(const TrackPoint& a, const TrackPoint& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

double smoothstep(double u) {
    // The slope is 0 at both ends, so a branch leaves and rejoins without a kink: 0.1 gives 0.028,
    // 0.5 gives 0.5.
    u = std::clamp(u, 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

class Generator {
public:
    Generator(int number, const TrackDesign& design) : design_(design), layout_(closeChain(design)) {
        track_.number = number;
        buildMain();
        centre();
        for (const BranchDesign& b : design_.branches) {
            buildBranch(b);
        }
        buildBoxes();
    }

    DemoTrack take() { return std::move(track_); }

private:
    double lap() const { return layout_.length(); }
    double y(double s) const { return heightAt(design_, s, lap()); }

    void buildMain() {
        // A whole number of slices must fill the lap, so the nominal spacing is stretched: 30200
        // gives 50 slices 604 apart. Converting slice numbers to distances therefore takes
        // spacing_, not kSliceSpacing.
        const int count = static_cast<int>(std::lround(lap() / kSliceSpacing));
        spacing_ = lap() / count;
        for (int i = 0; i < count; ++i) {
            const double s = i * spacing_;
            const Pose p = layout_.at(s);
            TrackSlice slice = sliceAt(p.x, y(s), p.z, p.dirX(), p.dirZ());
            slice.segment = i;
            slice.surface = surfaceAt(s);
            slice.aiFlags = hintsAt(s);
            track_.main.push_back(slice);
        }
    }

    int8_t surfaceAt(double s) const {
        for (const SurfaceRun& run : design_.surfaces) {
            const double a = layout_.pieceStart(run.piece);
            // The end is excluded: a slice on a boundary takes the next piece's surface. The first
            // matching run wins.
            if (s >= a && s < a + layout_.pieceLength(run.piece)) {
                return run.surface;
            }
        }
        return 0;
    }

    uint8_t hintsAt(double s) const {
        for (const HintRun& run : design_.hints) {
            // Looks forward round the lap: with a lap of 30000, a slice at 28000 is 2000 before
            // piece 0 and gets its hint. A slice exactly on the piece's start counts as a whole
            // lap away.
            double ahead = layout_.pieceStart(run.piece) - s;
            if (ahead <= 0) {
                ahead += lap();
            }
            if (ahead <= kHintReach) {
                return run.aiFlags;
            }
        }
        return 0;
    }

    // Moves the track so that its bounding box is centred on the origin;
    // the layout keeps its own frame, so every later position goes through
    // shift().
    void centre() {
        int32_t minX = INT32_MAX, maxX = INT32_MIN, minZ = INT32_MAX, maxZ = INT32_MIN;
        for (const TrackSlice& s : track_.main) {
            for (const TrackPoint& p : s.points) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minZ = std::min(minZ, p.z);
                maxZ = std::max(maxZ, p.z);
            }
        }
        shiftX_ = -snap8((minX + maxX) / 2.0);
        shiftZ_ = -snap8((minZ + maxZ) / 2.0);
        for (TrackSlice& s : track_.main) {
            for (TrackPoint& p : s.points) {
                p.x += shiftX_;
                p.z += shiftZ_;
            }
        }
        measure(track_.main);
        const TrackSlice& last = track_.main.back();
        // The segment from the last slice back to slice 0 is in no slice's distance, so it is
        // added here.
        track_.mainLength = last.distance + groundDistance(last.centre(), track_.main.front().centre());
    }

    // The centre of a road `offset` to the right of the main centre line at s.
    void offsetCentre(double s, double offset, double& x, double& z) const {
        const Pose p = layout_.at(s);
        x = p.x + offset * p.rightX() + shiftX_;
        z = p.z + offset * p.rightZ() + shiftZ_;
    }

    void buildBranch(const BranchDesign& design) {
        const double a = layout_.pieceStart(design.piece), len = layout_.pieceLength(design.piece);
        // Fork and join keep at least 600 from the straight's ends: from 0 to 24000 with slices
        // 600 apart they are 1 and 39, a span of 38.
        const auto fork = static_cast<int32_t>(std::ceil((a + kSliceSpacing) / spacing_));
        const auto join = static_cast<int32_t>(std::floor((a + len - kSliceSpacing) / spacing_));
        const int32_t span = join - fork;
        // The dividing wall runs from 11 slices after the fork to 11 before the join, so at the
        // least span allowed, 25, it is still 3 slices long.
        if (span < 2 * kRampSlices + 5) {
            std::fprintf(stderr, "packbuild: track %d: straight %d is too short for a branch\n", track_.number,
                         design.piece);
            std::abort();
        }
        TrackBranch branch;
        branch.forkSlice = fork;
        branch.joinSlice = join;
        const auto offsetAt = [&](double u) {
            const double rise = smoothstep(u / kRampSlices), fall = smoothstep((span - u) / kRampSlices);
            return design.side * kBranchOffset * std::min(rise, fall);
        };
        // Numbers continue after the main route and earlier branches. A branch uses span + 1 of
        // them, as its last slice opens the segment leaving the join: after 50 main slices and a
        // branch of span 30, the next starts at 81.
        int32_t segment = static_cast<int32_t>(track_.main.size());
        for (const TrackBranch& b : track_.branches) {
            segment += static_cast<int32_t>(b.slices.size());
        }
        for (int32_t j = 0; j <= span; ++j) {
            TrackSlice slice;
            if (j == 0 || j == span) {
                // Copied, not computed, so the ends match the main route point for point. Surface
                // and heading are kept; segment and hints are replaced below.
                slice = track_.main[static_cast<size_t>(j == 0 ? fork : join)];
            } else {
                constexpr double kStep = 1.0;
                const double s = (fork + j) * spacing_, u = j;
                double x0, z0, x1, z1, x, z;
                // On a ramp the branch does not head the way the main road does, so its direction
                // comes from points one unit before and after s. u is in slices, hence the step
                // over spacing_.
                offsetCentre(s - kStep, offsetAt(u - kStep / spacing_), x0, z0);
                offsetCentre(s + kStep, offsetAt(u + kStep / spacing_), x1, z1);
                offsetCentre(s, offsetAt(u), x, z);
                const double d = std::hypot(x1 - x0, z1 - z0);
                slice = sliceAt(x, y(s), z, (x1 - x0) / d, (z1 - z0) / d);
                slice.surface = track_.main[static_cast<size_t>(fork + j)].surface;
            }
            slice.aiFlags = 0;
            slice.segment = segment + j;
            branch.slices.push_back(slice);
        }
        measure(branch.slices);
        branch.length = branch.slices.back().distance;
        track_.branches.push_back(std::move(branch));
    }

    void addBox(const TrackBox& box) { track_.objects.push_back(box); }

    void buildBoxes() {
        // The banner over the start line, wider than the road: cars pass
        // under it.
        const TrackSlice& start = track_.main.front();
        const double rx = -start.directionZ, rz = start.directionX;
        addBox(boxOf(start.centre().x, start.centre().y, start.centre().z, rx * (kWallHalfWidth + 100),
                     rz * (kWallHalfWidth + 100), start.directionX * kGantryHalfDepth,
                     start.directionZ * kGantryHalfDepth, kBoxGantry | kBoxPassThrough));
        for (const BoxDesign& d : design_.boxes) {
            const double s = layout_.pieceStart(d.piece) + d.fraction * layout_.pieceLength(d.piece);
            const Pose p = layout_.at(s);
            double x, z;
            offsetCentre(s, d.lateral, x, z);
            addBox(boxOf(x, y(s), z, p.dirX() * d.halfAlong, p.dirZ() * d.halfAlong, p.rightX() * d.halfAcross,
                         p.rightZ() * d.halfAcross, d.kind));
        }
        for (size_t b = 0; b < track_.branches.size(); ++b) {
            TrackBranch& branch = track_.branches[b];
            const size_t last = branch.slices.size() - 1;
            const auto mainCentre = [&](int32_t slice) -> const TrackPoint& {
                return track_.main[static_cast<size_t>(slice)].centre();
            };
            // Each gate line runs from the fork (or join) to the middle of the
            // two roads kGateReach slices on, so that the branch's third
            // slice from either end lies on the branch's side of it.
            addBox(gateBox(mainCentre(branch.forkSlice),
                           midpoint(mainCentre(branch.forkSlice + kGateReach), branch.slices[kGateReach].centre())));
            // The count just after adding is the box's number from 1, so it must be read before
            // the next addBox. With the banner and two design boxes ahead, the first branch's
            // gates are 4 and 5 and its wall 6.
            branch.entryGate = static_cast<int32_t>(track_.objects.size());
            addBox(gateBox(mainCentre(branch.joinSlice), midpoint(mainCentre(branch.joinSlice - kGateReach),
                                                                  branch.slices[last - kGateReach].centre())));
            branch.exitGate = static_cast<int32_t>(track_.objects.size());
            // A wall between the two roads where they run side by side.
            const int32_t from = branch.forkSlice + kRampSlices + 1, to = branch.joinSlice - kRampSlices - 1;
            const double s = (from + to) / 2.0 * spacing_, halfLength = (to - from) / 2.0 * spacing_;
            const Pose p = layout_.at(s);
            double x, z;
            offsetCentre(s, design_.branches[b].side * kBranchOffset / 2, x, z);
            addBox(boxOf(x, y(s), z, p.dirX() * halfLength, p.dirZ() * halfLength, p.rightX() * kDividerHalfWidth,
                         p.rightZ() * kDividerHalfWidth, kBoxBarrier));
        }
    }

    const TrackDesign& design_;
    Layout layout_;
    DemoTrack track_;
    double spacing_ = kSliceSpacing;
    int32_t shiftX_ = 0;
    int32_t shiftZ_ = 0;
};

// The side of p relative to the line a -> b as the game tests it: the sign
// of (p - a) x (b - a) on the ground.
int sideSign(const TrackPoint& p, const TrackPoint& a, const TrackPoint& b) {
    // Products of coordinate differences can exceed 32 bits. With a at the origin and b at z =
    // 100, a point at x = 10, z = 50 gives 1000: +1 is the left of a -> b as a driver heading
    // along it sees it.
    const int64_t c = static_cast<int64_t>(p.x - a.x) * (b.z - a.z) - static_cast<int64_t>(p.z - a.z) * (b.x - a.x);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

// Strictly between the cross lines of s and n and the two walls.
bool insideSegment(const TrackPoint& p, const TrackSlice& s, const TrackSlice& n) {
    // In order: past the line of s, short of the line of n, right of the left wall, left of the
    // right wall. A point on a line gives 0 and fails, so on a cross line it is in neither
    // adjoining segment.
    return sideSign(p, s.points[1], s.points[7]) < 0 && sideSign(p, n.points[1], n.points[7]) > 0 &&
           sideSign(p, n.points[7], s.points[7]) > 0 && sideSign(p, n.points[1], s.points[1]) < 0;
}

// The point `lateral` to the right of a slice's centre, along its cross line.
void lateralPoint(const TrackSlice& s, double lateral, double& x, double& z) {
    const TrackPoint& r = s.points[1];
    const TrackPoint& l = s.points[7];
    const double w = std::hypot(static_cast<double>(r.x - l.x), static_cast<double>(r.z - l.z));
    x = s.centre().x + lateral * (r.x - l.x) / w;
    z = s.centre().z + lateral * (r.z - l.z) / w;
}

// Segment i runs from slices[i] to next; `t` is the fraction along it.
TrackPlace placeInSegment(const TrackSlice& s, const TrackSlice& n, double t, double lateral) {
    TrackPlace place;
    place.segment = s.segment;
    const double dx = n.centre().x - s.centre().x, dz = n.centre().z - s.centre().z, d = std::hypot(dx, dz);
    place.directionX = dx / d;
    place.directionZ = dz / d;
    place.heading = headingUnits(place.directionX, place.directionZ);
    // A point at or beyond a wall is not expected to pass the test, so it is returned as first
    // computed. Otherwise t closes in on the middle, from 0 to 0.05, then 0.095; attempt 40 ends
    // the loop even if the test still fails.
    const bool wantInside = std::fabs(lateral) < kWallHalfWidth;
    for (int attempt = 0;; ++attempt) {
        double ax, az, bx, bz;
        lateralPoint(s, lateral, ax, az);
        lateralPoint(n, lateral, bx, bz);
        place.point = {static_cast<int32_t>(std::lround(ax + t * (bx - ax))),
                       static_cast<int32_t>(std::lround(s.centre().y + t * (n.centre().y - s.centre().y))),
                       static_cast<int32_t>(std::lround(az + t * (bz - az)))};
        if (!wantInside || insideSegment(place.point, s, n) || attempt == 40) {
            return place;
        }
        // Rounded onto or past a line: a little nearer the segment's middle.
        t = 0.5 + (t - 0.5) * 0.9;
    }
}

}  // namespace

ScenePoint toSceneAxes(const TrackPoint& p) {
    // Swapping y and z alone would mirror the track; negating x as well makes it a rotation, so
    // left turns stay left. (100, 8, 600) becomes (-100, 600, 8).
    return {static_cast<float>(-p.x), static_cast<float>(p.z), static_cast<float>(p.y)};
}

const DemoTrack& demoTrack(int number) {
    // std::map never moves its nodes, so returned references hold while further tracks are added.
    // Numbers out of range are clamped: 0 gives track 1, 9 gives track 8.
    static std::map<int, DemoTrack> tracks;
    number = std::clamp(number, kFirstDemoTrack, kLastDemoTrack);
    auto it = tracks.find(number);
    if (it == tracks.end()) {
        const TrackDesign design = demoTrackDesign(number);
        it = tracks.emplace(number, Generator(number, design).take()).first;
    }
    return it->second;
}

TrackPlace placeOnTrack(const DemoTrack& track, double distance, double lateral) {
    const std::vector<TrackSlice>& main = track.main;
    double d = std::fmod(distance, track.mainLength);
    if (d < 0) {
        d += track.mainLength;
    }
    const auto it =
        std::upper_bound(main.begin(), main.end(), d, [](double v, const TrackSlice& s) { return v < s.distance; });
    const size_t i = static_cast<size_t>(it - main.begin()) - 1;
    const TrackSlice& s = main[i];
    const TrackSlice& n = main[(i + 1) % main.size()];
    // The last segment ends at slice 0, whose own distance is 0, so the lap length serves as its
    // end.
    const double end = i + 1 < main.size() ? n.distance : track.mainLength;
    return placeInSegment(s, n, (d - s.distance) / (end - s.distance), lateral);
}

TrackPlace placeOnBranch(const DemoTrack& track, int branch, double distance, double lateral) {
    const std::vector<TrackSlice>& slices = track.branches[static_cast<size_t>(branch)].slices;
    const double d = std::clamp(distance, 0.0, slices.back().distance);
    size_t i = 0;
    // Stops at the last but one slice so that slices[i + 1] exists. A distance at the branch's end
    // gives t = 1, on the cross line, which placeInSegment pulls back to 0.95 or further for a
    // lateral within the walls.
    while (i + 2 < slices.size() && slices[i + 1].distance <= d) {
        ++i;
    }
    const TrackSlice& s = slices[i];
    const TrackSlice& n = slices[i + 1];
    return placeInSegment(s, n, (d - s.distance) / (n.distance - s.distance), lateral);
}

TrackPlace startPlace(const DemoTrack& track) {
    return placeOnTrack(track, track.main[1].distance / 2, 0);
}

bool liesOnBranch(const DemoTrack& track, const TrackPoint& point) {
    for (const TrackBranch& branch : track.branches) {
        for (size_t i = 0; i + 1 < branch.slices.size(); ++i) {
            if (insideSegment(point, branch.slices[i], branch.slices[i + 1])) {
                return true;
            }
        }
        // The branch's last segment runs from its last slice, on the join,
        // to the main route's next slice.
        const TrackSlice& after = track.main[static_cast<size_t>(branch.joinSlice + 1) % track.main.size()];
        // This segment has the branch's last number, which placeOnBranch never returns, as it
        // stops short of the join.
        if (insideSegment(point, branch.slices.back(), after)) {
            return true;
        }
    }
    return false;
}

}  // namespace packbuild
