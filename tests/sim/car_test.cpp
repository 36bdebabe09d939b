// The car: its "Cars.bar" entry and the values made from it, the hull, the
// virtual operations, motion helpers, and entries that are refused.

#include "sim/car.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "packbuild/cars_writer.h"
#include "sim/car_data.h"
#include "sim/race_fixture.h"
#include "sim/track_fixture.h"

namespace {

using packbuild::Bytes;
using packbuild::CarRecord;
using sim::SimVec3;

using sim_testing::workedCar;

// Builds cars from a "Cars.bar" pack written into the test's own folder and compares the fields
// with numbers worked out by hand. SetUp loads the track and writes a pack with one good entry;
// create() then makes a car, adds it to the race and fills it from the pack. The pack is read at
// each creation, so a test can replace or remove the file and the next car meets the change. Later
// tests break entries one at a time and check the byte layout from both the writing and the
// reading side.
class CarTest : public sim_testing::TrackFixture {
protected:
    // The base SetUp has to come first, and the track must be loaded before any car is made,
    // because a car cannot be created without a route. The 6 cars remaining come back later as the
    // player's best position.
    void SetUp() override {
        TrackFixture::SetUp();
        ASSERT_EQ(load(sim_testing::handTrack()), sim::kTrackOk);
        path.carsRemaining = 6;
        writeCars({packbuild::writeCarEntry(workedCar())});
    }

    void writeCars(const std::vector<Bytes>& entries) {
        testing_support::writeBytes(folder.file("Cars.bar"), packbuild::writeCars(entries));
    }

    // Made anew for each use: the view holds a raw pointer into the vector, and that pointer goes
    // stale when adding a car moves the storage.
    sim::RaceView race() { return {&path, cars.data(), static_cast<int32_t>(cars.size())}; }

    // A new car of this race, created from entry `model`.
    sim::Car& create(sim::CarSpawnInfo spawn, int32_t* result = nullptr) {
        owned.push_back(std::make_unique<sim::Car>(race()));
        cars.push_back(owned.back().get());
        spawn.startPosition = &start;
        spawn.startAngles = &angles;
        const int32_t r = sim::initCarFromModel(*owned.back(), spawn, race());
        if (result != nullptr) {
            *result = r;
        } else {
            EXPECT_EQ(r, sim::kCarOk);
        }
        return *owned.back();
    }

    static sim::CarSpawnInfo player(int32_t segment = 0) {
        sim::CarSpawnInfo s;
        s.startSegment = segment;
        // No grid place is given, so the player's best position comes from the path instead.
        s.startPlace = -1;
        s.isPlayer = 1;
        s.name = "Player 1";
        return s;
    }

    static sim::CarSpawnInfo opponent(int32_t segment, int32_t place) {
        sim::CarSpawnInfo s;
        s.startSegment = segment;
        s.startPlace = place;
        s.isOpponent = 1;
        s.opponentType = 2;
        s.aiMode = 1;
        return s;
    }

