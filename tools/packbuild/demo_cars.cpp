/*
 * Derives a car from its id: arithmetic turns the id into a few sizes, and the mesh parts, joint
 * positions, anchors and bounding sphere all follow from those sizes, which keeps them aligned.
 * demoCar() adds the parts in number order to one JointedBuilder, finishes it, then fills in
 * joints, anchors and a rest pose. The part count decides which parts a car has and how many
 * joints and anchors go with it. Ids outside 1 to 32 are not checked.
 */
#include "packbuild/demo_cars.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "packbuild/demo_textures.h"
#include "packbuild/jointed_builder.h"

namespace packbuild {
namespace {

// The body textures of the 32 cars by car id - 1: only meshes 0 and 1 are
// drawn in the paint, so every other part maps to regions of the texture
// that all four paints share.
constexpr std::array<uint16_t, 32> kBodyTextures = {
    20004, 20020, 20040, 20087, 20061, 20122, 20167, 20143, 20100, 20181, 20200, 20260, 20240, 20280, 20223, 20320,
    20340, 20370, 20383, 20401, 20421, 20602, 20622, 20642, 20472, 20443, 20581, 20560, 20501, 20520, 20480, 20540,
};

// Regions of a car texture.
constexpr UvRect kPanels = {0.0f, 0.0f, 1.0f, 0.6f};
constexpr UvRect kGlass = {0.0f, 0.64f, 1.0f, 0.8f};
constexpr UvRect kHeadlight = {0.02f, 0.82f, 0.23f, 0.86f};
constexpr UvRect kTailLight = {0.27f, 0.82f, 0.48f, 0.86f};
constexpr UvRect kBlackTrim = {0.52f, 0.82f, 0.73f, 0.86f};
constexpr UvRect kGreyTrim = {0.77f, 0.82f, 0.98f, 0.86f};
constexpr UvRect kRoundel = {0.01f, 0.88f, 0.24f, 0.995f};
constexpr UvRect kTread = {0.0f, 0.0f, 0.06f, 0.06f};

// Joints: 0 the root, 1 the body, 2 the driver, 3 to 6 the wheels (front
// left, front right, rear left, rear right), 14 the fog lamps; the others
// follow the body at rest.
constexpr int16_t kBodyJoint = 1;
constexpr int16_t kDriverJoint = 2;
constexpr int16_t kFirstWheelJoint = 3;
constexpr int16_t kFogLampJoint = 14;

// The origin is midway along and across the car, at ground level. body is the height of the body
// block's top, not its thickness, and cabin is added above it. Car 1 is 400 by 176, so its wheels
// stand at x = -82 and 82 and its axles at y = 122 and -120.
struct CarShape {
    float length, width, body, cabin, wheelRadius;
    float halfTrack() const { return width / 2 - 6; }  // the tyres stand out of the body a little
    float frontAxle() const { return length / 2 - 78; }
    float rearAxle() const { return -length / 2 + 80; }
};

// Remainders spread the sizes, and an id gives the same car each time. Car 2 has r = 1 and gets
// length 437, width 189, body 74, cabin 51 and wheel radius 32. As 37 and 64 share no factor, no
// two of the 32 cars are equally long.
CarShape shapeOf(int id) {
    const int r = id - 1;
    return {400.0f + static_cast<float>(r * 37 % 64), 176.0f + static_cast<float>(r * 13 % 20),
            68.0f + static_cast<float>(r % 3) * 6, 44.0f + static_cast<float>(r * 7 % 16),
            30.0f + static_cast<float>(r % 3) * 2};
}

constexpr float kBodyBottom = 16;

void addBody(JointedBuilder& b, const CarShape& s, int16_t texture) {
    const float hl = s.length / 2, hw = s.width / 2;
    b.part(kBodyJoint, texture);
    b.frustum({-hw, -hl, kBodyBottom}, {hw, hl, s.body}, 4, 30, 10, kPanels, kPanels, kPanels, kPanels);
    b.frustum({-hw + 10, -hl + s.length * 0.22f, s.body}, {hw - 10, hl - s.length * 0.3f, s.body + s.cabin}, 14, 40, 24,
              kGlass, kPanels, kGlass, kGlass);
    // The number on both doors, just off the panels.
    const float z0 = s.body - 44, z1 = s.body - 12;
    // Both quads run counterclockwise as seen from outside, starting at the lower left, so the
    // number faces outward and lies the same way round on either door. On car 1 it spans z 24 to
    // 56, a 32 by 32 square.
    b.quad({hw + 0.5f, -16, z0}, {hw + 0.5f, 16, z0}, {hw + 0.5f, 16, z1}, {hw + 0.5f, -16, z1}, kRoundel);
    b.quad({-hw - 0.5f, 16, z0}, {-hw - 0.5f, -16, z0}, {-hw - 0.5f, -16, z1}, {-hw - 0.5f, 16, z1}, kRoundel);
}

void addLowBody(JointedBuilder& b, const CarShape& s, int16_t texture) {
    const float hl = s.length / 2, hw = s.width / 2;
    b.part(kBodyJoint, texture);
    b.box({-hw, -hl, 16}, {hw, hl, s.body}, kPanels, kPanels);
    b.box({-hw + 16, -hl + s.length * 0.25f, s.body}, {hw - 16, hl - s.length * 0.35f, s.body + s.cabin}, kGlass,
          kPanels);
}

// Lamps on the front and back faces, `out` units off them.
void addLamps(JointedBuilder& b, const CarShape& s, float size, float out) {
    // Starts no part of its own, so the caller must call part() first. size is half a lamp's width
    // but its full height: on car 1 with size 12, the right lamps run from x = 48 to 72 and z = 46
    // to 58.
    const float hl = s.length / 2, x = s.width / 2 - 28, z = s.body - 16;
    for (const float side : {-1.0f, 1.0f}) {
        const float cx = side * x;
        b.quad({cx + size, hl + out, z - size / 2}, {cx - size, hl + out, z - size / 2},
               {cx - size, hl + out, z + size / 2}, {cx + size, hl + out, z + size / 2}, kHeadlight);
        b.quad({cx - size, -hl - out, z - size / 2}, {cx + size, -hl - out, z - size / 2},
               {cx + size, -hl - out, z + size / 2}, {cx - size, -hl - out, z + size / 2}, kTailLight);
    }
}

// Fog lamps around joint 14, which sits in the front bumper.
void addFogLamps(JointedBuilder& b, const CarShape& s, int16_t texture, float size) {
    // The joint stands on the bumper's front face at half its height, so y = 1 is one unit ahead
    // of the bumper and z runs evenly about 0.
    b.part(kFogLampJoint, texture);
    for (const float side : {-1.0f, 1.0f}) {
        const float cx = side * (s.width / 2 - 40);
        b.quad({cx + size, 1, -size / 2}, {cx - size, 1, -size / 2}, {cx - size, 1, size / 2}, {cx + size, 1, size / 2},
               kHeadlight);
    }
}

// Each case starts exactly one part, so calls in ascending order keep part and mesh numbers in
// step. A case that started none or two would shift every mesh after it.
void addPart(JointedBuilder& b, const CarShape& s, int16_t texture, int part) {
    const float hl = s.length / 2, hw = s.width / 2;
    switch (part) {
        case 0:
            addBody(b, s, texture);
            return;
        case 1:
            addLowBody(b, s, texture);
            return;
        case 2:  // front bumper
            b.part(kBodyJoint, texture);
            b.box({-hw - 2, hl - 4, 12}, {hw + 2, hl + 6, 32}, kBlackTrim, kBlackTrim);
            return;
        case 3:  // rear bumper
            b.part(kBodyJoint, texture);
            b.box({-hw - 2, -hl - 6, 12}, {hw + 2, -hl + 4, 32}, kBlackTrim, kBlackTrim);
            return;
        case 4:  // rear wing on two posts
            b.part(kBodyJoint, texture, JointedBuilder::kTwoSided);
            b.box({-hw + 8, -hl + 4, s.body + 16}, {hw - 8, -hl + 30, s.body + 20}, kGreyTrim, kBlackTrim);
            b.box({-hw + 30, -hl + 12, s.body}, {-hw + 36, -hl + 20, s.body + 16}, kGreyTrim, kGreyTrim);
            b.box({hw - 36, -hl + 12, s.body}, {hw - 30, -hl + 20, s.body + 16}, kGreyTrim, kGreyTrim);
            return;
        case 5:  // side skirts
            b.part(kBodyJoint, texture);
            b.box({-hw - 2, -hl + 40, 10}, {-hw + 4, hl - 40, 18}, kBlackTrim, kBlackTrim);
            b.box({hw - 4, -hl + 40, 10}, {hw + 2, hl - 40, 18}, kBlackTrim, kBlackTrim);
            return;
        case 6:
        case 7:
        case 8:
        case 9:  // wheels, in their joints' space
            // Parts 6 to 9 go to joints 3 to 6, so part 8 is the rear left wheel on joint 5.
            // carRestPose() moves it out to its hub.
            b.part(static_cast<int16_t>(kFirstWheelJoint + part - 6), kWheelTexture);
            b.wheel(s.wheelRadius, 22, 10, kTread);
            return;
        case 10:  // light set A
            b.part(kBodyJoint, texture);
            addLamps(b, s, 12, 1);
            return;
        case 11:  // the driver's helmet, in the driver joint's space
            b.part(kDriverJoint, texture);
            b.box({-10, -10, 0}, {10, 10, 22}, kGreyTrim, kBlackTrim);
            return;
        case 12:  // roof lamp bar
            b.part(kBodyJoint, texture);
            b.box({-hw + 30, -10, s.body + s.cabin}, {hw - 30, 6, s.body + s.cabin + 8}, kBlackTrim, kHeadlight);
            return;
        case 13:  // light set B: fog lamps
            addFogLamps(b, s, texture, 6);
            return;
        case 14:  // mirrors
            b.part(kBodyJoint, texture);
            b.box({-hw - 10, s.length * 0.18f, s.body + 4}, {-hw, s.length * 0.18f + 10, s.body + 14}, kBlackTrim,
                  kBlackTrim);
            b.box({hw, s.length * 0.18f, s.body + 4}, {hw + 10, s.length * 0.18f + 10, s.body + 14}, kBlackTrim,
                  kBlackTrim);
            return;
        case 15:  // exhaust
            b.part(kBodyJoint, texture);
            b.box({hw - 36, -hl - 10, 12}, {hw - 24, -hl, 20}, kGreyTrim, kGreyTrim);
            return;
        case 16:  // aerial
            b.part(kBodyJoint, texture, JointedBuilder::kTwoSided);
            b.quad({-1, -hl + s.length * 0.3f, s.body + s.cabin}, {1, -hl + s.length * 0.3f, s.body + s.cabin},
                   {1, -hl + s.length * 0.3f, s.body + s.cabin + 40},
                   {-1, -hl + s.length * 0.3f, s.body + s.cabin + 40}, kBlackTrim);
            return;
        case 17:  // light set A lit: the lamps with a wider glow
            b.part(kBodyJoint, texture);
            // The lit lamps are larger and lie half a unit in front of part 10's, so they cover
            // the unlit ones without sharing their plane.
            addLamps(b, s, 15, 1.5f);
            return;
        case 18:  // light set B lit
            addFogLamps(b, s, texture, 9);
            return;
        default:  // number plate
            b.part(kBodyJoint, texture);
            b.quad({-20, -hl - 6.5f, 20}, {20, -hl - 6.5f, 20}, {20, -hl - 6.5f, 30}, {-20, -hl - 6.5f, 30}, kGreyTrim);
            return;
    }
}

// Makes every joint a follower of the body, then overrides the exceptions, so the driver, the fog
// lamps and joints past 14 need no line of their own. The wheels name joint 0 instead of the body,
// so they are not tied to its movement.
std::vector<JointData> carJoints(int count) {
    std::vector<JointData> joints(static_cast<size_t>(count), {kBodyJoint, kBodyJoint});
    joints[0] = {-1, -1};
    joints[kBodyJoint] = {0, 0};
    for (int w = 0; w < 4; ++w) {
        joints[kFirstWheelJoint + w] = {0, 0};
    }
    return joints;
}

// Joints not set here, the root and the body among them, keep the default pose. A hub stands one
// wheel radius up, so the tyre just touches z = 0, where carAnchors() puts the wheel contacts.
// hubs must keep the order of the wheel joints.
std::vector<JointPose> carRestPose(const CarShape& s, int count) {
    std::vector<JointPose> pose(static_cast<size_t>(count));
    pose[kDriverJoint].position = {-s.width / 4 + 8, -s.length * 0.05f, s.body};
    const float x = s.halfTrack();
    const std::array<std::array<float, 2>, 4> hubs = {
        {{-x, s.frontAxle()}, {x, s.frontAxle()}, {-x, s.rearAxle()}, {x, s.rearAxle()}}};
    for (int w = 0; w < 4; ++w) {
        pose[kFirstWheelJoint + w].position = {hubs[w][0], hubs[w][1], s.wheelRadius};
    }
    pose[kFogLampJoint].position = {0, s.length / 2 + 6, 22};
    return pose;
}

std::vector<AnchorData> carAnchors(const CarShape& s, int count) {
    const float hl = s.length / 2, hw = s.width / 2, x = s.halfTrack(), lamps = s.width / 2 - 28, lampZ = s.body - 16;
    std::vector<AnchorData> a = {
        {0, {-x, s.frontAxle(), 0}},
        {1, {x, s.frontAxle(), 0}},  // wheel contacts
        {2, {-x, s.rearAxle(), 0}},
        {3, {x, s.rearAxle(), 0}},
        {4, {-lamps, hl + 2, lampZ}},
        {5, {lamps, hl + 2, lampZ}},  // headlights
        {6, {-lamps, -hl - 2, lampZ}},
        {7, {lamps, -hl - 2, lampZ}},  // tail lights
        {8, {hw - 30, -hl - 10, 16}},  // exhaust
        {9, {-hw + 8, -hl + 16, s.body + 20}},
        {10, {hw - 8, -hl + 16, s.body + 20}},  // wing tips
        {11, {-hw - 10, s.length * 0.18f, s.body + 10}},
        {12, {hw + 10, s.length * 0.18f, s.body + 10}},  // mirrors
    };
    // The order of the list matters, as a short count cuts its end: 9 keeps wheel contacts, lights
    // and exhaust and drops wing tips and mirrors. A count above 13 would append default anchors.
    a.resize(static_cast<size_t>(count));
    return a;
}

}  // namespace

int demoCarParts(int id) {
    // Cars 1, 5 and 13 need their extra mesh 12; the others vary from the
    // least a car model holds to the most.
    static constexpr int kByRemainder[5] = {18, 14, 11, 19, 20};
    // Parts are built from 0 up to this count, so it also says what a car lacks: car 2 has 11 and
    // stops at light set A, car 1 has 14 and ends with the fog lamps, and car 4 has 20 and gets
    // the number plate.
    return kByRemainder[id % 5];
}

int demoCarJoints(int id) {
    // Never below 15, because the rest pose writes to joint 14 even in a car of 11 parts.
    return std::max(15, demoCarParts(id));
}

int demoCarAnchors(int id) {
    return demoCarParts(id) >= 18 ? 13 : 9;
}

// Uses the same shapeOf() as the drawn model, so the two agree; the cabin is not counted in the
// top.
DemoCarBody demoCarBody(int id) {
    const CarShape s = shapeOf(id);
    return {s.length, s.width, kBodyBottom, s.body};
}

JointedModelData demoCar(int id) {
    const CarShape s = shapeOf(id);
    const auto texture = static_cast<int16_t>(kBodyTextures[static_cast<size_t>(id - 1)]);
    JointedBuilder b;
    const int parts = demoCarParts(id);
    for (int p = 0; p < parts; ++p) {
        addPart(b, s, texture, p);
    }
    JointedModelData m = b.finish();
    const int joints = demoCarJoints(id);
    m.joints = carJoints(joints);
    m.anchors = carAnchors(s, demoCarAnchors(id));
    const float top = s.body + s.cabin;
    // Half the diagonal of the box round body and cabin, rounded up, plus 10. Car 1 is 112 high,
    // so the root of 40000 + 7744 + 3136 is about 225.6 and the radius becomes 236, which still
    // holds the bumper corners about 229 away.
    const float radius = std::ceil(std::sqrt(s.length * s.length / 4 + s.width * s.width / 4 + top * top / 4)) + 10;
    m.animations = {poseAnimation(30, carRestPose(s, joints), {0, 0, top / 2}, radius)};
    return m;
}

}  // namespace packbuild
