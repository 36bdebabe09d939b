// The race script's trigger zones (their flags, switching them off, firing
// on every tick, circles and boxes), the checkpoint splits with the
// 3001 ms rule, and the mission objectives of types 1 to 14 as one table.

#include "race/race_objectives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/race_load.h"
#include "menus/career.h"
#include "race/race_script.h"
#include "race/race_tick.h"
#include "race/session_fixture.h"
#include "sim/car.h"

namespace {

// Copies the bit pattern and does not convert the value: 300.0f gives 0x43960000, where a cast
// would give 300. Going through memcpy keeps the reinterpretation well defined.
uint32_t bitsOf(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// A zone around the track point (x, z), as a script's record places it.
sim::WpRecord zoneAt(int32_t x, int32_t z, int16_t shape, float ex, float ez, int32_t flags, int16_t sc = 0) {
    sim::WpRecord r;
    r.kind = sim::kWpTriggerZone;
    // The record stores x negated, then z, both scaled by 32768: the point (1000, 2000) becomes
    // (-32768000, 65536000, 0). Coordinates must stay below 65536 in size, or the product
    // overflows 32 bits.
    r.position = {-x * 32768, z * 32768, 0};
    r.shape = shape;
    // The extents are floats kept as bits in integer fields, so a plain assignment would store a
    // wrong size.
    r.extentX = bitsOf(ex);
    r.extentZ = bitsOf(ez);
    r.flags = flags;
    // The index of the command list that the zone runs. The default 0 fits the single list that
    // the fixture provides.
    r.scriptIndex = sc;
    return r;
}

class RaceObjectivesTest : public race_testing::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ASSERT_EQ(loadRace({.opponents = 3, .laps = 2}), core::kRaceLoadOk);
        // Keeps the script's own records, because useZones points the session at memory owned by
        // the test.
        saved = race().raceScript;
        // Command list 0 chooses sky 4242: a zone that fires shows in the sky.
        command.opcode = 205;
        command.argCount = 1;
        // The command holds a pointer to skyArg, not a copy, so the value has to live as long as
        // the fixture.
        command.args = &skyArg;
        list.commandCount = 1;
        list.commands = &command;
    }
    void TearDown() override {
        // Just the record part of the script is put back; the cast keeps the rest of raceScript
        // out of the assignment. It has to come before the base class's TearDown, so that the
        // session is not torn down while it points at the test's vector.
        static_cast<sim::ScriptRecords&>(race().raceScript) = saved;
        SessionFixture::TearDown();
    }
    void useZones(std::vector<sim::WpRecord> records) {
        // The records are moved into a member so that their storage outlives the call. The move
        // may change the address, so pointer and count are set again each time.
        zones = std::move(records);
        race().raceScript.wpRecords = zones.data();
        race().raceScript.wpCount = static_cast<int32_t>(zones.size());
        race().raceScript.scRecords = &list;
        // There is one command list, so the zones used here must carry script index 0.
        race().raceScript.scCount = 1;
    }
    bool fires() {
        // Clearing the sky first lets the same zone be tested again and again; a 4242 left from an
        // earlier call would otherwise count as firing. This detects command 205 alone, so other
        // commands have to be tested through their effects.
        race().skyModelId = 0;
        race::checkTriggerZones(race());
        return race().skyModelId == skyArg;
    }
    sim::Car& player() { return car(0); }

    sim::ScriptRecords saved;
    std::vector<sim::WpRecord> zones;
    int16_t skyArg = 4242;
    sim::ScCommand command;
    sim::ScRecord list;
};

