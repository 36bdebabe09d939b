// Crashes: the tumble table, the length of a crash, its choice of row by
// kind and speed, the side it tumbles to, how the tumble moves the car,
// and the car put back on the road after it.

#include "sim/crash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "base/random.h"
#include "sim/crash_frames.h"
#include "sim/driving_model.h"
#include "sim/internal/car_maths.h"
#include "sim/race_fixture.h"

namespace {

using sim::Car;
using sim::SimVec3;

// Checks a crash from its frame table to the car's return to the road. startCrash picks a kind
// from the forward axes, or the wall kind when no other car is given, and draws a row for that
// kind and the speed class; playCrashFrame then moves the car frame by frame. A crashFrame of -1
// means no crash is running, so a test that crashes one car repeatedly puts -1 back first. Rows
// are drawn at random, so the tests gather many draws in a set and compare whole sets. Row numbers
// and frame counts recur as literals, which ties the movement tests to the table.
constexpr int32_t kFlatSegment = 3;

// Rotations are quaternions in fixed point with 65536 for 1, so a played frame must have that
// length. Frames from frameCount up to kMaxFrames must be all zero, which is why they skip the
// length check.
TEST(CrashFrameTableTest, RowsHoldTheirFramesAndTheDrawnUpOnes) {
    const int32_t counts[sim::kCrashRows] = {39,  100, 43,  65,  73, 77, 103, 160, 59,  28, 69, 111,
                                             117, 104, 103, 103, 78, 78, 111, 111, 115, 41, 93, 93,
                                             78,  101, 81,  81,  59, 61, 61,  79,  61,  81};
    const sim::CrashFrameTable& table = sim::crashFrameTable();
    for (int32_t r = 0; r < sim::kCrashRows; ++r) {
        const sim::CrashRow& row = table[static_cast<size_t>(r)];
        ASSERT_EQ(row.frameCount, counts[r]) << "row " << r;
        EXPECT_EQ(row.frames[0].lateral, 0) << "row " << r;
        EXPECT_EQ(row.frames[0].height, 10) << "row " << r;
        for (int32_t f = 0; f < sim::CrashRow::kMaxFrames; ++f) {
            const sim::CrashFrame& frame = row.frames[static_cast<size_t>(f)];
            if (f >= row.frameCount) {
                EXPECT_EQ(frame.rotation, (std::array<int32_t, 4>{})) << "row " << r << " frame " << f;
                continue;
            }
            const auto& q = frame.rotation;
            // Multiplying by 1.0 first makes the sum a double; 65536 squared would not fit in 32
            // bits. The first frame of row 24, (186, 0, 82, 65536), comes to about 65536.3, well
            // within the tolerance of 2.
            const double length =
                std::sqrt(1.0 * q[0] * q[0] + 1.0 * q[1] * q[1] + 1.0 * q[2] * q[2] + 1.0 * q[3] * q[3]);
            EXPECT_NEAR(length, 65536.0, 2.0) << "row " << r << " frame " << f;
        }
    }
    // Lateral stays 0 and forward stays 294 through the whole row, so the offsets have no
    // differences to move the car by. The slowing-down test below relies on this.
    const sim::CrashRow& wall = table[24];
    EXPECT_EQ(wall.frames[0].rotation, (std::array<int32_t, 4>{186, 0, 82, 65536}));
    EXPECT_EQ(wall.frames[1].rotation, (std::array<int32_t, 4>{2196, 399, 97, 65498}));
    EXPECT_EQ(wall.frames[1].height, 24);
    for (int32_t f = 0; f < wall.frameCount; ++f) {
        EXPECT_EQ(wall.frames[static_cast<size_t>(f)].lateral, 0) << f;
        EXPECT_EQ(wall.frames[static_cast<size_t>(f)].forward, 294) << f;
    }
    // Row 13 has 104 frames, so 103 is its last.
    const sim::CrashFrame& sideEnd = table[13].frames[103];
    EXPECT_EQ(sideEnd.rotation, (std::array<int32_t, 4>{40576, -50501, -9384, 3193}));
    EXPECT_EQ(sideEnd.lateral, -761);
    EXPECT_EQ(sideEnd.height, -2);
    EXPECT_EQ(sideEnd.forward, 1352);
}

TEST(CrashFrameTableTest, EveryCrashLasts44CallsWhateverItsRow) {
    for (int32_t n : {28, 45, 104, 160}) {
        int32_t call = 1;
        // The count stops at the first call that yields -1, so 45 here means calls 1 to 44 gave a
        // frame. A row of 160 has to skip frames to fit, and one of 28 has to repeat some.
        while (sim::crashFrameOfCall(call, n) != -1) {
            ++call;
        }
        EXPECT_EQ(call, 45) << "the 44th call ends a row of " << n;
    }
    // With 45 frames, frame 1 is never played.
    std::vector<int32_t> frames;
    for (int32_t call = 1; call <= 44; ++call) {
        frames.push_back(sim::crashFrameOfCall(call, 45));
    }
    EXPECT_EQ(frames.front(), 0);
    EXPECT_EQ(frames[1], 2);
    EXPECT_EQ(frames.back(), 44);
    for (size_t i = 2; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i], frames[i - 1] + 1);
    }
}

