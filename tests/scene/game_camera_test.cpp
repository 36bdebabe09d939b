// The race camera: the player's views and their wraps, the blends, the
// paths of "camera.bar" (damaged ones included), the trackside spot, the
// start orbit, the ground clearance and the arithmetic on odd car data.

#include "scene/game_camera.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/random.h"
#include "packbuild/camera_writer.h"
#include "support/temp_folder.h"

namespace {

using math::SimVec3;
using scene::CameraCar;
using scene::CameraContext;
using scene::GameCamera;

// A straight road along +z whose segments are `length` long, flat at
// height `ground` (a camera asking through a plane without a divisor gets
// its fallback back when `noPlane` is set).
class StraightTrack final : public scene::CameraTrack {
public:
    // Lane 4 is the middle of the road at x = 0 and lanes lie 200 apart, so lane 1 is at -600 and
    // lane 7 at 600. A negative n counts as 0, so no point lies behind z = 0.
    SimVec3 lanePointAhead(int32_t n, int32_t lane) const override {
        return {(lane - 4) * 200, ground, std::max(n, 0) * length};
    }
    void keepInsideEdges(SimVec3& p) const override { p.x = std::clamp(p.x, -725, 725); }
    int32_t groundHeightAt(int32_t, int32_t, int32_t fallback) const override {
        return noPlane ? fallback : ground;
    }

    int32_t length = 600;
    int32_t ground = 0;
    bool noPlane = false;
};

CameraCar carAt(int32_t z) {
    CameraCar car;
    car.position = {0, 0, z};
    car.yaw = 0;
    car.chaseHeight = 300;
    car.chaseDistance = 900;
    car.inCarHeight = 150;
    car.gear = 1;
    car.gearLow = 1000;
    car.gearHigh = 7000;
    return car;
}

class GameCameraTest : public ::testing::Test {
protected:
    // Both random sequences get fixed seeds, since the path view draws from the race one and a
    // test must see the same draws on each run.
    void SetUp() override {
        folder.useAsProgramFolder();  // no "camera.bar" unless a test writes one
        base::uiRandom().seed = 7;
        base::raceRandom().seed = 9;
    }
    void step(GameCamera& camera, const CameraCar& car, int32_t request = scene::kCameraKeep, bool replay = false) {
        CameraContext context;
        context.replayShown = replay;
        context.savedView = &savedView;
        scene::updateCamera(camera, track, car, request, context);
    }
    // Must run before the GameCamera is made: the camera reads its paths from "camera.bar" when
    // constructed.
    void writePaths(const std::vector<packbuild::CameraPathData>& paths) {
        testing_support::writeBytes(folder.file("camera.bar"), packbuild::writeCameraPaths(paths));
    }