TEST_F(RaceObjectivesTest, ZonesFireInsideOrOutsideByTheirFlagsOnEveryTickUntilSwitchedOff) {
    player().position = {1000, 0, 2000};
    // A zone with neither flag does not fire on either side. With both flags and the car outside,
    // nothing fires either, and the disabled flag wins over the inside flag.
    const struct {
        int32_t flags;
        bool inside;
        bool fires;
    } cases[] = {
        {race::kZoneFiresInside, true, true},     {race::kZoneFiresInside, false, false},
        {race::kZoneFiresOutside, false, true},   {race::kZoneFiresOutside, true, false},
        {0, true, false},                         {0, false, false},
        {race::kZoneFiresInside | race::kZoneFiresOutside, false, false},
        {race::kZoneFiresInside | race::kZoneDisabled, true, false},
    };
    for (const auto& c : cases) {
        // The player stands at x 1000. A zone centred there has it at distance 0, and one centred
        // at 5000 has it 4000 away, far beyond the radius of 300.
        useZones({zoneAt(c.inside ? 1000 : 5000, 2000, sim::kWpCircle, 300.0f, 0.0f, c.flags)});
        EXPECT_EQ(fires(), c.fires) << "flags " << c.flags << (c.inside ? " inside" : " outside");
    }
    // A zone whose commands leave it on fires on every tick the car is in it.
    useZones({zoneAt(1000, 2000, sim::kWpCircle, 300.0f, 0.0f, race::kZoneFiresInside)});
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_TRUE(fires()) << "tick " << tick;
    }
    // Command 300 switches it off (and on again).
    int16_t args[2] = {0, 1};
    // The list points at this command, so assigning it changes what the zone runs without another
    // useZones.
    command = {300, 2, args};
    // The zone is still on for this call, and it is its own firing that switches it off.
    race::checkTriggerZones(race());
    EXPECT_NE(zones[0].flags & race::kZoneDisabled, 0);
    // The sky command returns, so that a zone which still fired would show; that it does not
    // proves that the flag is respected.
    command = {205, 1, &skyArg};
    EXPECT_FALSE(fires());
}

TEST_F(RaceObjectivesTest, CirclesAndBoxesHoldTheirInsidesStrictly) {
    // The circle compares squares: 60 and 79 give 9841, below 100 squared, and are inside; 60 and
    // 80 give exactly 10000 and are outside.
    const struct {
        int16_t shape;
        // A box's extents lose their fraction before the comparison: 100.9 counts as 100, so 99 is
        // inside and 100 is not, and 20.5 counts as 20, so 19 is inside and 20 is not.
        float ex;
        float ez;
        int32_t dx;
        int32_t dz;
        // A shape that is neither circle nor box holds nothing, not even its own centre. An extent
        // of 1.0e30, far beyond the 32-bit range, still works as a very large box.
        bool inside;
    } cases[] = {
        {sim::kWpCircle, 100.0f, 0.0f, 60, 79, true},   {sim::kWpCircle, 100.0f, 0.0f, 60, 80, false},
        {sim::kWpBox, 100.9f, 20.5f, 99, 19, true},     {sim::kWpBox, 100.9f, 20.5f, 100, 0, false},
        {sim::kWpBox, 100.9f, 20.5f, 0, 20, false},     {7, 1000.0f, 1000.0f, 0, 0, false},
        {sim::kWpBox, 1.0e30f, 1.0e30f, 5000, 5000, true},
    };
    for (const auto& c : cases) {
        const sim::WpRecord r = zoneAt(300, -200, c.shape, c.ex, c.ez, 0);
        // The point is passed with x negated, the sign that the records use. For dx 60 the zone
        // lies at -300 and the point at -360, so they are 60 apart.
        EXPECT_EQ(race::isPointInZone(race(), -(300 + c.dx), -200 + c.dz, r), c.inside)
            << "shape " << c.shape << " at " << c.dx << "," << c.dz;
    }
}

