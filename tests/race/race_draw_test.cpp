// The poses the cars are drawn in and the draw lists of a frame.

#include "race/race_draw.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "math/matrix_q15.h"
#include "race/car_poses.h"
#include "race/race_session.h"
#include "race/session_fixture.h"
#include "scene/mesh_node.h"
#include "sim/car.h"
#include "sim/crash_frames.h"

namespace {

using math::Mat4Q15;

// The rotation parts' product a^T x b: how b is turned from a.
Mat4Q15 turnBetween(const Mat4Q15& a, const Mat4Q15& b) {
    // Only the nine rotation words are filled in below; the rest keep the values of the identity.
    Mat4Q15 out = math::kIdentityQ15;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Two Q15 factors near one multiply to about 2^30, and three such products no longer
            // fit in 32 bits.
            int64_t sum = 0;
            for (int k = 0; k < 3; ++k) {
                // Column r of a times column c of b. The transpose of a rotation is its inverse,
                // so two equal poses give the identity, apart from rounding.
                sum += static_cast<int64_t>(a[4 * k + r]) * b[4 * k + c];
            }
            out[4 * r + c] = static_cast<int32_t>(sum >> 15);
        }
    }
    return out;
}

// The tolerance is in Q15 units: 64 is about 0.002 of full scale, and 0 asks for an exact match.
void expectNear(const Mat4Q15& a, const Mat4Q15& b, int32_t tolerance, const char* what) {
    for (int i = 0; i < 16; ++i) {
        if (i % 4 == 3) {
            continue;  // translations are checked apart
        }
        EXPECT_LE(std::abs(a[i] - b[i]), tolerance) << what << " word " << i;
    }
}

class CarPoseTest : public race_testing::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ASSERT_EQ(loadRace(), 0);
        player = &car(race().track->playerIndex);
        // A flat take-off segment heading along +z, for the jump poses.
        sim::TrackSegment& s = race().track->route.segments[kTakeoff];
        // With no heading, no slope and an identity orientation, the expected jump poses are a
        // single turn about x.
        s.heading = 0;
        s.pitch = 0;
        s.orientation = math::kIdentityQ15;
    }
    // The player's body and shadow poses after one pose update.
    std::pair<Mat4Q15, Mat4Q15> pose() {
        // This runs a real update and does not just read the poses: a landing bounce drops by one
        // with each call, so the number of calls matters.
        race::updateCarVisuals(race());
        const size_t i = static_cast<size_t>(race().track->playerIndex);
        return {race().bodyPoses[i], race().shadowPoses[i]};
    }
    // Sets all the jump fields anew, including the bounce that the last pose update may have
    // changed.
    void inAir(int32_t segment, int32_t jumpTimer, int32_t bounce) {
        player->flags |= sim::kCarInAir;
        player->takeoffSegment = segment;
        player->jumpTimer = jumpTimer;
        player->landingBounce = bounce;
    }
    static constexpr int32_t kTakeoff = 3;
    sim::Car* player = nullptr;
};

TEST_F(CarPoseTest, AJumpLiftsTheNoseAndTheLandingBounceFallsBack) {
    inAir(kTakeoff, 0, 0);
    const Mat4Q15 level = pose().first;  // the segment's orientation: identity
    // A running jump timer lifts the nose by the full angle and loads the bounce with 16 for the
    // way down.
    inAir(kTakeoff, 5, 0);
    const Mat4Q15 lifted = pose().first;
    EXPECT_EQ(player->landingBounce, 16);
    Mat4Q15 noseUp = math::kIdentityQ15;
    math::rotateX(noseUp, 0.19634954f);  // pi / 16 on a flat segment heading 0
    expectNear(turnBetween(level, lifted), noseUp, 64, "lifted");
    // Each update without the lift lowers the nose by 4 angle units.
    inAir(kTakeoff, 0, 16);
    const Mat4Q15 bounced = pose().first;
    EXPECT_EQ(player->landingBounce, 15);
    Mat4Q15 sixteen = math::kIdentityQ15;
    // A bounce of 16 at 4 units each is 64 units, which comes to pi / 16 again: the fall starts
    // exactly where the lift had the nose.
    math::rotateX(sixteen, 64 * 0.0030679617f);
    expectNear(turnBetween(level, bounced), sixteen, 64, "bounce 16");
    // One update has already brought the bounce to 15, so fifteen more bring it to 0.
    for (int k = 0; k < 15; ++k) {
        pose();
    }
    EXPECT_EQ(player->landingBounce, 0);
    expectNear(pose().first, level, 0, "landed");
}

TEST_F(CarPoseTest, ATakeoffOutsideTheRouteLeavesTheRoadPose) {
    player->flags &= ~sim::kCarInAir;
    const Mat4Q15 road = pose().first;
    // One before the first segment, the first index past the last, and one far outside. The timer
    // of 5 would lift the nose on a valid segment, and the bounce left at 0 shows that the lift
    // was skipped.
    for (const int32_t segment : {-1, race().track->route.segmentCount, 100000}) {
        inAir(segment, 5, 0);
        EXPECT_EQ(pose().first, road) << segment;
        EXPECT_EQ(player->landingBounce, 0) << segment;
    }
}

