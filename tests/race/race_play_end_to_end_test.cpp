// A race played as a player plays it: the runner steers by the road, the
// race state presses the throttle, the first race's hints and the countdown
// pass, the car finishes, taps pass the finish views to the results, and
// the replay chosen there drives the same race again, tick for tick.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/autoplay_run.h"
#include "support/demo_app_fixture.h"
#include "support/temp_folder.h"

namespace {

constexpr int kLanguageTick = 545;   // the first start's language list is up
constexpr int kLoadedTapTick = 700;  // the first race has loaded by then

// One race of the dump: its lines in order, without the replay mark.
struct DumpRace {
    bool replay = false;
    std::vector<std::string> lines;  // "tick N phase P countdown C | cars..."
};

// The races of a dump: a new one begins where the tick count starts again.
std::vector<DumpRace> readRaces(const std::string& path) {
    std::vector<DumpRace> races;
    std::ifstream in(path);
    std::string text;
    int32_t lastTick = -1;
    while (std::getline(in, text)) {
        if (text.rfind("race ", 0) == 0) {
            continue;  // a race's set-up
        }
        const bool replay = text.rfind("replay ", 0) == 0;
        if (replay) {
            text.erase(0, 7);
        }
        std::istringstream row(text);
        std::string word;
        int32_t tick = 0;
        row >> word >> tick;
        if (races.empty() || tick <= lastTick || races.back().replay != replay) {
            races.push_back({replay, {}});
        }
        races.back().lines.push_back(text);
        lastTick = tick;
    }
    return races;
}

// The parts of a line: the phase and the cars.
int32_t phaseOf(const std::string& line) {
    std::istringstream row(line);
    std::string word;
    int32_t value = 0;
    row >> word >> value >> word >> value;
    return value;
}

std::string carsOf(const std::string& line) {
    return line.substr(line.find('|'));
}

// The player's laps and place, the first car of a line.
void playerOf(const std::string& line, int32_t& laps, int32_t& place) {
    std::istringstream row(carsOf(line));
    std::string bar;
    int32_t v = 0;
    row >> bar >> v >> v >> v >> v >> v >> laps >> place;
}

std::string baseArguments(const std::string& dump, int ticks) {
    return "--dir " + testing_support::demoDataPath() + " --ticks " + std::to_string(ticks) + " --tap-item " +
           std::to_string(kLanguageTick) + ":23 --race 1,0,3,2,0 --tap " + std::to_string(kLoadedTapTick) +
           ":200,120 --steer --dump " + dump;
}

TEST(RacePlayEndToEndTest, TheHintsAndTheCountdownPassTheCarFinishesAndTapsReachTheResults) {
    testing_support::TempFolder folder;
    const std::string dump = folder.file("dump.txt");
    const std::string sounds = folder.file("sounds.txt");
    const testing_support::RunnerResult run = testing_support::runAutoplay(
        OSTRAVEL_AUTOPLAY, baseArguments(dump, 2600) + " --sounds " + sounds + " --results back");
    ASSERT_TRUE(testing_support::ranCleanly(run)) << run.output;
    const std::string states = testing_support::stateLines(run.output);
    // The hints stop the race and open the assistance overlay; they close
    // by themselves; then the race runs to the results and back to the menus.
    const size_t race = states.find(": RaceState");
    const size_t overlay = states.find(": RaceStartState");
    const size_t results = states.find(": RaceResultsScreen");
    ASSERT_NE(race, std::string::npos) << states;
    ASSERT_NE(overlay, std::string::npos) << states;
    ASSERT_NE(results, std::string::npos) << states;
    EXPECT_LT(race, overlay);
    EXPECT_LT(overlay, results);
    EXPECT_NE(states.find(": MainMenuScreen", results), std::string::npos) << states;

    std::ifstream in(sounds);
    std::map<int32_t, int32_t> starts;
    std::string word;
    int32_t tick = 0;
    int32_t effect = 0;
    while (in >> word >> tick >> word >> effect) {
        ++starts[effect];
    }
    for (int32_t beep = 20; beep <= 23; ++beep) {
        EXPECT_EQ(starts[beep], 1) << "countdown beep " << beep;
    }
    EXPECT_GT(starts[1] + starts[2] + starts[3], 0) << "the engine sounds";

    const std::vector<DumpRace> races = readRaces(dump);
    ASSERT_EQ(races.size(), 1u);
    const std::vector<std::string>& lines = races[0].lines;
    int32_t laps = 0;
    int32_t place = 0;
    size_t finish = 0;
    while (finish < lines.size() && phaseOf(lines[finish]) == 0) {
        ++finish;
    }
    ASSERT_LT(finish, lines.size()) << "the race ends";
    playerOf(lines[finish], laps, place);
    EXPECT_EQ(laps, 2) << "the player's car drove both laps";
    EXPECT_GE(place, 1);
}

// The runs of the replay table: what each adds to a steered race.
struct ReplayCase {
    const char* name;
    std::string extra;  // runner options
    int ticks;
};

class ReplayEndToEndTest : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(ReplayEndToEndTest, TheReplayDrivesTheRaceItRecordedTickForTick) {
    const ReplayCase& c = GetParam();
    testing_support::TempFolder folder;
    const std::string dump = folder.file("dump.txt");
    const testing_support::RunnerResult run =
        testing_support::runAutoplay(OSTRAVEL_AUTOPLAY, baseArguments(dump, c.ticks) + " " + c.extra);
    ASSERT_TRUE(testing_support::ranCleanly(run)) << run.output;
    const std::vector<DumpRace> races = readRaces(dump);
    ASSERT_GE(races.size(), 2u) << run.output;
    const DumpRace& replay = races.back();
    const DumpRace& original = races[races.size() - 2];
    ASSERT_TRUE(replay.replay);
    ASSERT_FALSE(original.replay);
    ASSERT_LE(replay.lines.size(), original.lines.size());
    ASSERT_GT(replay.lines.size(), 300u) << "the replay runs the race to its end";
    bool finished = false;
    for (size_t i = 0; i < replay.lines.size(); ++i) {
        ASSERT_EQ(carsOf(replay.lines[i]), carsOf(original.lines[i])) << "race tick " << i + 1;
        // The replay goes from the finish to the results without waiting.
        const int32_t phase = phaseOf(original.lines[i]);
        if (phase == 0) {
            ASSERT_EQ(phaseOf(replay.lines[i]), 0) << "race tick " << i + 1;
        } else {
            finished = true;
            ASSERT_GE(phaseOf(replay.lines[i]), 1) << "race tick " << i + 1;
        }
    }
    EXPECT_TRUE(finished) << "the recorded race ends inside the replay";
}

std::string brakeTaps() {
    // The brake pedal between the steering panels, during the restarted race.
    std::string taps;
    for (int t = 2100; t < 2500; t += 37) {
        taps += " --tap " + std::to_string(t) + ":120,220";
    }
    return taps;
}

std::string cameraTaps() {
    // The camera button, the second of the top row (frames 32 wide), during
    // the replay.
    std::string taps;
    for (int t = 2000; t < 2700; t += 53) {
        taps += " --tap " + std::to_string(t) + ":48,10";
    }
    return taps;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ReplayEndToEndTest,
    ::testing::Values(ReplayCase{"PlainRace", "--results replay,back", 3000},
                      ReplayCase{"RestartWithBrakeScaleAndBrakeTaps",
                                 "--brake-scale --results restart,replay,back" + brakeTaps(), 4300},
                      ReplayCase{"CameraButtonInTheReplay", "--results replay,back" + cameraTaps(), 3000}),
    [](const ::testing::TestParamInfo<ReplayCase>& info) { return std::string(info.param.name); });

}  // namespace
