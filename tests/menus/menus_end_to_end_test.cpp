// The menus as a player sees them: the headless runner plays the game over
// the demo data set, tapping items by their texts, and what the window
// shows is checked against golden frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/save_file.h"
#include "core/settings.h"
#include "menus/career.h"
#include "menus/career_block.h"
#include "menus/career_tables.h"
#include "menus/menu_fixture.h"
#include "menus/trophies.h"
#include "packbuild/save_writer.h"
#include "support/app_fixture.h"
#include "support/autoplay_run.h"
#include "support/golden_frames.h"
#include "support/temp_folder.h"

namespace {

// The race behind the results is deterministic too; a few pixels of
// floating-point rounding elsewhere are forgiven: a channel off by at most
// 8, in at most 0.2 % of the window's pixels.
constexpr testing_support::GoldenTolerance kRaceTolerance = {8, 768};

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

// A save of a game that chose its language and answered the tutorial
// question: the boot goes on to the title, at tick 540.
void writeReturningSave(const std::string& path, uint8_t orientationMode) {
    packbuild::SaveImage save;
    save.language = 0;
    save.orientationMode = orientationMode;
    save.promptFlags[0] = 1;
    testing_support::writeBytes(path, packbuild::writeSaveFile(save));
}

TEST_F(MenusEndToEndTest, ASingleRaceIsSetUpOnItsFourScreensAndStartedFromTheSettings) {
    writeReturningSave(folder.file("data.sav"), 2);
    const std::vector<Shot> shots = {{615, "car"}, {640, "track"}, {665, "race_settings"}};
    // The blue paint is chosen on the car screen and the next, locked
    // track shown on the track screen; start on the settings shows the
    // summary for 72 updates before the race loads.
    const testing_support::RunnerResult run = play(
        "--ticks 760 --tap 543:200,120 --tap-item 568:249 --tap-item 590:251 --tap 600:190,178 "
        "--tap-item 620:252 --tap-item 628:403 --tap-item 645:253 --tap-item 670:255",
        shots);
    EXPECT_TRUE(testing_support::ranCleanly(run)) << run.output;
    EXPECT_NE(testing_support::stateLines(run.output)
                  .find("tick 570: RaceSummaryScreen\n"
                        "tick 592: CarSelectScreen\n"
                        "tick 622: TrackSelectScreen\n"
                        "tick 647: RaceSettingsScreen\n"
                        "tick 672: RaceSummaryScreen\n"
                        "tick 745: LoadingState\n"),
              std::string::npos)
        << run.output;
    expectGoldens(shots);
}

TEST_F(MenusEndToEndTest, UprightTheCarScreenShowsTheCarBetweenItsNameAndItsPaints) {
    writeReturningSave(folder.file("data.sav"), 4);
    const std::vector<Shot> shots = {{615, "upright_car"}};
    const testing_support::RunnerResult run =
        play("--ticks 620 --rotation 0 --tap 543:120,200 --tap-item 568:249 --tap-item 590:251", shots);
    EXPECT_TRUE(testing_support::ranCleanly(run)) << run.output;
    EXPECT_NE(run.output.find("tick 592: CarSelectScreen"), std::string::npos) << run.output;
    expectGoldens(shots);
}

TEST_F(MenusEndToEndTest, OptionsSetInOneRunAreSavedAndShownByTheNext) {
    // The first start: English, then the volumes (three steps down from
    // 60), the custom driving help with the first two helps and the brake
    // scale, French, and quit.
    const testing_support::RunnerResult first = testing_support::runAutoplay(
        OSTRAVEL_AUTOPLAY,
        "--dir " + folder.path() +
            " --in-place --ticks 1000 --tap-item 553:23 --tap 583:200,120 --tap-item 603:33 --tap-item 633:138 "
            "--tap-item 650:284 --tap 672:61,80 --tap 676:61,80 --tap 680:61,80 --tap-item 690:258 "
            "--tap-item 715:310 --tap-item 740:368 --tap-item 750:370 --tap-item 775:311 --tap-item 780:312 "
            "--tap-item 785:315 --tap-item 795:258 --tap-item 820:258 --tap-item 845:20 --tap-item 870:24 "
            "--tap-item 895:258 --tap-item 920:258 --tap-item 945:144 --tap-item 965:32");
    ASSERT_TRUE(testing_support::ranCleanly(first)) << first.output;
    ASSERT_NE(first.output.find("with code 0"), std::string::npos) << "quit ends the game: " << first.output;

    const std::vector<uint8_t> bytes = testing_support::readBytes(folder.file("data.sav"));
    core::SaveReader reader(bytes.data(), bytes.size());
    uint32_t magic = 0;
    ASSERT_TRUE(reader.u32(magic));
    ASSERT_EQ(magic, core::kSaveMagic);
    core::GameSettings saved;
    core::readSettingsBlock(saved, nullptr, reader);
    EXPECT_EQ(saved.masterVolume, 57);
    EXPECT_EQ(saved.assistPreset, 0);
    EXPECT_EQ(saved.customAssistFlags, (std::array<uint8_t, 4>{1, 1, 0, 0}));
    EXPECT_EQ(saved.assistFlags, (std::array<uint8_t, 4>{1, 1, 0, 0})) << "in force since the settings were left";
    EXPECT_EQ(saved.extraAssistFlag, 1);
    EXPECT_EQ(saved.language, 1);

    const std::vector<Shot> shots = {{612, "saved_volumes"}, {665, "saved_settings"}, {700, "saved_second_page"}};
    const testing_support::RunnerResult second = play(
        "--ticks 710 --tap 543:200,120 --tap-item 568:138 --tap-item 585:284 --tap-item 620:258 "
        "--tap-item 645:310 --tap-item 675:370",
        shots);
    EXPECT_TRUE(testing_support::ranCleanly(second)) << second.output;
    EXPECT_NE(second.output.find("tick 540: TitleScreen"), std::string::npos) << "no language list: " << second.output;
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

// A whole single race from a first start: the set-up chosen on the four
// screens, the race driven to the finish, the results, and the menus again;
// what the race booked reaches "data.sav" when the game ends.
class SingleRaceEndToEndTest : public testing_support::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        std::filesystem::copy(testing_support::demoDataPath(), folder.path());
    }

