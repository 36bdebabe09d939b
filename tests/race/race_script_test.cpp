// The race script as the race reads it: the start record and the grid, the
// start commands (the weather's rolls of 1 and 100 among them), the
// weather command on the race's field, the checkpoints and the branch
// markers.

#include "race/race_script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/random.h"
#include "core/game_app.h"
#include "packbuild/demo_race_scripts.h"
#include "packbuild/track_generator.h"
#include "race/particle_field.h"
#include "race/scene_axes.h"
#include "race/session_fixture.h"
#include "sim/track_path.h"

namespace {

using packbuild::ScriptBlockImage;
using packbuild::ScriptCommand;
using race_testing::SessionFixture;

constexpr int16_t kZoneRecord = 12;  // the demo script's circle zone
constexpr int16_t kWeatherRecord = 13;

// Gives each test a fresh session tied to the fixture's app. A test may load scripts into it more
// than once; each load reads the records from the file again.
class RaceScriptTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        session = std::make_unique<race::RaceSession>();
        race::initRaceSession(*session, app());
    }

    // Track 1's demo script with these start commands, loaded.
    int32_t loadWithStartCommands(const std::vector<ScriptCommand>& commands) {
        // Starts from the whole demo script, so the start record, the grid and the zones stay
        // valid and only command list 0 differs. That list runs inside loadRaceScript, so its
        // effects can be checked as soon as the call returns.
        ScriptBlockImage script = packbuild::demoRaceScript(1);
        script.wp[kZoneRecord].flags = 4 | 16;  // fires inside, and a bit no command touches
        script.sc[0].commands = commands;
        race_testing::writeScriptOfTrack1(folder, script);
        return race::loadRaceScript(*session, 1);
    }
    // Reads the session's loaded record, not the script image, and so sees what the commands
    // changed. The index isn't checked.
    int32_t flagsOf(int32_t record) const { return session->raceScript.wpRecords[record].flags; }

    std::unique_ptr<race::RaceSession> session;
};

// What one list of start commands must leave behind. The flags begin at 4 | 16, which is 20, and
// bit 1 switches the zone off.
struct StartCase {
    const char* name;
    std::vector<ScriptCommand> commands;
    int32_t draws;      // of the race stream
    int32_t zoneFlags;  // of the circle zone afterwards
    int32_t skyModel;
};

class StartCommandTest : public RaceScriptTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartCommandTest, RunsBeforeTheSceneWithItsDrawsAndTargets) {
    base::raceRandom().seed = 321;
    // A copy taken before the load, so the load doesn't move it. Advancing it by the expected
    // number of draws and comparing the seeds shows a missing draw as well as an extra one.
    base::RandomStream expected = base::raceRandom();
    ASSERT_EQ(loadWithStartCommands(GetParam().commands), race::kRaceScriptOk);
    for (int32_t d = 0; d < GetParam().draws; ++d) {
        expected.next();
    }
    EXPECT_EQ(base::raceRandom().seed, expected.seed);
    EXPECT_EQ(flagsOf(kZoneRecord), GetParam().zoneFlags);
    EXPECT_EQ(session->skyModelId, GetParam().skyModel);
}

// A roll lies between 1 and 99 and fires when it is below the percentage: 1 never fires, 100
// always does. Firing costs a second draw. Switching a zone off sets bit 1 alone, so 20 becomes 21
// even for the argument 7, and 0 clears it again. Commands with too few arguments, targets outside
// the records and the unknown number 77 change nothing and draw nothing.
const StartCase kStartCases[] = {
    {"WeatherRolledOneNeverFires", {{200, {kZoneRecord, 0, 1, 1, 2, 1}}}, 1, 4 | 16, 999},
    // Before the scene there is no weather to change; the roll still fires
    // the rest of the command.
    {"WeatherRolledAHundredAlwaysFires", {{200, {kZoneRecord, 0, 100, 1, 2, 1}}}, 2, 4 | 16 | 1, 999},
    {"SkyModel", {{205, {4413}}}, 0, 4 | 16, 4413},
    {"ZoneOffAndOnKeepsItsOtherBits", {{300, {kZoneRecord, 1}}, {300, {kZoneRecord, 0}}}, 0, 4 | 16, 999},
    {"ZoneOff", {{300, {kZoneRecord, 7}}}, 0, 4 | 16 | 1, 999},
    {"CommandsShortOfArgumentsOrTargetsDoNothing",
     {{200, {kZoneRecord, 0, 100}},
      {205, {}},
      {300, {kZoneRecord}},
      {300, {400, 1}},
      {300, {-1, 1}},
      {100, {0, 1}},
      {77, {1, 2, 3}}},
     0,
     4 | 16,
     999},
};