TEST_F(CarPoseTest, ACrashHoldsItsLastFrameAndTheShadowTurnsOnlyAboutTheVertical) {
    // A frame of -1 means no crash, so this pair is the pose that the later ones are measured
    // against.
    player->crashFrame = -1;
    const auto [body, shadow] = pose();
    const int32_t row = 5;
    const int32_t frames = sim::crashFrameTable()[row].frameCount;
    // With a single frame the last one would also be the first, and holding it would prove little.
    ASSERT_GT(frames, 1);
    player->crashAnimation = row;
    player->groundHeight = 123;
    player->crashFrame = frames - 1;
    const auto [last, lastShadow] = pose();
    player->crashFrame = frames + 40;
    const auto [beyond, beyondShadow] = pose();
    EXPECT_EQ(beyond, last) << "a frame past the row's end holds its last";
    EXPECT_NE(last, body);
    const Mat4Q15 turn = turnBetween(shadow, beyondShadow);
    // Words 2, 6, 8 and 9 tie the third axis to the other two. With these near 0 and word 10 near
    // full scale, only a turn about that axis is left; the 2 units allow for rounding.
    EXPECT_LE(std::abs(turn[2]), 2);
    EXPECT_LE(std::abs(turn[6]), 2);
    EXPECT_LE(std::abs(turn[8]), 2);
    EXPECT_LE(std::abs(turn[9]), 2);
    EXPECT_GE(turn[10], 32766);
    // Word 11 is the height in Q15, so it must be the ground height set above, while word 3, the
    // place along x, does not move.
    EXPECT_EQ(beyondShadow[11], 123 << 15) << "the shadow stays on the ground";
    EXPECT_EQ(beyondShadow[3], shadow[3]);
    // bounded: a row outside the table turns nothing.
    player->crashAnimation = sim::kCrashRows;
    // The first row past the table and, below, -1 must both give the pose without a crash,
    // although the crash frame is still set.
    EXPECT_EQ(pose().first, body);
    player->crashAnimation = -1;
    EXPECT_EQ(pose().first, body);
}

TEST(DrawListTest, NodesOfEqualDepthKeepTheirOrderInBothLists) {
    scene::MeshNode a(1, 0), b(2, 0), c(3, 0), d(4, 0);
    // Two pairs share a depth, 50 for a and c and 20 for b and d, so each order has two ties to
    // keep.
    a.viewDepth = 50;
    b.viewDepth = 20;
    c.viewDepth = 50;
    d.viewDepth = 20;
    for (const bool rising : {true, false}) {
        // The list is new in each pass but the nodes are the same, so inserting them has to
        // replace the links left by the pass before.
        race::DrawList list;
        for (scene::MeshNode* n : {&a, &b, &c, &d}) {
            race::insertByViewDepth(list, *n, rising);
        }
        std::vector<uint32_t> order;
        for (scene::MeshNode* n = list.first; n != nullptr; n = n->next) {
            order.push_back(n->objectId());
        }
        EXPECT_EQ(order, rising ? std::vector<uint32_t>({2, 4, 1, 3}) : std::vector<uint32_t>({1, 3, 2, 4}));
        // The tail has to follow the insertions too: it is c when the depths rise and d when they
        // fall.
        EXPECT_EQ(list.last->objectId(), rising ? 3u : 4u);
    }
}

TEST(DrawListTest, ARespawningCarBlinksFourFramesInEight) {
    std::string shown;
    // Counts down as the timer does. The car is hidden while the timer modulo 8 is 0 to 3, here at
    // 43 to 40 and at 35 to 32.
    for (int32_t t = 45; t >= 30; --t) {
        shown += race::hiddenByRespawnBlink(t) ? '-' : 'o';
    }
    EXPECT_EQ(shown, "oo----oooo----oo");
    // By the same rule 0 would be hidden, but a timer that has run out must leave the car visible.
    EXPECT_FALSE(race::hiddenByRespawnBlink(0));
}

TEST(DrawListTest, WheelSpinMarksFadeOverTheUpperHalfOfFirstGear) {
    const sim::RaceView view(nullptr, nullptr, 0);
    sim::Car car(view);
    car.gears[1].rpmBottom = 1000;
    car.gears[1].rpmTop = 7000;
    // The fade starts at 4000, the middle of the band, and takes off 128 over the next 3000 revs:
    // 192 at 5500 and 128 at 7000. It goes on past the top of the band and stops at 0.
    const struct {
        int32_t rpm;
        int32_t alpha;
    } cases[] = {{0, 255}, {4000, 255}, {4001, 255}, {5500, 192}, {7000, 128}, {20000, 0}};
    for (const auto& k : cases) {
        car.engineRpm = k.rpm;
        EXPECT_EQ(race::wheelSpinAlpha(car), k.alpha) << k.rpm;
    }
    // bounded: a band without width leaves the marks opaque.
    for (const int32_t top : {1000, 500}) {
        // A top of 1000 leaves the band no width to divide by, and 500 turns it round. The 9000
        // revs lie far above both, yet the marks stay at 255.
        car.gears[1].rpmTop = top;
        car.engineRpm = 9000;
        EXPECT_EQ(race::wheelSpinAlpha(car), 255) << top;
    }
}

}  // namespace
