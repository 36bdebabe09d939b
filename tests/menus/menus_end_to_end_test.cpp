// The menus as a player sees them: the headless runner plays the game over
// the demo data set, tapping items by their texts, and what the window
// shows is checked against golden frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "menus/menu_fixture.h"
#include "packbuild/save_writer.h"
#include "support/autoplay_run.h"
#include "support/golden_frames.h"
#include "support/temp_folder.h"

namespace {

struct Shot {
    int tick;
    std::string name;
};

class MenusEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::copy(testing_support::demoDataPath(), folder.path()); }

    testing_support::RunnerResult play(const std::string& script, const std::vector<Shot>& shots) {
        std::string arguments = "--dir " + folder.path() + " " + script;
        for (const Shot& shot : shots) {
            arguments += " --shot " + std::to_string(shot.tick) + ":" + folder.file(shot.name + ".png");
        }
        return testing_support::runAutoplay(OSTRAVEL_AUTOPLAY, arguments);
    }

    void expectGoldens(const std::vector<Shot>& shots) {
        for (const Shot& shot : shots) {
            EXPECT_TRUE(
                testing_support::matchesGolden(folder.file(shot.name + ".png"), OSTRAVEL_MENU_GOLDENS, shot.name));
        }
    }

    testing_support::TempFolder folder;
};

TEST_F(MenusEndToEndTest, AFirstStartChoosesALanguageGoesThroughTheExtrasAndQuits) {
    const std::vector<Shot> shots = {
        {543, "languages"}, {623, "main_menu"}, {648, "extras"}, {673, "help"}, {853, "credits"},
    };
    // The tutorial question comes after the language choice: no, thanks.
    const testing_support::RunnerResult run = play(
        "--ticks 1223 --tap-item 553:23 --tap 583:200,120 --tap-item 603:33 --tap-item 633:139 "
        "--tap-item 653:140 --tap-item 678:403 --tap-item 688:258 --tap-item 713:142 --tap-item 863:258 "
        "--tap-item 883:258 --tap-item 903:144 --tap-item 923:32",
        shots);
    EXPECT_TRUE(testing_support::ranCleanly(run)) << run.output;
    EXPECT_EQ(testing_support::stateLines(run.output),
              "tick 1: SplashState\n"
              "tick 501: BootHandoffState\n"
              "tick 502: BootLoadingState\n"
              "tick 540: LanguageScreen\n"
              "tick 567: TitleScreen\n"
              "tick 585: MainMenuScreen\n"
              "tick 587: MessageBoxState\n"
              "tick 615: MainMenuScreen\n"
              "tick 635: ExtrasMenuScreen\n"
              "tick 667: HelpPagesScreen\n"
              "tick 702: ExtrasMenuScreen\n"
              "tick 727: CreditsScreen\n"
              "tick 877: ExtrasMenuScreen\n"
              "tick 897: MainMenuScreen\n"
              "tick 905: MessageBoxState\n"
              "tick 935: MainMenuScreen\n"
              "tick 937: (empty)\n")
        << run.output;
    EXPECT_NE(run.output.find("ended after 937 ticks with code 0"), std::string::npos) << "quit ends the game";
    expectGoldens(shots);
}

TEST_F(MenusEndToEndTest, UprightTheTabsLieAlongTheBottom) {
    packbuild::SaveImage save;
    save.language = 0;
    save.orientationMode = 4;
    save.promptFlags[0] = 1;  // the tutorial was asked about
    testing_support::writeBytes(folder.file("data.sav"), packbuild::writeSaveFile(save));
    const std::vector<Shot> shots = {{563, "upright_main_menu"}, {603, "upright_help"}};
    const testing_support::RunnerResult run =
        play("--ticks 623 --rotation 0 --tap 543:120,200 --tap-item 568:139 --tap-item 583:140", shots);
    EXPECT_TRUE(testing_support::ranCleanly(run)) << run.output;
    EXPECT_NE(run.output.find("HelpPagesScreen"), std::string::npos) << run.output;
    expectGoldens(shots);
}

TEST_F(MenusEndToEndTest, ATapOnAnItemThatIsNotShownFailsTheRun) {
    const testing_support::RunnerResult run = play("--ticks 623 --tap-item 543:139", {});
    EXPECT_FALSE(testing_support::ranCleanly(run));
    EXPECT_NE(run.output.find("shows no item 139"), std::string::npos) << run.output;
}

}  // namespace
