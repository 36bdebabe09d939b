// The whole boot as a player sees it: the headless runner runs the game over
// the demo data set and writes what the window shows.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/boot_fixture.h"
#include "support/autoplay_run.h"
#include "support/png_reader.h"
#include "support/temp_folder.h"

namespace {

TEST(BootEndToEndTest, TheBootShowsTheLogoTheIntroAndTheLoadingScreenAndEndsOnTheLanguageList) {
    testing_support::TempFolder folder;
    std::filesystem::copy(core_testing::demoDataPath(), folder.path());
    const std::string shots[] = {"logo.png", "intro.png", "loading.png", "languages.png"};
    const testing_support::RunnerResult run = testing_support::runAutoplay(
        OSTRAVEL_AUTOPLAY, "--dir " + folder.path() + " --ticks 530 --shot 150:" + folder.file(shots[0]) +
                               " --shot 400:" + folder.file(shots[1]) + " --shot 510:" + folder.file(shots[2]) +
                               " --shot 528:" + folder.file(shots[3]));
    EXPECT_TRUE(testing_support::ranCleanly(run)) << run.output;
    // 500 updates of splash, one of hand-over, fifteen boot steps; a first
    // start asks for the language.
    EXPECT_EQ(testing_support::stateLines(run.output),
              "tick 1: SplashState\n"
              "tick 501: BootHandoffState\n"
              "tick 502: BootLoadingState\n"
              "tick 517: LanguageScreen\n")
        << run.output;

    testing_support::RgbImage previous;
    for (const std::string& shot : shots) {
        testing_support::RgbImage image;
        ASSERT_TRUE(testing_support::readPng(folder.file(shot), image)) << shot;
        EXPECT_EQ(image.width, 800);
        EXPECT_EQ(image.height, 480);
        EXPECT_GT(testing_support::colourCount(image), 16u) << shot << " is blank";
        EXPECT_NE(image.pixels, previous.pixels) << shot << " shows the screen before it";
        previous = image;
    }
}

}  // namespace