TEST_F(RaceObjectivesTest, ASplitBelow3001MsReplacesOnlyAnEmptyBest) {
    race::Checkpoints& cp = race().checkpoints;
    cp.count = 2;
    // Checkpoint 0 is on segment 0 and checkpoint 1 on segment 20, where the player is put below.
    cp.segment = {0, 20};
    player().lapQuarter = 0;
    // Fifteen ticks make a second. An empty best takes 1000 ms. Against 5000, a split of 2000 is
    // below 3001 and is refused, while 4000 replaces it. The 3066 ms of 46 ticks is just long
    // enough to beat 3500, and 6000 is slower than 2000.
    const struct {
        int32_t best;
        int32_t lapTicks;
        int32_t bestAfter;
    } cases[] = {{0, 15, 1000}, {5000, 30, 5000}, {5000, 60, 4000}, {3500, 46, 3066}, {2000, 90, 2000}};
    for (const auto& c : cases) {
        // Display and best are set again for each case, so that no case depends on the one before.
        cp.display = 0;
        cp.best[1] = c.best;
        player().currentSegment = 20;
        player().lapTime = c.lapTicks;
        race::updateCheckpointTiming(race());  // ahead: the best is shown
        EXPECT_EQ(cp.next, 1);
        // The split, the display and the best are tested after this second call; after the first,
        // just the choice of checkpoint 1 is.
        race::updateCheckpointTiming(race());
        EXPECT_EQ(cp.display, 65);
        EXPECT_EQ(cp.split[1], race::raceMilliseconds(c.lapTicks));
        EXPECT_EQ(cp.best[1], c.bestAfter) << "best " << c.best << ", split " << cp.split[1];
    }
    // The car still stands on the checkpoint's segment, so the unarmed lap alone keeps the split
    // from showing.
    player().lapQuarter = -1;
    cp.display = 0;
    race::updateCheckpointTiming(race());
    EXPECT_EQ(cp.display, 0) << "nothing before the lap is armed";
}

struct ObjectiveCase {
    const char* name;
    int32_t type;
    int16_t paramA;
    int16_t paramB;
    // Runs after the common starting values are set, so a case states just what differs from them.
    std::function<void(race::RaceSession&, sim::Car&)> setUp;
    // Over does not mean won: PropsTooMany is met but not completed.
    bool met;        // isMissionObjectiveMet afterwards
    bool completed;  // the event completed
    // In this table a completed mission is always booked too. A missed one may be booked, as in
    // SpeedOutOfRange, or left unbooked, as in PodiumTooSlow.
    bool finished;   // the career's race booked (completed or failed)
};

class MissionObjectiveTest : public RaceObjectivesTest, public ::testing::WithParamInterface<ObjectiveCase> {};

TEST_P(MissionObjectiveTest, TheObjectiveCompletesFailsOrWaitsAndTellsWhetherTheMissionIsOver) {
    const ObjectiveCase& c = GetParam();
    app().career.reset(new menus::Career(app()));
    menus::Career& career = *app().career;
    career.eventCount = 5;
    // The last of five events is chosen, so code that looked at event 0 would find no objective
    // there and fail.
    career.selectedEvent = 4;
    menus::CareerEvent& e = career.events[4];
    e.objectiveType = static_cast<uint8_t>(c.type);
    e.objectiveParamA = c.paramA;
    e.objectiveParamB = c.paramB;
    // With one opponent, nothing would be tested while the player is behind, and the player starts
    // second here.
    e.opponents = 3;
    app().raceSetup.raceMode = race::kCareerMission;
    sim::Car& p = player();
    // The neutral start: no lap driven, second place, no wall touched.
    p.lapsCompleted = 0;
    p.racePosition = 2;
    p.wallSide = 0;
    c.setUp(race(), p);
    // The check comes before the question, because a booked race also ends the mission: in
    // WallTouchFails no lap is complete, yet the mission is over.
    race::checkMissionObjectives(race());
    EXPECT_EQ(race::isMissionObjectiveMet(race()), c.met);
    EXPECT_EQ((e.flags & menus::kEventCompleted) != 0, c.completed);
    EXPECT_EQ(career.raceFinished != 0, c.finished);
}