    SimVec3 start = {0, 40, 500};
    SimVec3 angles = {0, 1024, 0};
    // Holds each car on the heap, so references returned by create() stay valid while the vector
    // grows.
    std::vector<std::unique_ptr<sim::Car>> owned;
    std::vector<sim::Car*> cars;
};

TEST_F(CarTest, WorkedValuesOfTheGearbox) {
    sim::Car& p = create(player());
    EXPECT_EQ(p.gears[2].topSpeed, 213) << "180 km/h";
    // Lengths become fixed point with 4096 as one: 150 / 100 x 4096 = 6144.
    EXPECT_EQ(p.gears[2].length, 6144) << "150";
    // The opponent below gets 170 from the same entry, and 170 x 3 / 2 = 255.
    EXPECT_EQ(p.gears[2].steerAngle, 255) << "60 half-degrees, half again for the player";
    EXPECT_EQ(p.gears[1].topSpeed, 118);
    EXPECT_EQ(p.topSpeed, 213);
    EXPECT_EQ(p.topGear, 2);
    EXPECT_EQ(p.topRpm, 7000);
    EXPECT_EQ(p.firstGearLength, 6144);
    EXPECT_EQ(p.steerSpeed, 2048) << "75 / 150 x 4096";
    EXPECT_EQ(p.baseSteerSpeed, 2048);
    EXPECT_EQ(p.coastDrag, 15);
    EXPECT_EQ(p.slideLimitBase, 250);
    EXPECT_EQ(p.sideSlipScale, 200);
    // 256 is the entry's first jump value, and 85 is a third of it, cut to a whole number.
    EXPECT_EQ(p.jumpThreshold, 256 + 85);
    EXPECT_EQ(p.shiftTime, 3);
    EXPECT_EQ(p.viewValues[1], -900);
    EXPECT_EQ(p.leanValues[2], 400);
    EXPECT_EQ(p.gear, 1);
    EXPECT_EQ(p.lowSpeed, 142);
    EXPECT_EQ(p.jumpSpeed, 142);
    EXPECT_EQ(p.contactFlags, 0x200u);
    EXPECT_EQ(p.engineRpm, 1000);
    EXPECT_EQ(p.grip, 0x100000);
    EXPECT_EQ(p.brakeScale, 100);
    EXPECT_EQ(p.bestPosition, 6) << "the player's from the path";
    EXPECT_EQ(p.ai.lane, 999);
    EXPECT_EQ(p.netShadow, (std::array<int32_t, 2>{0, -1}));
    EXPECT_EQ(p.sessionWords, (std::array<int32_t, 4>{0, 0, 0, 4}));

    sim::Car& o = create(opponent(5, 3));
    EXPECT_EQ(o.gears[2].steerAngle, 170);
    // 213 x 130 / 100 = 276, with the fraction cut.
    EXPECT_EQ(o.gears[2].topSpeed, 276) << "an opponent's last gear is 30 % faster";
    EXPECT_EQ(o.topSpeed, 213) << "its top speed field keeps the value read";
    EXPECT_EQ(o.bestPosition, 3);
    EXPECT_EQ(o.ai.startPlace, 3);
    EXPECT_EQ(o.ai.firstCounter, -1);
    EXPECT_EQ(o.ai.opponentType, 2);
    EXPECT_EQ(o.ai.aiMode, 1);
    EXPECT_EQ(o.racePosition, 3);
}

TEST_F(CarTest, PlaceAndLapArming) {
    // Segment 0 has nothing before it on the main route, so the previous segment wraps to the last
    // one. The car therefore stands behind the line, in quarter 3 with distance -1.
    sim::Car& p = create(player(0));
    EXPECT_EQ(p.currentSegment, 0);
    EXPECT_EQ(p.previousSegment, sim_testing::kMainSegments - 1);
    EXPECT_EQ(p.nextSegment, 1);
    EXPECT_EQ(p.position, start);
    EXPECT_EQ(p.previousPosition, start);
    EXPECT_EQ(p.netTarget, start);
    EXPECT_EQ(p.groundHeight, 40);
    EXPECT_EQ(p.startAngles, angles);
    EXPECT_EQ(p.forwardAxis, (SimVec3{0, 0, 4095})) << "yaw 1024 faces +z";
    EXPECT_EQ(p.sideAxis, (SimVec3{-4095, 0, 0}));
    EXPECT_EQ(p.lapQuarter, -1) << "crossing the line arms the lap count";
    EXPECT_EQ(p.currentQuarter, 3);
    EXPECT_EQ(p.raceDistance, -1);
    EXPECT_EQ(p.segmentFraction, 4095);
    EXPECT_EQ(p.edgeSide, 1);
    EXPECT_EQ(p.crashFrame, -1);
    sim::Car& o = create(opponent(sim_testing::kBranchFirst, 2));
    EXPECT_EQ(o.lapQuarter, 0);
    EXPECT_EQ(o.currentQuarter, 0);
    // Going back from the first branch segment leads onto the main route, to the segment before
    // the fork.
    EXPECT_EQ(o.previousSegment, sim_testing::kFork - 1);
    sim::CarSpawnInfo parked = opponent(4, 4);
    parked.isRacing = 0;
    sim::Car& n = create(parked);
    EXPECT_EQ(n.flags & sim::kCarNotRacing, sim::kCarNotRacing);
    // The segment before the start at 4. A racing car keeps 0 here.
    EXPECT_EQ(n.skipSegment, 3);
    EXPECT_EQ(o.skipSegment, 0);
    EXPECT_TRUE(sim::isLocalPlayerCar(p, race()));
    EXPECT_FALSE(sim::isLocalPlayerCar(o, race()));
}

TEST_F(CarTest, TheHullIsDoubledAndBounded) {
    sim::Car& p = create(player());
    ASSERT_NE(p.hull, nullptr);
    ASSERT_EQ(p.hull->vertexCount, 3);
    // The entry stores this vertex as (10, -3, 40).
    EXPECT_EQ(p.hull->vertices[0], (SimVec3{20, -6, 80}));
    EXPECT_EQ(p.hull->frontLength, 200);
    EXPECT_EQ(p.hull->rearLength, 200);
    EXPECT_EQ(p.hull->halfWidth, 88);
    sim::computeHullBounds(p);
    EXPECT_EQ(p.hullMin, (SimVec3{-88, -6, -200}));
    EXPECT_EQ(p.hullMax, (SimVec3{88, 60, 200}));
    delete p.hull;
    // The pointer must be cleared with the delete, since computeHullBounds reads it next.
    p.hull = nullptr;
    sim::computeHullBounds(p);
    // With no hull the bounds keep their starting values. The minimum lies above the maximum, so
    // the box contains no point.
    EXPECT_EQ(p.hullMin, (SimVec3{100000, 100000, 100000}));
    EXPECT_EQ(p.hullMax, (SimVec3{-100000, -100000, -100000}));
}

TEST_F(CarTest, VirtualOperationsAnswerByKind) {
    sim::Car& p = create(player());
    sim::Car& o = create(opponent(3, 2));
    p.flags |= sim::kCarLocalPlayer;
    EXPECT_EQ(p.getRadius(1), 40);
    EXPECT_EQ(o.getRadius(1), 20);
    EXPECT_EQ(p.getRadius(0), 160);
    EXPECT_EQ(o.getRadius(0), 160);
    EXPECT_EQ(p.getMass(), 16500);
    EXPECT_EQ(o.getMass(), 15000);
    o.crashFrame = 4;
    // Any crash frame from 0 up means a crash is running, and the mass drops to a twentieth: 15000
    // / 20 = 750.
    EXPECT_EQ(o.getMass(), 750);
    EXPECT_EQ(p.collideWith(o, 3), 0x7FFFFFFF);
    EXPECT_EQ(p.notifyContact(), &p);
    EXPECT_EQ(p.getFixedValue(), 1024);
    // On the ground below 70, and not while respawning.
    EXPECT_TRUE(p.isRacingOnGround());
    p.position.y = p.groundHeight + 69;
    EXPECT_TRUE(p.isRacingOnGround());
    p.position.y = p.groundHeight + 70;
    EXPECT_FALSE(p.isRacingOnGround());
    // Back on the ground before the timers are tried, so each refusal below has a single cause.
    p.position.y = p.groundHeight;
    p.respawnTimer = 45;
    EXPECT_FALSE(p.isRacingOnGround());
    p.respawnTimer = 0;
    p.jumpTimer = 1;
    EXPECT_FALSE(p.isRacingOnGround());
    // 1024 - 1024 brings the yaw to 0, and the axis read afterwards must already follow it.
    p.addAngles({0, -1024, 0});
    EXPECT_EQ(p.getYaw(), 0);
    EXPECT_EQ(p.getForwardAxis(), (SimVec3{0, 0, -4096})) << "yaw 0 faces -z";
    EXPECT_EQ(p.getAngles(), (SimVec3{0, 0, 0}));
}

TEST_F(CarTest, MotionBoxAndPushes) {
    sim::Car& p = create(player());
    sim::setVelocity(p, {30, 0, 40});
    EXPECT_EQ(p.speed, 50);
    // The velocity is also written into the positions: 0 - 30 and 500 - 40. Without that, the next
    // updateVelocity would work out a different velocity from the old step.
    EXPECT_EQ(p.previousPosition, (SimVec3{-30, 40, 460}));
    p.position = {60, 40, 530};
    p.previousPosition = {0, 40, 500};
    sim::updateVelocity(p);
    EXPECT_EQ(p.velocity, (SimVec3{60, 0, 30}));
    // The change in velocity times 15: (60 - 30) x 15 = 450 and (30 - 40) x 15 = -150. The
    // smoothed value takes an eighth of it, cut toward zero, giving 56 and -18.
    EXPECT_EQ(p.acceleration, (SimVec3{450, 0, -150}));
    EXPECT_EQ(p.smoothedAcceleration, (SimVec3{56, 0, -18}));
    // The update moves the previous position up, so the next one measures only the new step.
    EXPECT_EQ(p.previousPosition, p.position);

    // Box: centred (front - rear) / 2 along the forward axis, lengths less 8.
    p.hull->frontLength = 260;
    p.hull->rearLength = 140;
    sim::ensureCollisionBox(p);
    EXPECT_EQ(p.collisionBoxValid, 1);
    EXPECT_EQ(p.collisionBox.centre, (SimVec3{60, 40, 530 + (4095 * 120 >> 13)}));
    EXPECT_EQ(p.collisionBox.halfA, 192);
    EXPECT_EQ(p.collisionBox.halfB, 80);

    // The part of v along n, until a component reaches 1000.
    sim::addWallPush(p, {300, 0, 500}, {0, 0, 4096});
    EXPECT_EQ(p.wallPush, (SimVec3{0, 0, 500}));
    // The limit is tested before the push is added, so 500 + 600 may end above 1000. The next push
    // finds 1100 and adds nothing.
    sim::addWallPush(p, {0, 0, 600}, {0, 0, 4096});
    EXPECT_EQ(p.wallPush, (SimVec3{0, 0, 1100}));
    sim::addWallPush(p, {0, 0, 600}, {0, 0, 4096});
    EXPECT_EQ(p.wallPush.z, 1100);
    // Against the normal the part is -100, and along a normal of -x that is +100 again: the sign
    // of the normal does not matter.
    sim::addObjectPush(p, {100, 0, 0}, {-4096, 0, 0});
    EXPECT_EQ(p.objectPush, (SimVec3{100, 0, 0}));

    p.corners = {SimVec3{0, 48, 0}, {0, 10, 0}, {0, 8, 0}, {0, 20, 0}};
    int32_t a = 0, b = 0;
    p.cornerSlopes(a, b);
    // From the corner heights, 10 + 8 - 48 - 20 = -50, and below it 48 + 10 - 8 - 20 = 30.
    EXPECT_EQ(a, -50);
    EXPECT_EQ(b, 30);
}

// Entries that would divide by zero, overrun the gear records or hold no
// hull; none of them touches the car.
TEST_F(CarTest, BadEntriesAreRefusedAndLeaveTheCarAlone) {
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t result;
    };
    std::vector<Case> cases;
    // Every case starts from a fresh good record and changes one thing, so the result code can
    // come only from that change.
    const auto add = [&](const char* what, int32_t result, auto change) {
        CarRecord r = workedCar();
        change(r);
        cases.push_back({what, packbuild::writeCarEntry(r), result});
    };
    add("one gear", sim::kCarBadGears, [](CarRecord& r) { r.gears.resize(1); });
    add("nine gears", sim::kCarBadGears, [](CarRecord& r) { r.gears.resize(9, r.gears[2]); });
    add("a forward gear of length 0", sim::kCarBadDivisor, [](CarRecord& r) { r.gears[2].length = 0; });
    // On the scale that turns 180 km/h into 213, 120 km/h becomes 142, the same number as the
    // car's lowSpeed.
    add("a first gear topping out at 120 km/h", sim::kCarBadDivisor,
        [](CarRecord& r) { r.gears[1].topSpeedKmh = 120; });
    add("no slide limit", sim::kCarBadDivisor, [](CarRecord& r) { r.slideValues[2] = 0; });
    add("no hull", sim::kCarEmptyHull, [](CarRecord& r) { r.hull.clear(); });
    Bytes negative = packbuild::writeCarEntry(workedCar());
    // The gear count is the entry's first byte and is signed, so 0xFE reads as -2.
    negative[0] = 0xFE;
    cases.push_back({"a gear count of -2", negative, sim::kCarBadGears});
    const Bytes whole = packbuild::writeCarEntry(workedCar());
    // The cuts leave nothing, stop inside the second gear record (1 + 10 bytes come before it),
    // drop the vertex count with all three vertices (2 + 18 bytes), and split the last coordinate.
    for (const size_t cut : {size_t{0}, size_t{15}, whole.size() - 20, whole.size() - 1}) {
        cases.push_back(
            {"cut short", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)), sim::kCarShortEntry});
    }
    Bytes huge = whole;
    // Three vertices of 6 bytes end the entry, so this is the high byte of the count before them.
    // In 16 signed bits the new count is negative.
    huge[whole.size() - 6 * 3 - 1] = 0x80;  // 32768 + 3 vertices
    cases.push_back({"more vertices than the count holds", huge, sim::kCarEmptyHull});
    for (const Case& c : cases) {
        writeCars({c.bytes});
        int32_t result = 0;
        sim::Car& car = create(player(), &result);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(car.hull, nullptr) << c.what;
        // A created car starts in gear 1, so 0 shows that filling never began.
        EXPECT_EQ(car.gear, 0) << c.what;
        EXPECT_EQ(car.driverName, nullptr) << c.what;
    }
    // Good entries sit at a later position only: model 1 does not exist.
    writeCars({packbuild::writeCarEntry(workedCar())});
    int32_t result = 0;
    sim::CarSpawnInfo missing = player();
    missing.modelId = 1;
    create(missing, &result);
    EXPECT_EQ(result, sim::kCarNoEntry);
    missing.modelId = -1;
    create(missing, &result);
    EXPECT_EQ(result, sim::kCarNoEntry);
    // A start segment the route does not have.
    create(player(sim_testing::kBranchLast + 1), &result);
    EXPECT_EQ(result, sim::kCarNoTrack);
    sim::Car loose(sim::RaceView{});
    sim::CarSpawnInfo spawn = player();
    EXPECT_EQ(sim::initCarFromModel(loose, spawn, sim::RaceView{}), sim::kCarNoTrack) << "no route at all";
    // Kept for last, because without the file no later creation could succeed.
    std::remove(folder.file("Cars.bar").c_str());
    create(player(), &result);
    EXPECT_EQ(result, sim::kCarPackMissing);
}