    testing_support::TempFolder folder;
};

TEST_F(SingleRaceEndToEndTest, ASingleRaceIsChosenDrivenAndBookedAndTheResultsLeadBackToTheMenus) {
    // English; no tutorial; the single race tab; on the settings the laps
    // down to 1 and the opponents down to 1; on the car screen the fourth
    // car (Jet, car 9) in its third paint (blue); the track screen; start.
    // Once loaded, a tap starts the race, which the runner steers; it taps
    // through the finish views and chooses "Menu" on the results.
    std::string script =
        "--in-place --ticks 2120 --tap-item 545:23 --tap 575:200,120 --tap-item 595:33 "
        "--tap-item 620:249 --tap-item 640:253 --tap 660:61,112 --tap 664:61,112";
    for (int tick = 668; tick <= 688; tick += 4) {
        script += " --tap " + std::to_string(tick) + ":61,162";
    }
    script +=
        " --tap-item 705:251 --tap-item 725:403 --tap-item 730:403 --tap-item 735:403 --tap 745:190,178"
        " --tap-item 760:252 --tap-item 780:255 --tap 1000:200,120 --steer --results back --dump " +
        folder.file("dump.txt") + " --shot 2087:" + folder.file("results.png");
    const testing_support::RunnerResult run =
        testing_support::runAutoplay(OSTRAVEL_AUTOPLAY, "--dir " + folder.path() + " " + script);
    ASSERT_TRUE(testing_support::ranCleanly(run)) << run.output;
    EXPECT_NE(testing_support::stateLines(run.output)
                  .find("tick 762: TrackSelectScreen\n"
                        "tick 782: RaceSummaryScreen\n"
                        "tick 855: LoadingState\n"
                        "tick 1002: RaceState\n"),
              std::string::npos)
        << "the summary shows the set-up for 72 updates: " << run.output;
    const std::string states = testing_support::stateLines(run.output);
    const size_t results = states.find(": RaceResultsScreen");
    ASSERT_NE(results, std::string::npos) << states;
    EXPECT_NE(states.find(": MainMenuScreen", results), std::string::npos) << states;

    std::ifstream dump(folder.file("dump.txt"));
    std::string line;
    ASSERT_TRUE(std::getline(dump, line));
    EXPECT_EQ(line, "race track 3 car 9 paint 2 laps 1 opponents 1 mode 0");

    // Track 3 is row 2 of the track table.
    constexpr size_t kRow = 2;
    const std::vector<uint8_t> bytes = testing_support::readBytes(folder.file("data.sav"));
    core::SaveReader reader(bytes.data(), bytes.size());
    uint32_t magic = 0;
    ASSERT_TRUE(reader.u32(magic));
    ASSERT_EQ(magic, core::kSaveMagic);
    core::GameSettings saved;
    core::readSettingsBlock(saved, nullptr, reader);
    ASSERT_TRUE(reader.skip(core::kSaveHeadSize - 4 - core::kSettingsBlockSize));
    menus::Career career(app());
    menus::resetCareerTables();
    menus::readCareerBlock(career, reader);
    const int32_t best = menus::trackTable()[kRow].bestTime;
    EXPECT_GT(best, 20000) << "a lap of the demo track takes longer";
    EXPECT_LT(best, 120000);
    EXPECT_EQ(saved.trackFlags[kRow], 1) << "the race was won";
    EXPECT_EQ(saved.unlockFlags[menus::kTrophySingleWin], 1);

    // Landscape: the title, the player's place and best lap, and the three
    // items over the race, darkened.
    EXPECT_TRUE(
        testing_support::matchesGolden(folder.file("results.png"), OSTRAVEL_MENU_GOLDENS, "results", kRaceTolerance));
}

TEST_F(MenusEndToEndTest, ATapOnAnItemThatIsNotShownFailsTheRun) {
    const testing_support::RunnerResult run = play("--ticks 623 --tap-item 543:139", {});
    EXPECT_FALSE(testing_support::ranCleanly(run));
    EXPECT_NE(run.output.find("shows no item 139"), std::string::npos) << run.output;
}

}  // namespace
