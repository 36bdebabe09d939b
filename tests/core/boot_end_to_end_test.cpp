// The whole boot as a player sees it: the headless runner runs the game over
// the demo data set and writes what the window shows.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/boot_fixture.h"
#include "core/save_file.h"
#include "menus/career_block.h"
#include "packbuild/demo_career.h"
#include "support/autoplay_run.h"
#include "support/png_reader.h"
#include "support/temp_folder.h"

namespace {

TEST(BootEndToEndTest, TheBootShowsTheLogoTheIntroAndTheLoadingScreenAndEndsOnTheLanguageList) {
    // The run saves in place, so it gets its own copy and the shared demo data stays unchanged.
    testing_support::TempFolder folder;
    std::filesystem::copy(core_testing::demoDataPath(), folder.path(), std::filesystem::copy_options::recursive);
    const std::string shots[] = {"logo.png", "intro.png", "loading.png", "languages.png"};
    // Ticks 150 and 400 fall in the splash, 533 in the loading state and 551 eleven ticks after
    // the language list has come up. The run goes on to 553 so that the last shot is taken before
    // it ends.
    const testing_support::RunnerResult run = testing_support::runAutoplay(
        OSTRAVEL_AUTOPLAY, "--dir " + folder.path() + " --in-place --ticks 553 --shot 150:" + folder.file(shots[0]) +
                               " --shot 400:" + folder.file(shots[1]) + " --shot 533:" + folder.file(shots[2]) +
                               " --shot 551:" + folder.file(shots[3]));
    EXPECT_TRUE(testing_support::ranCleanly(run)) << run.output;
    // 500 updates of splash, one of hand-over, fifteen boot steps with the
    // sound step taking one update for each of the 24 effects; a first start
    // asks for the language.
    EXPECT_EQ(testing_support::stateLines(run.output),
              "tick 1: SplashState\n"
              "tick 501: BootHandoffState\n"
              "tick 502: BootLoadingState\n"
              "tick 540: LanguageScreen\n")
        << run.output;

    // The career was built from the demo mission library and saved at exit.
    const size_t eventCount = packbuild::demoCareerLibrary().sc.size();
    // The size of the career block depends on the number of events, so a save built from another
    // library would differ in length.
    EXPECT_EQ(testing_support::readBytes(folder.file(core::kSaveFileName)).size(),
              core::kSaveHeadSize + menus::careerBlockSize(static_cast<int32_t>(eventCount)));

    // Starts out empty, so the first comparison only rules out an empty image; from the second
    // shot on it catches a screen that did not change.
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

TEST(BootEndToEndTest, ASaveThatCannotBeReadIsLeftAsItIs) {
    testing_support::TempFolder folder;
    // Without the recursive option only the files at the top of the folder are copied. Twenty
    // ticks end well inside the 500 of the splash.
    std::filesystem::copy(core_testing::demoDataPath(), folder.path());
    const std::string save = folder.file(core::kSaveFileName);
    // A named pipe: a plain open would wait for a writer for ever.
    ASSERT_EQ(mkfifo(save.c_str(), 0644), 0);
    testing_support::RunnerResult run =
        testing_support::runAutoplay(OSTRAVEL_AUTOPLAY, "--dir " + folder.path() + " --ticks 20");
    EXPECT_TRUE(testing_support::ranCleanly(run)) << run.output;
    EXPECT_TRUE(std::filesystem::is_fifo(save)) << run.output;
    EXPECT_NE(run.output.find("not saved"), std::string::npos) << run.output;

    if (geteuid() != 0) {  // root may read it anyway
        // The pipe has to go first, as opening it for writing would wait for a reader.
        std::filesystem::remove(save);
        const std::vector<uint8_t> bytes = {0x16, 0xA3, 0x33, 0xFE, 1, 2, 3};
        testing_support::writeBytes(save, bytes);
        // Write-only for the owner: the game cannot read the save but could overwrite it, so a
        // save made regardless would show up as changed bytes.
        chmod(save.c_str(), 0200);
        run = testing_support::runAutoplay(OSTRAVEL_AUTOPLAY, "--dir " + folder.path() + " --ticks 20");
        EXPECT_TRUE(testing_support::ranCleanly(run)) << run.output;
        // Read permission comes back before the comparison, which has to open the file itself.
        chmod(save.c_str(), 0600);
        EXPECT_EQ(testing_support::readBytes(save), bytes);
    }
}

TEST(BootEndToEndTest, TheRunnerPlaysOnACopyOfTheSaveUnlessToldToSaveInPlace) {
    testing_support::TempFolder folder;
    std::filesystem::copy(core_testing::demoDataPath(), folder.path(), std::filesystem::copy_options::recursive);
    const std::string save = folder.file(core::kSaveFileName);
    const std::vector<uint8_t> progress = {0x16, 0xA3, 0x33, 0xFE, 1, 2, 3};
    testing_support::writeBytes(save, progress);
    // Lists the names in the folder. They are sorted because a directory iterator gives no fixed
    // order, and the lists are compared as a whole.
    const auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entries();

    testing_support::RunnerResult run =
        testing_support::runAutoplay(OSTRAVEL_AUTOPLAY, "--dir " + folder.path() + " --ticks 20");
    EXPECT_TRUE(testing_support::ranCleanly(run)) << run.output;
    EXPECT_EQ(testing_support::readBytes(save), progress) << "the game saved on a copy";
    EXPECT_EQ(entries(), before) << "and wrote nothing else here";

    run = testing_support::runAutoplay(OSTRAVEL_AUTOPLAY, "--dir " + folder.path() + " --in-place --ticks 20");
    EXPECT_TRUE(testing_support::ranCleanly(run)) << run.output;
    // The seven bytes written above are far shorter than a full save, so a larger file proves that
    // the game wrote here.
    EXPECT_GT(testing_support::readBytes(save).size(), progress.size()) << "saved in the folder";
}

}  // namespace