// Takes the lap count from the setup, so it fits a race of any length. It stands at namespace
// scope, where the cases' lambdas can call it without a capture.
const auto lapsDone = [](race::RaceSession& s, sim::Car& p) { p.lapsCompleted = s.app->raceSetup.raceLaps; };
const auto nothing = [](race::RaceSession&, sim::Car&) {};

// Race time is cut to whole seconds at 15 ticks each: 914 ticks count as 60 and meet a limit of
// 60, while 900 ticks are also 60 and miss a limit of 59. Limits are inclusive where 3 props pass
// for at most 3, and 3999 misses a drift total of 4000. The car's modelSpeed is not compared
// directly: 160 passes for a range of 100 to 150.
INSTANTIATE_TEST_SUITE_P(
    Types, MissionObjectiveTest,
    ::testing::Values(
        ObjectiveCase{"PropsAtMost", 1, 0, 3,
                      [](race::RaceSession& s, sim::Car& p) { lapsDone(s, p), s.view.propHitCount = 3; }, true, true,
                      true},
        ObjectiveCase{"PropsTooMany", 1, 0, 3,
                      [](race::RaceSession& s, sim::Car& p) { lapsDone(s, p), s.view.propHitCount = 4; }, true, false,
                      false},
        ObjectiveCase{"RunningMission", 2, 0, 0, lapsDone, false, false, false},
        ObjectiveCase{"SpeedOnTheLine", 3, 100, 150,
                      [](race::RaceSession& s, sim::Car& p) { lapsDone(s, p), p.modelSpeed = 160; }, true, true, true},
        ObjectiveCase{"SpeedOutOfRange", 3, 100, 150,
                      [](race::RaceSession& s, sim::Car& p) { lapsDone(s, p), p.modelSpeed = 300; }, true, false,
                      true},
        ObjectiveCase{"WallTouchFails", 4, 0, 0, [](race::RaceSession&, sim::Car& p) { p.wallSide = 1; }, true, false,
                      true},
        ObjectiveCase{"FirstPlace", 5, 0, 0,
                      [](race::RaceSession& s, sim::Car& p) { lapsDone(s, p), p.racePosition = 1; }, true, true, true},
        ObjectiveCase{"FirstPlaceMissed", 5, 0, 0, lapsDone, true, false, false},
        ObjectiveCase{"Podium", 6, 0, 0, [](race::RaceSession& s, sim::Car& p) { lapsDone(s, p), p.racePosition = 3; },
                      true, true, true},
        ObjectiveCase{"PodiumInTime", 7, 0, 60,
                      [](race::RaceSession& s, sim::Car& p) { lapsDone(s, p), p.raceTime = 15 * 60 + 14; }, true, true,
                      true},
        ObjectiveCase{"PodiumTooSlow", 7, 0, 59,
                      [](race::RaceSession& s, sim::Car& p) { lapsDone(s, p), p.raceTime = 15 * 60; }, true, false,
                      false},
        ObjectiveCase{"TopSpeed", 8, 168, 0,
                      [](race::RaceSession& s, sim::Car& p) { lapsDone(s, p), s.statistics.topSpeed = 200; }, true,
                      true, true},
        ObjectiveCase{"PlacesGained", 9, 2, 0,
                      [](race::RaceSession& s, sim::Car& p) { lapsDone(s, p), s.statistics.placesGained = 2; }, true,
                      true, true},
        ObjectiveCase{"DriftTotal", 10, 4000, 0,
                      [](race::RaceSession& s, sim::Car& p) { lapsDone(s, p), s.statistics.driftTotal = 3999; }, true,
                      false, false},
        ObjectiveCase{"EveryBranch", 11, 0, 0,
                      [](race::RaceSession& s, sim::Car& p) {
                          lapsDone(s, p);
                          s.statistics.branchMarkerCount = 2;
                          // A marker of -1 is already taken, which leaves 17. The car stands on
                          // segment 17, so the same check takes the last marker and completes the
                          // objective.
                          s.statistics.branchMarkers = {-1, 17};
                          p.currentSegment = 17;
                      },
                      true, true, true},
        ObjectiveCase{"BranchMissed", 11, 0, 0,
                      [](race::RaceSession& s, sim::Car& p) {
                          lapsDone(s, p);
                          s.statistics.branchMarkerCount = 1;
                          s.statistics.branchMarkers = {17};
                          // One segment short of marker 17, so the branch stays open when the laps
                          // are done.
                          p.currentSegment = 16;
                      },
                      true, false, false},
        ObjectiveCase{"WallTooLong", 12, 0, 0,
                      [](race::RaceSession& s, sim::Car& p) { p.wallSide = -1, s.statistics.objectiveTicks = 74; },
                      true, false, true},
        ObjectiveCase{"WallLeftInTime", 12, 0, 0,
                      [](race::RaceSession& s, sim::Car&) { s.statistics.objectiveTicks = 74; }, false, false, false},
        ObjectiveCase{"ThirdHitFails", 13, 0, 3,
                      [](race::RaceSession& s, sim::Car& p) { p.racePosition = 1, s.view.carHitCount = 5; }, true,
                      false, true},
        ObjectiveCase{"HitsInFront", 13, 0, 3,
                      [](race::RaceSession& s, sim::Car& p) {
                          // Two hits stay under the limit of 3, and the player is first with the
                          // laps driven. ThirdHitFails, by contrast, is booked before the laps are
                          // done.
                          lapsDone(s, p), p.racePosition = 1, s.view.carHitCount = 2;
                      },
                      true, true, true},
        ObjectiveCase{"PropsAtLeast", 14, 4, 0,
                      [](race::RaceSession& s, sim::Car& p) { lapsDone(s, p), s.view.propHitCount = 4; }, true, true,
                      true},
        ObjectiveCase{"NoObjective", 0, 0, 0, lapsDone, false, false, false}),
    [](const ::testing::TestParamInfo<ObjectiveCase>& info) { return std::string(info.param.name); });