// The layout of one entry laid out by hand: two gears, one hull vertex.
TEST_F(CarTest, TheWriterLaysOutAnEntryAsTheFileDoes) {
    // Values of two bytes are stored low byte first: 0x58, 0x1B is 7000, and 0x7C, 0xFC is -900 in
    // signed form.
    const Bytes hand = {
        2,                                                     // gears
        0,    0,  100,  0,    0xE8, 3,    0xB8, 0x0B, 120, 0,  // 0 km/h, 100, 1000, 3000 rpm, 120
        180,  0,  150,  0,    0xE8, 3,    0x58, 0x1B, 60,  0,  // 180 km/h, 150, 1000, 7000 rpm, 60
        0,    0,  0,    0,    0,    0,                         // not read
        50,   25,                                              // brake power, slide brake
        0,    0,  0,    0,    100,  0,    0x2C, 1,             // slide values: 100, 300
        75,   0,  0,    0,                                     // steering
        1,    0,  2,    0,    0x90, 1,    0x58, 2,             // lean 1, 2, 400, 600
        0x2C, 1,  0x7C, 0xFC, 150,  0,    40,   0,    0,   0, 10, 0, 0, 0, 0, 0, 0xFF, 0xFF,  // view 300, -900, ..., -1
        0,    1,  0,    0,                                                                    // jump 256
        3,    0,                                                                              // shift
        1,    0,  10,   0,    0xFD, 0xFF, 40,   0,                                            // one vertex (10, -3, 40)
    };
    CarRecord r = workedCar();
    // Cuts the worked car down to what the bytes hold: its first and last gear, a bottom of 1000
    // rpm and one vertex.
    r.gears = {r.gears[0], r.gears[2]};
    r.gears[1].rpmBottom = 1000;
    r.hull.resize(1);
    EXPECT_EQ(packbuild::writeCarEntry(r), hand);
    sim::CarData data;
    // The reader gets the hand-made bytes, not the writer's output, so an error shared by both
    // sides cannot hide. Its values are still raw: km/h as stored and the hull not yet doubled.
    ASSERT_EQ(sim::parseCarEntry(hand.data(), hand.size(), data), sim::kCarOk);
    EXPECT_EQ(data.gearCount, 2);
    EXPECT_EQ(data.gears[1].topSpeedKmh, 180);
    EXPECT_EQ(data.gears[1].rpmTop, 7000);
    EXPECT_EQ(data.slideValues[3], 300);
    EXPECT_EQ(data.leanValues[3], 600);
    EXPECT_EQ(data.viewValues[1], -900);
    EXPECT_EQ(data.viewValues[8], -1);
    EXPECT_EQ(data.jumpValues[0], 256);
    EXPECT_EQ(data.hull[0], (SimVec3{10, -3, 40}));
}

TEST(CarModelTableTest, CarKRacesAsEntryKWithObjectKPlusOne) {
    const auto& table = sim::carModelTable();
    for (int32_t k = 0; k < sim::kCarModelCount; ++k) {
        // Table places count from 0, like the pack's entries, while both numbers in a row count
        // from 1.
        EXPECT_EQ(table[static_cast<size_t>(k)].modelNumber, k + 1);
        EXPECT_EQ(table[static_cast<size_t>(k)].objectId, k + 1);
    }
}

}  // namespace