INSTANTIATE_TEST_SUITE_P(Commands, StartCommandTest, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(RaceScriptTest, TheStartRecordAndTheGridSlotsAreCheckedAgainstTheScript) {
    // Records 1 to 8 stand for grid slots 0 to 7, but the slot comes from the first value of
    // listA, not from the record's place.
    ScriptBlockImage script = packbuild::demoRaceScript(1);
    script.wp[3].listA = {};    // slot 2's record names no slot
    script.wp[4].listA = {-1};  // slot 3's a negative one
    script.wp[8].listA = {0};   // slot 7's names slot 0: the later record keeps it
    race_testing::writeScriptOfTrack1(folder, script);
    ASSERT_EQ(race::loadRaceScript(*session, 1), race::kRaceScriptOk);
    EXPECT_EQ(session->startRecord, &session->raceScript.wpRecords[0]);
    // Counts filled slots, not records. Six records name a valid slot, but records 1 and 8 both
    // name slot 0, which leaves five.
    EXPECT_EQ(session->startGridCount, 5) << "slots 0, 1, 4, 5 and 6";
    EXPECT_EQ(session->startGrid[0], &session->raceScript.wpRecords[8]);
    EXPECT_EQ(session->startGrid[2], nullptr);
    EXPECT_EQ(session->startGrid[7], nullptr);

    // The session still holds the start record of the first load. The failed load must clear that
    // pointer, since the records are read anew.
    script.wp[0].scriptIndex = -1;  // no usable start record
    race_testing::writeScriptOfTrack1(folder, script);
    EXPECT_EQ(race::loadRaceScript(*session, 1), race::kRaceScriptNoStart);
    EXPECT_EQ(session->startRecord, nullptr);
}

TEST_F(RaceScriptTest, TheIconCommandsTimeAnIconAndHideIt) {
    ASSERT_EQ(loadWithStartCommands({{100, {0, -1, 30}}}), race::kRaceScriptOk);
    EXPECT_TRUE(session->timedIcon.shown);
    EXPECT_FALSE(session->timedIcon.iconVisible) << "icon -1 times without an icon";
    EXPECT_EQ(session->timedIcon.timer, 30);
    // Command 101 after 100 in the same list shows that the commands run in order. It also leaves
    // the icon hidden for the next load, where an unknown frame must not bring it back.
    ASSERT_EQ(loadWithStartCommands({{100, {0, -1, 30}}, {101, {}}}), race::kRaceScriptOk);
    EXPECT_FALSE(session->timedIcon.shown);
    ASSERT_EQ(loadWithStartCommands({{100, {0, 500, 30}}}), race::kRaceScriptOk);
    EXPECT_FALSE(session->timedIcon.shown) << "no such frame";
}

// The weather command once the race has its field.
class WeatherTest : public RaceScriptTest {
protected:
    // The script is loaded before the field exists, as in the race, and with no start commands, so
    // that nothing has rolled or changed the weather yet.
    void SetUp() override {
        RaceScriptTest::SetUp();
        ASSERT_EQ(loadWithStartCommands({}), race::kRaceScriptOk);
        session->particleField.reset(race::createParticleField(session.get()));
        ASSERT_NE(session->particleField, nullptr);
    }
    // The demo script's weather record: kind 2, 60 percent, 10 to 30 s.
    void runWeather() { race::runTriggerCommands(*session, 2); }
};

TEST_F(WeatherTest, AFiredChangeSetsTheKindWithItsPaceAndAskedForDisablesAZone) {
    // A seed whose first draw rolls below 60.
    uint32_t seed = 1;
    for (;; ++seed) {
        // Tries each seed on a stream of its own, with the same formula as the command's roll, and
        // leaves the race's stream alone. Searching keeps the test from depending on one
        // particular seed.
        base::RandomStream probe{seed};
        if (static_cast<int32_t>(probe.next() % 99) + 1 < 60) {
            break;
        }
    }
    base::raceRandom().seed = seed;
    runWeather();
    EXPECT_EQ(session->particleField->kind, 2);
    EXPECT_EQ(session->particleField->spawnInterval, 10);
    EXPECT_EQ(session->particleField->speed, 20);
    EXPECT_NE(flagsOf(kWeatherRecord) & 1, 0) << "its own zone, by the second command";

    // A busy field is left alone, without the second draw.
    session->particleField->kind = 1;
    // The same seed makes the roll succeed again, so a kind that stays at 1 is due to the busy
    // field and not to a failed roll. One draw is the roll itself; the second would belong to a
    // change that goes ahead.
    session->particleField->busy = true;
    base::raceRandom().seed = seed;
    runWeather();
    base::RandomStream oneDraw{seed};
    oneDraw.next();
    EXPECT_EQ(base::raceRandom().seed, oneDraw.seed);
    EXPECT_EQ(session->particleField->kind, 1);
}

TEST_F(WeatherTest, OnlyTheHostRollsAndTellsTheOthers) {
    auto* link = new race_testing::RecordingLink();
    // The app takes ownership of the link. The plain pointer is kept for reading what was sent and
    // is valid only as long as the app holds the link.
    app().link.reset(link);
    app().raceSetup.twoPlayerRace = true;
    app().linkRace.localPlayer = 1;  // a joining player
    base::raceRandom().seed = 5;
    // The joining player must leave the seed alone, because the weather is decided by the host's
    // roll and reaches the others as a message.
    runWeather();
    EXPECT_EQ(base::raceRandom().seed, 5u) << "no draw";

    app().linkRace.localPlayer = 0;  // the host
    // 100 percent makes the roll certain, and a range from 2 to 2 fixes the duration whatever is
    // drawn. The value 0x1234 shows the byte order: 0x34 goes out first.
    ASSERT_EQ(loadWithStartCommands({{200, {2, 0x1234, 100, 2, 2, 0}}}), race::kRaceScriptOk);
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_EQ(link->sent[0].peer, net::kAllPeers);
    EXPECT_EQ(link->sent[0].bytes, (std::vector<uint8_t>{21, 2, 0x34, 0x12, 2, 0})) << "kind, value, 2 seconds";
}

TEST_F(RaceScriptTest, CheckpointsBeyondTheSeventhAreCutAndOneOffTheTrackLiesOnTheStartLine) {
    ScriptBlockImage script = packbuild::demoRaceScript(1);
    const packbuild::DemoTrack& track = packbuild::demoTrack(1);
    // Adds checkpoints 900 to 5400 along the track. They follow record 13 and so become records 14
    // to 19, which makes nine with the demo's records 9 to 11.
    for (int i = 0; i < 6; ++i) {
        packbuild::ScriptWp checkpoint;
        checkpoint.kind = 5;
        const packbuild::ScenePoint p =
            packbuild::toSceneAxes(packbuild::placeOnTrack(track, 900.0 * (i + 1), 0).point);
        checkpoint.position = {p.x, p.y, p.z};
        script.wp.push_back(checkpoint);
    }
    script.wp[9].position = {60000.0f, 60000.0f, 0.0f};  // the first of the three demo checkpoints, off the track
    race_testing::writeScriptOfTrack1(folder, script);
    ASSERT_EQ(race::loadRaceScript(*session, 1), race::kRaceScriptOk);
    session->track = std::make_unique<sim::TrackPath>();
    // The order matters: the script gives the start point, the track is loaded with that point,
    // and only then can checkpoints be matched to segments.
    const math::SimVec3 start = race::trackPointOf(session->startRecord->position);
    ASSERT_EQ(sim::loadTrackPath(*session->track, 1, 1, 0, &start), sim::kTrackOk);
    race::buildCheckpointList(*session);
    const race::Checkpoints& cp = session->checkpoints;
    ASSERT_EQ(cp.count, 8) << "the start line and seven of the nine";
    EXPECT_EQ(cp.segment[0], 0);
    EXPECT_EQ(cp.segment[1], 0) << "off the track";
    for (int32_t i = 2; i < 8; ++i) {
        // Entry 0 is the start line and entry 1 is record 9. Entries 2 and 3 are records 10 and
        // 11; entries 4 to 7 skip the two zones and are records 14 to 17. Records 18 and 19 are
        // cut.
        const int32_t record = i < 4 ? 8 + i : 10 + i;  // the two demo ones left, then the added
        const math::SimVec3 point = race::trackPointOf(session->raceScript.wpRecords[record].position);
        EXPECT_TRUE(sim::isPointInSegment(session->track->route, point, cp.segment[static_cast<size_t>(i)])) << i;
        // Segment 0 also stands for a checkpoint off the track, so a point that was really found
        // must lie beyond it.
        EXPECT_GT(cp.segment[static_cast<size_t>(i)], 0) << i;
    }
}

TEST_F(RaceScriptTest, BranchMarkersStandInTheMiddleOfTheFirstFiveBranches) {
    session->track = std::make_unique<sim::TrackPath>();
    sim::TrackRoute& route = session->track->route;
    // Two branches more than there are markers, with lengths both even and odd, on a route filled
    // by hand instead of loaded.
    route.branchCount = 7;
    route.branchLengths = base::allocArray<int32_t>(7);
    route.branchStarts = base::allocArray<int32_t>(7);
    for (int32_t b = 0; b < 7; ++b) {
        route.branchLengths[b] = 4 + b;
        route.branchStarts[b] = 100 + 20 * b;
    }
    // Values other than the reset ones, so the checks at the end show that resetCheckpoints clears
    // the statistics and the view's hit count.
    session->view.carHitCount = 3;
    session->statistics.topSpeed = 99;
    race::resetCheckpoints(*session);
    const race::RaceStatistics& stats = session->statistics;
    EXPECT_EQ(stats.branchMarkerCount, 5);
    for (int32_t b = 0; b < 5; ++b) {
        // The start plus half the length, rounded down: branch 0 gives 100 + 4 / 2 = 102, branch 1
        // gives 120 + 5 / 2 = 122.
        EXPECT_EQ(stats.branchMarkers[static_cast<size_t>(b)], (4 + b) / 2 + 100 + 20 * b);
    }
    EXPECT_EQ(stats.topSpeed, 0);
    // -1 means that there is no value yet, since 0 could be a real result.
    EXPECT_EQ(stats.placesGained, -1);
    EXPECT_EQ(stats.lastPosition, -1);
    EXPECT_TRUE(stats.notDrifting);
    EXPECT_EQ(session->view.carHitCount, 0);
}

}  // namespace