    testing_support::TempFolder folder;
    StraightTrack track;
    int32_t savedView = 5;
};

TEST_F(GameCameraTest, ThePlayersViewsWrapAtBothEndsLiveAndInAReplay) {
    // Live, the views run from 4 to 8; a replay adds view 3 below them. So 8 wraps to 4 or to 3,
    // and 4 steps back to 8 live but to 3 in a replay.
    const struct {
        bool replay;
        int32_t from;
        int32_t request;
        int32_t to;
    } cases[] = {
        {false, 8, scene::kCameraNextView, 4},     {true, 8, scene::kCameraNextView, 3},
        {false, 4, scene::kCameraPreviousView, 8}, {true, 4, scene::kCameraPreviousView, 3},
        {true, 3, scene::kCameraPreviousView, 8},  {false, 5, scene::kCameraNextView, 6},
    };
    for (const auto& c : cases) {
        GameCamera camera(c.from);
        step(camera, carAt(0), c.request, c.replay);
        EXPECT_EQ(camera.mode, c.to) << c.from << (c.replay ? " in a replay" : " live");
        EXPECT_EQ(camera.userMode, c.to);
        EXPECT_EQ(camera.transition, 9) << "a blend of ten ticks has begun";
    }
}

TEST_F(GameCameraTest, AViewChangeDuringABlendChangesNothing) {
    GameCamera camera(5);
    step(camera, carAt(0), scene::kCameraNextView);
    // The request's own tick leaves transition at 9, and these nine ticks bring it down to 0. The
    // requests in them are dropped, not queued: the mode is still 6 when the blend ends.
    for (int t = 0; t < 9; ++t) {
        step(camera, carAt(t * 10), scene::kCameraNextView);
        EXPECT_EQ(camera.mode, 6) << "tick " << t;
    }
    step(camera, carAt(100));  // the blend's last tick: transition 0 becomes -1
    EXPECT_EQ(camera.transition, -1);
    step(camera, carAt(110), scene::kCameraNextView);
    EXPECT_EQ(camera.mode, 7);
}

TEST_F(GameCameraTest, SetCameraModeRemembersOnlyThePlayersViewsAndOnlyLive) {
    // Each row starts from user view 5 and saved view 5. Views 2 and 3 leave both alone when live,
    // and view 6 sets both. In a replay 3 and 6 become the user view but the saved one stays, so
    // watching a replay does not change the view kept for racing.
    const struct {
        int32_t mode;
        bool replay;
        int32_t user;
        int32_t saved;
    } cases[] = {{2, false, 5, 5}, {3, false, 5, 5}, {6, false, 6, 6}, {6, true, 6, 5}, {3, true, 3, 5}};
    for (const auto& c : cases) {
        GameCamera camera(5);
        savedView = 5;
        CameraContext context;
        context.replayShown = c.replay;
        context.savedView = &savedView;
        scene::setCameraMode(camera, c.mode, context);
        EXPECT_EQ(camera.mode, c.mode);
        EXPECT_EQ(camera.userMode, c.user) << c.mode;
        EXPECT_EQ(savedView, c.saved) << c.mode;
    }
}

TEST_F(GameCameraTest, PathTracksLandOnEachKeyAtItsFrameInTruncatedSteps) {
    scene::CameraPath path;
    // A key is x, y, z and its frame. The tracks hold coordinates times 4096, so x goes from 32768
    // to 73728.
    scene::CameraKey keys[] = {{8, -4, 0, 0}, {18, 6, 3, 10}};
    path.keys = keys;
    path.keyCount = 2;
    scene::CameraTrackSet set;
    scene::loadCameraTracks(set, path);
    EXPECT_EQ(set.endFrame, 10);
    scene::advanceCameraTracks(set);
    EXPECT_EQ(set.current[0], 8 * 4096) << "a key at frame 0 is reached at the first tick";
    EXPECT_EQ(set.current[1], -4 * 4096);
    int32_t x = set.current[0];
    for (int32_t frame = 1; frame < 10; ++frame) {
        scene::advanceCameraTracks(set);
        // The remaining way is divided by the remaining frames: 40960 / 9 = 4551 first, then 36409
        // / 8 = 4551. What truncation leaves over is picked up by later steps, and the last one
        // divides by 1 and so lands exactly on the key.
        x += (18 * 4096 - x) / (10 - frame);
        EXPECT_EQ(set.current[0], x) << "frame " << frame;
    }
    EXPECT_EQ(set.current[0], 18 * 4096);
    EXPECT_EQ(set.current[1], 6 * 4096);
    EXPECT_EQ(set.current[2], 3 * 4096);
    const auto before = set.current;
    scene::advanceCameraTracks(set);
    EXPECT_EQ(set.current, before) << "the end frame is reached: the path stops";
    EXPECT_FALSE(set.finished);

    // A last key at frame 0: the tracks go on until they are empty.
    scene::CameraKey flat[] = {{1, 1, 1, 0}, {2, 2, 2, 0}};
    path.keys = flat;
    scene::loadCameraTracks(set, path);
    // With no frames between the keys each advance takes one key; the third finds none left and
    // sets finished.
    scene::advanceCameraTracks(set);
    scene::advanceCameraTracks(set);
    EXPECT_EQ(set.current[2], 2 * 4096);
    EXPECT_FALSE(set.finished);
    scene::advanceCameraTracks(set);
    EXPECT_TRUE(set.finished);
    path.keys = nullptr;  // the keys are the test's
}

TEST_F(GameCameraTest, CameraBarFillsFiveSlotsAndLeavesDamagedOrMissingPathsEmpty) {
    const auto keyOf = [](int32_t v) { return packbuild::CameraKeyData{v, v, v, v}; };
    struct Case {
        const char* name;
        std::vector<packbuild::CameraPathData> paths;
        bool truncate;
        std::array<uint32_t, 5> counts;
    };
    const Case cases[] = {
        {"six paths", {{keyOf(1)}, {keyOf(2)}, {keyOf(3)}, {keyOf(4)}, {keyOf(5)}, {keyOf(6)}}, false, {1, 1, 1, 1, 1}},
        {"two paths, one empty", {{keyOf(1), keyOf(2)}, {}}, false, {2, 0, 0, 0, 0}},
        {"cut in the second path", {{keyOf(1)}, {keyOf(2), keyOf(3), keyOf(4)}}, true, {1, 0, 0, 0, 0}},
        {"a key count past the limit", {{keyOf(1)}}, false, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        packbuild::Bytes data = packbuild::writeCameraPathsData(c.paths);
        if (c.truncate) {
            data.resize(data.size() - 8);
        }
        // Chosen by the case's name, so the two strings must stay the same. The bytes turn the
        // count of 1 into 0x7F0000FF, which is huge but still positive as a signed number.
        if (std::string(c.name) == "a key count past the limit") {
            data[4] = 0xFF;  // the first path's count
            data[7] = 0x7F;
        }
        testing_support::writeBytes(folder.file("camera.bar"), packbuild::writePackContainer(data));
        GameCamera camera(5);
        for (size_t k = 0; k < 5; ++k) {
            EXPECT_EQ(camera.paths[k].keyCount, c.counts[k]) << c.name << " slot " << k;
            EXPECT_EQ(camera.paths[k].keys == nullptr, c.counts[k] == 0) << c.name << " slot " << k;
        }
    }
}

TEST_F(GameCameraTest, ThePathViewPassesOverEmptySlotsAndKeepsTheEyeWithoutAnyPath) {
    // Only slot 3 holds a path, so whichever slot the race random draws, the search has to end
    // there.
    writePaths({{}, {}, {}, {{0, 100, 500, 0}}, {}});
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        base::raceRandom().seed = seed;
        GameCamera camera(5);
        CameraCar car = carAt(1000);
        camera.mode = scene::kViewPath;
        step(camera, car);
        EXPECT_EQ(camera.pathTracks.path, &camera.paths[3]) << "seed " << seed;
        EXPECT_NE(camera.eye, car.position);
    }
    std::remove(folder.file("camera.bar").c_str());
    GameCamera empty(5);
    empty.eye = {40, 300, -500};
    empty.mode = scene::kViewPath;
    const uint32_t before = base::raceRandom().seed;
    step(empty, carAt(0));
    EXPECT_NE(base::raceRandom().seed, before) << "the draw is made all the same, for the replay";
    EXPECT_EQ(empty.eye.z, -500) << "no path: the eye stays";
    EXPECT_EQ(empty.target, carAt(0).position);
}

TEST_F(GameCameraTest, TheTracksideSpotStaysWithin5000AndMovesAtMostEvery50Ticks) {
    GameCamera camera(5);
    camera.mode = scene::kViewTrackside;
    step(camera, carAt(0));
    const SimVec3 first = camera.tracksideSpot;
    EXPECT_GT(first.z, 3000) << "the first spot more than 3000 ahead";
    EXPECT_EQ(camera.tracksideDelay, 49) << "50, less the tick of its placing";
    // Far past the spot at once: it waits for its delay to run out.
    for (int t = 1; t < 49; ++t) {
        // 8000 past the spot is beyond the 5000 limit, so only the delay holds it. It stands at 49
        // after the placing tick; 48 ticks bring it to 1 and the next one moves the spot.
        step(camera, carAt(first.z + 8000));
        ASSERT_EQ(camera.tracksideSpot, first) << "tick " << t;
    }
    step(camera, carAt(first.z + 8000));
    EXPECT_NE(camera.tracksideSpot, first);
    // A car within 5000 of the spot keeps it however long it waits.
    const SimVec3 second = camera.tracksideSpot;
    for (int t = 0; t < 120; ++t) {
        step(camera, carAt(second.z - 2000));
    }
    EXPECT_EQ(camera.tracksideSpot, second);
}

TEST_F(GameCameraTest, TheTracksideSearchEndsOnARoadThatNeverGoesFarAndTakesItsFarthestSpot) {
    // With length 0 every point has z = 0, so no spot more than 3000 ahead exists and the search
    // needs another end than finding one.
    track.length = 0;  // every segment ahead on the same spot
    GameCamera camera(5);
    camera.mode = scene::kViewTrackside;
    CameraCar car = carAt(0);
    car.position.x = 100;
    step(camera, car);
    EXPECT_LE(std::abs(camera.tracksideSpot.x), 600);
    EXPECT_EQ(camera.tracksideSpot.z, 0);
}

TEST_F(GameCameraTest, TheStartOrbitStopsMovingAfterItsFortyFourthTick) {
    GameCamera camera(5);
    camera.mode = scene::kViewStartOrbit;
    const CameraCar car = carAt(0);
    SimVec3 last;
    for (int t = 0; t < 44; ++t) {
        step(camera, car);
        EXPECT_NE(camera.eye, last) << "tick " << t;
        last = camera.eye;
    }
    for (int t = 0; t < 10; ++t) {
        step(camera, car);
        EXPECT_EQ(camera.eye, last);
    }
    EXPECT_NE(camera.orbitSide, 0) << "the car stands: a side was drawn";
    // The mode is written directly, without a request: the update itself sees that it differs from
    // the last tick's and starts the blend.
    camera.mode = 5;
    step(camera, car);
    EXPECT_EQ(camera.transition, 9) << "leaving the orbit blends";
}

TEST_F(GameCameraTest, ABlendStartsAtTheOldEyeRelativeToTheCarAndReachesTheNewOneInTenTicks) {
    GameCamera camera(8);
    step(camera, carAt(0));
    step(camera, carAt(0));
    const SimVec3 oldOffset = camera.smoothEye;  // the car is at the origin
    step(camera, carAt(50), scene::kCameraNextView);  // to the in-car view
    EXPECT_EQ(camera.smoothEye, (SimVec3{oldOffset.x, oldOffset.y, oldOffset.z + 50}))
        << "where the old eye was, relative to the moving car";
    // smoothEye is what the blend moves, eye the new view's own place. The nine ticks here leave
    // them apart; the tenth, below, makes them equal and ends the blend at -1.
    for (int t = 1; t < 10; ++t) {
        step(camera, carAt(50 + 50 * t));
        EXPECT_NE(camera.smoothEye, camera.eye) << "tick " << t;
    }
    step(camera, carAt(550));
    EXPECT_EQ(camera.smoothEye, camera.eye);
    EXPECT_EQ(camera.transition, -1);
}

TEST_F(GameCameraTest, TheEyeStaysSeventyAboveTheGroundOrItsLastHeightWithoutAPlane) {
    track.ground = 2000;
    // The car stays at y = 0 and its in-car height is 150, so it is the clearance that lifts the
    // eye to 2000 + 70.
    GameCamera camera(4);  // in the car, below the raised ground
    CameraCar car = carAt(0);
    step(camera, car);
    EXPECT_GE(camera.eye.y, 2070);
    // The track now returns the fallback it is given. A ground height of 2000 afterwards shows
    // that the camera passes its own last height as that fallback.
    track.noPlane = true;
    for (int t = 0; t < 5; ++t) {
        step(camera, car);
        EXPECT_EQ(camera.groundHeight, 2000) << "a plane without a divisor keeps the last height";
        EXPECT_GE(camera.eye.y, 2070);
    }
}

TEST_F(GameCameraTest, OddCarDataGivesDefinedViews) {
    // An empty rev range, a reverse swing with a full value of 0 and 1, and
    // an eye far beyond 46341 units of the car.
    for (const int32_t full : {0, 1}) {
        for (const int32_t mode : {4, 5}) {
            GameCamera camera(mode);
            CameraCar car = carAt(0);
            // gearHigh - gearLow is 0 here, so a zoom worked out as a share of the rev range would
            // have 0 as its divisor; the expected result is a zoom of 0.
            car.gearLow = car.gearHigh = 3000;
            car.engineValue = 5000;
            car.throttleState = 1;
            car.speed = -20;
            car.reverseSwing = 50;
            car.reverseSwingFull = full;
            step(camera, car);
            step(camera, car);
            EXPECT_EQ(camera.zoom, 0);
            EXPECT_EQ(camera.mode, mode);
        }
    }
    GameCamera far(3);
    far.mode = scene::kViewTrackside;
    // The running delay keeps the far spot in place although the car is well over 5000 away.
    far.tracksideDelay = 100;
    far.tracksideSpot = {0, 0, 2000000000};
    far.lastMode = 3;
    CameraCar car = carAt(-2000000000);
    // The gap between car and spot is 4000000000, past the 32-bit signed limit of 2147483647, and
    // so is the squared velocity: 3 * 900000000 = 2700000000.
    car.velocity = {30000, 30000, 30000};
    step(far, car);
    EXPECT_EQ(far.eye.z, 2000000000) << "the lift of a far eye never comes near it";
}

TEST_F(GameCameraTest, TheChaseViewsFollowBehindTheCarFartherWithEachView) {
    int32_t lastDistance = 0;
    for (int32_t mode = 5; mode <= 8; ++mode) {
        GameCamera camera(mode);
        const CameraCar car = carAt(0);
        for (int t = 0; t < 40; ++t) {
            step(camera, car);
        }
        // The car stands at the origin, so the size of eye.z is the distance behind it. Starting
        // from 0, each view must beat the one before.
        const int32_t distance = std::abs(camera.eye.z);
        EXPECT_GT(distance, lastDistance) << "view " << mode;
        EXPECT_GT(camera.eye.y, car.position.y + car.chaseHeight) << "view " << mode;
        lastDistance = distance;
    }
}

}  // namespace