TEST_F(RaceObjectivesTest, AZoneObjectiveIsOverInItsZoneAndAOneOpponentMissionTestsNothingBehind) {
    app().career.reset(new menus::Career(app()));
    menus::Career& career = *app().career;
    career.eventCount = 1;
    menus::CareerEvent& e = career.events[0];
    e.objectiveType = 4;
    // Names record 1 of the zones below, which has the player at its centre. Record 0 lies far
    // away, so a wrong index would fail the test.
    e.command406Value = 1;
    app().raceSetup.raceMode = race::kCareerMission;
    player().position = {700, 0, 900};
    player().wallSide = 0;
    useZones({zoneAt(0, 0, sim::kWpCircle, 10.0f, 0.0f, 0), zoneAt(700, 900, sim::kWpCircle, 50.0f, 0.0f, 0)});
    // Asked before the check, while nothing is booked and no laps have been set as driven, so the
    // zone alone ends the mission.
    EXPECT_TRUE(race::isMissionObjectiveMet(race()));
    race::checkMissionObjectives(race());
    EXPECT_NE(e.flags & menus::kEventCompleted, 0u);

    // The completed flag and the booking are both undone; a booking left standing would end the
    // mission whatever the zone says.
    e.flags = 0;
    career.raceFinished = 0;
    e.command406Value = 9;  // names no record: only the race's booking ends it
    EXPECT_FALSE(race::isMissionObjectiveMet(race()));
    e.opponents = 1;
    player().racePosition = 2;
    // A wall touch fails an objective of type 4 when there are three opponents, so the missing
    // booking below comes from the one-opponent rule.
    player().wallSide = 1;
    race::checkMissionObjectives(race());
    EXPECT_EQ(career.raceFinished, 0) << "a one-opponent mission tests nothing while the player is behind";
}

}  // namespace