TEST(CrashChoiceTest, SpeedClassesByKmh) {
    // km/h = speed x 135 / 160.
    struct Case {
        int32_t speed, kmh, speedClass;
    } cases[] = {{119, 100, 2}, {120, 101, 1}, {178, 150, 1}, {179, 151, 0}, {0, 0, 2}};
    // The classes split on whole km/h: up to 100 is class 2, 101 to 150 is class 1, above that
    // class 0. Speed 119 is 100.4 km/h and still class 2, because the division truncates before
    // the comparison.
    for (const Case& c : cases) {
        ASSERT_EQ(c.speed * 135 / 160, c.kmh);
        EXPECT_EQ(sim::crashSpeedClass(c.speed), c.speedClass) << c.kmh << " km/h";
    }
}

// Kind 0 is a crash without another car, 1 head-on, 2 at a slant and 3 from the side, as the
// startCrash tests below bear out with the same row sets. The fixed seed makes the draws
// repeatable, and comparing sets catches a foreign row as well as a missing one.
TEST(CrashChoiceTest, EachImpactDrawsFromItsOwnRows) {
    struct Case {
        int32_t kind, speedClass, variant;
        std::set<int32_t> rows;
    } cases[] = {
        {0, 0, 0, {24, 4}},          {0, 1, 0, {24, 3}},
        {0, 2, 0, {3, 2}},           {1, 0, 0, {20, 22, 27, 28, 31}},
        {1, 0, 1, {23, 26, 31}},     {1, 1, 0, {20, 22, 27, 28, 31}},
        {1, 1, 1, {23, 26, 29, 30}}, {1, 2, 0, {21, 32}},
        {1, 2, 1, {21, 29, 33}},     {2, 0, 0, {25, 10, 11}},
        {2, 1, 0, {25, 10, 11}},     {2, 2, 0, {25, 11, 12}},
        {3, 0, 0, {15, 14}},         {3, 1, 0, {14, 13}},
        {3, 2, 0, {14, 13}},
    };
    base::raceRandom().seed = 7;
    for (const Case& c : cases) {
        std::set<int32_t> drawn;
        for (int i = 0; i < 200; ++i) {
            drawn.insert(sim::crashAnimationFor(c.kind, c.speedClass, c.variant));
        }
        EXPECT_EQ(drawn, c.rows) << "kind " << c.kind << " class " << c.speedClass << " variant " << c.variant;
    }
}

class CrashTest : public sim_testing::RaceFixture {};

TEST_F(CrashTest, AloneAWallCrashByItsSpeed) {
    Car& car = addCar(true, kFlatSegment);
    struct Case {
        int32_t speed;  // 200 and 80 km/h
        std::set<int32_t> rows;
    } cases[] = {{237, {24, 4}}, {95, {3, 2}}};
    for (const Case& c : cases) {
        std::set<int32_t> rows;
        for (int i = 0; i < 100; ++i) {
            // Without this, only the first pass would draw a row, since startCrash leaves a
            // running crash as it is.
            car.crashFrame = -1;
            car.speed = c.speed;
            sim::startCrash(car, nullptr);
            rows.insert(car.crashAnimation);
            EXPECT_EQ(car.crashFrame, 0);
            EXPECT_EQ(car.crashSpeed, c.speed);
        }
        EXPECT_EQ(rows, c.rows) << c.speed;
    }
    // A crash that runs is not started again.
    car.crashFrame = 5;
    car.crashAnimation = 7;
    sim::startCrash(car, nullptr);
    EXPECT_EQ(car.crashFrame, 5);
    EXPECT_EQ(car.crashAnimation, 7);
}

