// The demo set's animated props: each animation holds one pose, and a node
// that switches animations fades from one pose to the next.

#include <cmath>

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
    const std::array<float, 3> centre = {kWidth / 2, 0, kTop / 2};
    m.animations = {
        poseAnimation(30, {{}, {{0, 0, kTop}, {0, 0, 0, 1}}, {{kWidth, 0, 0}, {0, 0, 0, 1}}}, centre, 200),
        poseAnimation(30, {{}, {{0, 0, kTop}, turn(30, kAxisZ)}, {{kWidth, 0, 0}, turn(-25, kAxisZ)}}, centre, 200),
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
    const std::array<float, 3> centre = {200, 0, 100};
    m.animations = {
        poseAnimation(30, {{}, {{0, 0, 100}, {0, 0, 0, 1}}}, centre, 320),
        poseAnimation(30, {{}, {{0, 0, 100}, turn(-80, kAxisY)}}, centre, 320),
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
    for (const float heading : {0.0f, 90.0f, 180.0f, 270.0f}) {
        m.animations.push_back(poseAnimation(30, {{}, {{0, 0, 250}, turn(heading, kAxisZ)}}, {0, 0, 250}, 200));
    }
    return m;
}

}  // namespace

std::vector<std::pair<uint16_t, JointedModelData>> demoAnimatedProps() {
    return {{kFlagObject, flag()}, {kGateObject, gate()}, {kSignObject, sign()}};
}

}  // namespace packbuild
