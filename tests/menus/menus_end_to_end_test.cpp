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
        {520, "languages"}, {600, "main_menu"}, {625, "extras"}, {650, "help"}, {830, "credits"},
    };
    // The tutorial question comes after the language choice: no, thanks.
    const testing_support::RunnerResult run = play(
        "--ticks 1200 --tap-item 530:23 --tap 560:200,120 --tap-item 580:33 --tap-item 610:139 "
        "--tap-item 630:140 --tap-item 655:403 --tap-item 665:258 --tap-item 690:142 --tap-item 840:258 "
        "--tap-item 860:258 --tap-item 880:144 --tap-item 900:32",
        shots);
    EXPECT_TRUE(testing_support::ranCleanly(run)) << run.output;
    EXPECT_EQ(testing_support::stateLines(run.output),
              "tick 1: SplashState\n"
              "tick 501: BootHandoffState\n"
              "tick 502: BootLoadingState\n"
              "tick 517: LanguageScreen\n"
              "tick 544: TitleScreen\n"
              "tick 562: MainMenuScreen\n"
              "tick 564: MessageBoxState\n"
              "tick 592: MainMenuScreen\n"
              "tick 612: ExtrasMenuScreen\n"
              "tick 644: HelpPagesScreen\n"
              "tick 679: ExtrasMenuScreen\n"
              "tick 704: CreditsScreen\n"
              "tick 854: ExtrasMenuScreen\n"
              "tick 874: MainMenuScreen\n"
              "tick 882: MessageBoxState\n"
              "tick 912: MainMenuScreen\n"
              "tick 914: (empty)\n")
        << run.output;
    EXPECT_NE(run.output.find("ended after 914 ticks with code 0"), std::string::npos) << "quit ends the game";
    expectGoldens(shots);
}

TEST_F(MenusEndToEndTest, UprightTheTabsLieAlongTheBottom) {
    packbuild::SaveImage save;
    save.language = 0;
    save.orientationMode = 4;
    save.promptFlags[0] = 1;  // the tutorial was asked about
    testing_support::writeBytes(folder.file("data.sav"), packbuild::writeSaveFile(save));
    const std::vector<Shot> shots = {{540, "upright_main_menu"}, {580, "upright_help"}};
    const testing_support::RunnerResult run =
        play("--ticks 600 --rotation 0 --tap 520:120,200 --tap-item 545:139 --tap-item 560:140", shots);
    EXPECT_TRUE(testing_support::ranCleanly(run)) << run.output;
    EXPECT_NE(run.output.find("HelpPagesScreen"), std::string::npos) << run.output;
    expectGoldens(shots);
}

TEST_F(MenusEndToEndTest, ATapOnAnItemThatIsNotShownFailsTheRun) {
    const testing_support::RunnerResult run = play("--ticks 600 --tap-item 520:139", {});
    EXPECT_FALSE(testing_support::ranCleanly(run));
    EXPECT_NE(run.output.find("shows no item 139"), std::string::npos) << run.output;
}

}  // namespace