// The kind comes from the dot product of the two forward axes. With the car at (4095, 0, 1), the
// first case gives -3548 * 4095 - 436 = -14529496 and the second one more, so the pair sits on
// either side of the head-on limit.
TEST_F(CrashTest, TheKindFollowsHowTheCarsPoint) {
    Car& car = addCar(true, kFlatSegment);
    Car& other = addCar(false, kFlatSegment + 4);
    struct Case {
        SimVec3 otherForward;    // against the car's (4095, 0, 1)
        std::set<int32_t> rows;  // at 200 km/h
    } cases[] = {
        {{-3548, 0, -436}, {20, 22, 27, 28, 31}},  // product -14529496: more than 150 degrees apart, head-on
        {{-3548, 0, -435}, {25, 10, 11}},          // exactly cos 30 (-14529495): struck at a slant
        {{0, 0, 4096}, {15, 14}},                  // square to each other: from the side
    };
    for (const Case& c : cases) {
        std::set<int32_t> rows;
        for (int i = 0; i < 100; ++i) {
            car.crashFrame = -1;
            // A z of 1 lets one unit in the other car's z shift the product by exactly one, which
            // is what makes the boundary testable.
            car.forwardAxis = {4095, 0, 1};
            other.forwardAxis = c.otherForward;
            car.contactFlags = 0x8;  // a side face: the head-on variant 0
            car.speed = 237;
            sim::startCrash(car, &other);
            rows.insert(car.crashAnimation);
        }
        EXPECT_EQ(rows, c.rows) << c.otherForward.x << ", " << c.otherForward.z;
    }
}

// A single side face settles the side: 0x8 gives 1 and 0x4 gives 0. With both set the travel along
// the side axis decides, 100 giving 0 and -100 giving 1. With neither set, the last case gets side
// 0 even though its travel of -100 would have given 1.
TEST_F(CrashTest, TheTumbleSideFollowsTheFacesOrTheTravel) {
    Car& car = addCar(true, kFlatSegment);
    Car& other = addCar(false, kFlatSegment + 4);
    other.forwardAxis = {0, 0, 4096};  // square to the car: struck from the side
    struct Case {
        uint32_t faces;
        int32_t travel;  // along the car's side axis
        uint8_t side;
    } cases[] = {{0x8, 100, 1}, {0x4, 100, 0}, {0xC, 100, 0}, {0xC, -100, 1}, {0, -100, 0}};
    for (const Case& c : cases) {
        place(car, kFlatSegment);
        car.crashFrame = -1;
        car.forwardAxis = {4096, 0, 0};
        car.sideAxis = {0, 0, 4096};
        // From the step after the move, position equals previousPosition: the
        // side is that of minus the velocity.
        car.velocity = {0, 0, c.travel};
        car.contactFlags = c.faces;
        sim::startCrash(car, &other);
        EXPECT_EQ(car.crashSide, c.side) << "faces " << c.faces << " travel " << c.travel;
    }
    // Without another car the travel decides.
    place(car, kFlatSegment);
    car.crashFrame = -1;
    car.sideAxis = {0, 0, 4096};
    car.velocity = {0, 0, -100};
    sim::startCrash(car, nullptr);
    EXPECT_EQ(car.crashSide, 1);
}

TEST_F(CrashTest, TheCarThatWasHitIsCarriedAlong) {
    Car& car = addCar(true, kFlatSegment);
    Car& other = addCar(false, kFlatSegment + 4);
    other.velocity = {40, 0, -81};
    const SimVec3 at = car.position;
    sim::startCrash(car, &other);
    EXPECT_EQ(car.position, (SimVec3{at.x + 40, at.y, at.z - 81}));
    EXPECT_EQ(car.velocity, (SimVec3{50, 0, -101})) << "5 / 4 of the other's, truncating";
    // The previous position is the new one minus the new velocity: 40 - 50 = -10 and -81 + 101 =
    // 20. Position, previousPosition and velocity must agree like this after the hit.
    EXPECT_EQ(car.previousPosition, (SimVec3{at.x - 10, at.y, at.z + 20}));
}

// The crash fields are set by hand instead of through startCrash, so both cars play the same frame
// of the same row and no random draw comes between them.
TEST_F(CrashTest, AnOpponentTumblesHalfAsFar) {
    Car& player = addCar(true, kFlatSegment);
    Car& opponent = addCar(false, kFlatSegment + 6);
    // Row 13 throws the car sideways and along over its first quarter.
    SimVec3 moved[2];
    int i = 0;
    for (Car* car : {&player, &opponent}) {
        car->forwardAxis = {0, 0, 4096};
        car->sideAxis = {-4096, 0, 0};
        car->crashAnimation = 13;
        car->crashFrame = 6;
        car->crashSide = 0;
        car->crashTicks = 2;
        car->velocity = {};
        car->position.y = car->groundHeight + 100;  // high: no damping
        // With equal positions and zero velocity, all that moves the car in this call is the frame
        // itself.
        car->previousPosition = car->position;
        sim::playCrashFrame(*car, view);
        moved[i++] = sim::detail::minus(car->position, car->previousPosition);
    }
    // A row that moved nothing would satisfy the halving checks below with plain zeros.
    EXPECT_NE(moved[0].x, 0);
    EXPECT_NE(moved[0].z, 0);
    // Half of each second difference, truncated toward zero.
    EXPECT_NEAR(moved[1].x * 2, moved[0].x, 1);
    // Truncation can cost one unit: half of 7 is 3, which doubles back to 6.
    EXPECT_NEAR(moved[1].z * 2, moved[0].z, 1);
    // From a tick count of 2, one call leaves the car on the frame that call 4 shows in a row of
    // 104, the length of row 13.
    EXPECT_EQ(player.crashFrame, sim::crashFrameOfCall(4, 104));
}

