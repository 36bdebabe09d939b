// The demo set's animated props: each animation holds one pose, and a node
// that switches animations fades from one pose to the next.

#include <algorithm>
#include <cmath>
#include <vector>

#include "packbuild/demo_cars.h"
#include "packbuild/demo_textures.h"
#include "packbuild/jointed_builder.h"

namespace packbuild {
namespace {

// A quaternion of `degrees` about an axis: x, y, z, w, rounded to 1/4096.
std::array<float, 4> turn(float degrees, int axis) {
    const double half = degrees * 3.14159265358979323846 / 360.0;
    std::array<float, 4> q = {0, 0, 0, static_cast<float>(std::round(std::cos(half) * 4096.0) / 4096.0)};
    q[static_cast<size_t>(axis)] = static_cast<float>(std::round(std::sin(half) * 4096.0) / 4096.0);
    return q;
}

constexpr int kAxisY = 1;
constexpr int kAxisZ = 2;

using Point = std::array<float, 3>;

// The corners of the geometry that follows one joint, in that joint's axes.
struct RigidPiece {
    size_t joint = 0;
    std::vector<Point> corners;
};

std::vector<Point> boxCorners(Point lo, Point hi) {
    std::vector<Point> out;
    for (int k = 0; k < 8; ++k) {
        out.push_back({(k & 1) != 0 ? hi[0] : lo[0], (k & 2) != 0 ? hi[1] : lo[1], (k & 4) != 0 ? hi[2] : lo[2]});
    }
    return out;
}

Point rotate(const std::array<float, 4>& q, const Point& v) {
    // v + 2w(q x v) + 2 q x (q x v)
    const Point u = {q[0], q[1], q[2]};
    auto cross = [](const Point& a, const Point& b) -> Point {
        return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    const Point t = cross(u, v);
    const Point t2 = {2 * t[0], 2 * t[1], 2 * t[2]};
    const Point c = cross(u, t2);
    return {v[0] + q[3] * t2[0] + c[0], v[1] + q[3] * t2[1] + c[1], v[2] + q[3] * t2[2] + c[2]};
}

// The pose's points: each joint's place and turn over joint 0, whose own
// pose is the model's rest.
std::vector<Point> posedCorners(const std::vector<JointPose>& pose, const std::vector<RigidPiece>& pieces) {
    std::vector<Point> out;
    for (const RigidPiece& piece : pieces) {
        const JointPose& j = pose[piece.joint];
        for (const Point& c : piece.corners) {
            const Point r = rotate(j.rotation, c);
            out.push_back({r[0] + j.position[0], r[1] + j.position[1], r[2] + j.position[2]});
        }
    }
    return out;
}

// The animation of a pose with a bounding sphere that encloses it: the
// middle of its box and the farthest corner from there, rounded up.
ModelAnimationData enclosedPose(const std::vector<JointPose>& pose, const std::vector<RigidPiece>& pieces) {
    const std::vector<Point> corners = posedCorners(pose, pieces);
    Point lo = corners.front(), hi = lo;
    for (const Point& c : corners) {
        for (size_t a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
        }
    }
    const Point centre = {std::round((lo[0] + hi[0]) / 2), std::round((lo[1] + hi[1]) / 2),
                          std::round((lo[2] + hi[2]) / 2)};
    float r2 = 0;
    for (const Point& c : corners) {
        const float dx = c[0] - centre[0], dy = c[1] - centre[1], dz = c[2] - centre[2];
        r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
    }
    return poseAnimation(30, pose, centre, std::ceil(std::sqrt(r2)));
}

// A pole with a cloth of three columns: the first follows the flag's root
// joint, the last its tip, the middle one both half and half.
JointedModelData flag() {
    constexpr float kTop = 300, kWidth = 120, kHeight = 80;
    JointedBuilder b;
    b.part(0, kConcreteTexture);
    b.box({-4, -4, 0}, {4, 4, kTop + 10}, {}, {});
    // Bones hold the inverse of their joints' rest places: root at the top
    // of the pole, tip at the far edge.
    b.skinnedPart({{1, {0, 0, -kTop}, {0, 0, 0, 1}}, {2, {-kWidth, 0, -kTop}, {0, 0, 0, 1}}},
                  {{{{0, 1.0f}}}, {{{0, 0.5f}, {1, 0.5f}}}, {{{1, 1.0f}}}});
    for (int16_t column = 0; column < 3; ++column) {
        b.subMesh(kKerbTexture, JointedBuilder::kTwoSided, column);
        const float x0 = kWidth * column / 3, x1 = kWidth * (column + 1) / 3;
        b.quad({x0, 0, kTop - kHeight}, {x1, 0, kTop - kHeight}, {x1, 0, kTop}, {x0, 0, kTop},
               {x0 / kWidth, 0, x1 / kWidth, 1});
    }
    JointedModelData m = b.finish();
    m.joints = {{-1, -1}, {0, 0}, {1, 1}};
    // The cloth bends between its two joints; the sphere takes the whole
    // cloth about the root as the larger reach.
    const std::vector<RigidPiece> pieces = {{0, boxCorners({-4, -4, 0}, {4, 4, kTop + 10})},
                                            {1, boxCorners({0, 0, -kHeight}, {kWidth, 0, 0})}};
    m.animations = {
        enclosedPose({{}, {{0, 0, kTop}, {0, 0, 0, 1}}, {{kWidth, 0, 0}, {0, 0, 0, 1}}}, pieces),
        enclosedPose({{}, {{0, 0, kTop}, turn(30, kAxisZ)}, {{kWidth, 0, 0}, turn(-25, kAxisZ)}}, pieces),
    };
    return m;
}

// A post and an arm hinged on it: down across the road, then raised.
JointedModelData gate() {
    JointedBuilder b;
    b.part(0, kBarrierTexture);
    b.box({-10, -10, 0}, {10, 10, 110}, {}, {});
    b.part(1, kBarrierTexture);
    b.box({0, -5, -5}, {400, 5, 5}, {0, 0, 4, 1}, {0, 0, 4, 1}, true);
    JointedModelData m = b.finish();
    m.joints = {{-1, -1}, {0, 0}};
    const std::vector<RigidPiece> pieces = {{0, boxCorners({-10, -10, 0}, {10, 10, 110})},
                                            {1, boxCorners({0, -5, -5}, {400, 5, 5})}};
    m.animations = {
        enclosedPose({{}, {{0, 0, 100}, {0, 0, 0, 1}}}, pieces),
        enclosedPose({{}, {{0, 0, 100}, turn(-80, kAxisY)}}, pieces),
    };
    return m;
}

// A board on a post that turns to face each of four headings.
JointedModelData sign() {
    JointedBuilder b;
    b.part(0, kConcreteTexture);
    b.box({-6, -6, 0}, {6, 6, 250}, {}, {});
    b.part(1, kBoardTexture, JointedBuilder::kTwoSided);
    b.quad({-150, 0, 0}, {150, 0, 0}, {150, 0, 120}, {-150, 0, 120});
    JointedModelData m = b.finish();
    m.joints = {{-1, -1}, {0, 0}};
    const std::vector<RigidPiece> pieces = {{0, boxCorners({-6, -6, 0}, {6, 6, 250})},
                                            {1, boxCorners({-150, 0, 0}, {150, 0, 120})}};
    for (const float heading : {0.0f, 90.0f, 180.0f, 270.0f}) {
        m.animations.push_back(enclosedPose({{}, {{0, 0, 250}, turn(heading, kAxisZ)}}, pieces));
    }
    return m;
}

}  // namespace

std::vector<std::pair<uint16_t, JointedModelData>> demoAnimatedProps() {
    return {{kFlagObject, flag()}, {kGateObject, gate()}, {kSignObject, sign()}};
}

}  // namespace packbuild
