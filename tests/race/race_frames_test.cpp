// What a player sees of a race: the headless runner plays races on the
// demo data set and chosen frames are checked against golden frames: the
// countdown with the racing-line guide and a digit, the race with its HUD,
// minimap, standings window, speed streaks and skid marks, the finish
// view, the standings overlay, the pause menu and the upright layout.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/autoplay_run.h"
#include "support/demo_app_fixture.h"
#include "support/golden_frames.h"
#include "support/temp_folder.h"

namespace {

// The runs are deterministic (the manual clock seeds every stream), so the
// frames match their goldens exactly on one machine; the tolerance only
// forgives a few pixels of floating-point rounding elsewhere: a channel
// off by at most 8, in at most 0.2 % of the window's 384000 pixels.
constexpr testing_support::GoldenTolerance kTolerance = {8, 768};

struct Shot {
    int tick;
    std::string name;
};

class RaceFramesTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::copy(testing_support::demoDataPath(), folder.path()); }

    void playAndCompare(const std::string& script, const std::vector<Shot>& shots) {
        std::string arguments = "--dir " + folder.path() + " --tap-item 545:23 " + script;
        for (const Shot& shot : shots) {
            arguments += " --shot " + std::to_string(shot.tick) + ":" + folder.file(shot.name + ".png");
        }
        const testing_support::RunnerResult run = testing_support::runAutoplay(OSTRAVEL_AUTOPLAY, arguments);
        ASSERT_TRUE(testing_support::ranCleanly(run)) << run.output;
        for (const Shot& shot : shots) {
            EXPECT_TRUE(testing_support::matchesGolden(folder.file(shot.name + ".png"), OSTRAVEL_RACE_GOLDENS,
                                                       shot.name, kTolerance));
        }
    }

    testing_support::TempFolder folder;
};

// Track 8 in car 15, fast enough for the streaks; the first race's hints
// and overlay close by themselves on update 887; the brake held from
// update 1205 lays skid marks and smoke.
TEST_F(RaceFramesTest, CountdownAndRace) {
    playAndCompare("--race 8,15,7,1,0 --tap 720:200,30 --ticks 1230 --drag 1205:120,225:122,225:40",
                   {{960, "race_countdown"}, {1200, "race_streaks"}, {1225, "race_skid_marks"}});
}

// Track 1 over one lap: the finish view 30 updates after the line, and the
// standings overlay after a tap.
TEST_F(RaceFramesTest, FinishViewAndStandings) {
    playAndCompare("--race 1,15,7,1,0 --tap 720:200,30 --tap 2040:200,120 --ticks 2075",
                   {{2020, "race_letterbox"}, {2070, "race_standings"}});
}

// The pause button during a race: the pause menu, its camera item naming
// the player's view.
TEST_F(RaceFramesTest, PauseMenu) {
    playAndCompare("--race 1,0,1,1,0 --tap 700:200,30 --tap 1000:10,10 --ticks 1030", {{1025, "pause_menu"}});
}

TEST_F(RaceFramesTest, UprightLayout) {
    playAndCompare("--race 8,15,7,1,0 --layout 1 --rotation 0 --tap 720:120,200 --ticks 1205",
                   {{1200, "race_upright"}});
}

}  // namespace