TEST_F(CrashTest, NearTheRoadTheLastFramesSlowTheCarToAStop) {
    Car& car = addCar(true, kFlatSegment);
    // Row 24 moves nothing of its own: what moves is the car's velocity.
    struct Case {
        int32_t frame;
        int32_t height;  // above the road before the frame
        int32_t moved;
    } cases[] = {{76, 10, 600 * 1 / 2}, {70, 10, 600 * 7 / 8}, {76, 30, 600}, {2, 10, 600}};
    // Damping needs both a late frame and a car near the road; a height of 30 or frame 2 leaves
    // the full 600. Row 24 has 78 frames, so from frame 76 two remain and 1/2 of the motion is
    // kept, and from frame 70 eight remain and 7/8 is kept: 300 and 525.
    for (const Case& c : cases) {
        car.crashAnimation = 24;
        car.crashFrame = c.frame;
        car.crashTicks = 20;
        car.velocity = {0, 0, 600};
        car.previousPosition = car.position = {0, c.height, 0};
        car.groundHeight = 0;
        sim::playCrashFrame(car, view);
        EXPECT_EQ(car.position.z, c.moved) << "frame " << c.frame << " at " << c.height;
        EXPECT_GE(car.position.y, 0) << "never below the road";
    }
}

// Even closing head-on at 900 each, with contact flags set on both, carImpulse must leave
// crashFrame at -1. Whatever starts a crash between two cars has to do so outside it.
TEST_F(CrashTest, TwoCarsNeverCrashEachOtherByTheImpulse) {
    Car& a = addCar(true, kFlatSegment);
    Car& b = addCar(false, kFlatSegment + 4);
    a.velocity = {0, 0, 900};
    b.velocity = {0, 0, -900};
    b.position = {a.position.x, a.position.y, a.position.z + 300};
    b.forwardAxis = {0, 0, -4096};
    a.contactFlags = b.contactFlags = 0x1;
    sim::carImpulse(a, b);
    EXPECT_EQ(a.crashFrame, -1);
    EXPECT_EQ(b.crashFrame, -1);
}

TEST_F(CrashTest, AfterItsTumbleACarIsPutBackFacingAlongTheRoad) {
    Car& player = addCar(true, kFlatSegment);
    Car& car = addCar(false, kFlatSegment + 2);
    car.speed = 200;
    sim::startCrash(car, nullptr);
    car.flags |= sim::kCarCrashed;
    // Kept before the tumble, because the loop shifts currentSegment by 3 at call 20. Getting this
    // value back at the end shows that the car returns to where it crashed, not to the segment it
    // was last given.
    const int32_t crashed = car.currentSegment;
    int32_t calls = 0;
    // The limit of 100 ends the loop if the crash never finishes; the check for 44 calls then
    // reports it. The throttle is held throughout, yet the car must end with zero velocity.
    while (car.crashFrame != -1 && calls < 100) {
        sim::driveCar(car, sim::kKeyThrottle, view);
        ++calls;
        if (calls == 20) {
            // Wherever the tumble took it, the car comes back to its segments.
            car.currentSegment = crashed + 3;
        }
    }
    EXPECT_EQ(calls, 44);
    EXPECT_EQ(car.flags & sim::kCarCrashed, 0u);
    EXPECT_EQ(car.respawnTimer, 45);
    EXPECT_EQ(car.gear, 1);
    EXPECT_EQ(car.velocity, SimVec3{});
    EXPECT_EQ(car.currentSegment, crashed);
    // The hand track's left side runs along +z: a car facing along it has
    // yaw 1024, not 1536 (which would face across the road).
    EXPECT_EQ(car.yaw, 1024);
    EXPECT_EQ(car.forwardAxis.z, 4095);
    (void)player;
}

}  // namespace
