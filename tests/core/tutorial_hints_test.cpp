// The tutorial hints: how a sequence runs its notes and ends.

#include "core/tutorial_hints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/boot_fixture.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "support/temp_folder.h"

namespace {

using core_testing::BootFixture;

// One note takes 81 updates when nobody taps.
constexpr int kNoteUpdates = 10 + 61 + 10;  // opening, shown, closing

class TutorialHintsTest : public BootFixture {
protected:
    void SetUp() override {
        BootFixture::SetUp();
        // States left from the boot are removed, so the tests drive the hints by their own calls
        // alone.
        app().states.clearStates();
        loadBanks({15, 18, 21, 22});
        // With the old file gone, a data.sav found later must have been written by the hint
        // sequence.
        std::filesystem::remove(folder.file("data.sav"));
    }

    // Updates until the sequence reports its end, at most `limit`; the
    // number taken, and every result seen in `ends`.
    int runUntilEnd(int limit, int& ends) {
        // The results are summed, so a total of 1 at the end means that the updates before the
        // last returned 0, as long as none is negative. A run that reaches the limit returns -1.
        ends = 0;
        for (int update = 1; update <= limit; ++update) {
            const int32_t result = core::updateTutorialHint(app());
            ends += result;
            if (result == 1) {
                return update;
            }
        }
        return -1;
    }
};

TEST_F(TutorialHintsTest, EachNoteOpensShowsFor61UpdatesClosesAndTheLastSavesTheSettings) {
    core::getSettings().language = 3;
    core::startTutorialHints(app(), 0, 1);
    int ends = 0;
    // Steps 0 and 1 are both shown, as the last step is included: 2 * 81 = 162 updates.
    EXPECT_EQ(runUntilEnd(1000, ends), 2 * kNoteUpdates);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(app().hints.hintPhase, core::kHintNone);
    EXPECT_EQ(app().hints.hintStep, 1);
    EXPECT_EQ(app().hints.hintSequenceDone, 1);
    EXPECT_FALSE(app().hints.hintFinalDone);
    EXPECT_EQ(core::updateTutorialHint(app()), 0) << "nothing runs any more";

    ASSERT_TRUE(testing_support::fileExists(folder.file("data.sav")));
    // The settings in memory are thrown away before the load, so the language 3 can only come from
    // the file.
    core::discardSettings();
    ASSERT_EQ(core::loadGame(app()), 0);
    EXPECT_EQ(core::getSettings().language, 3);
}

// The phases count 0 while opening, 1 while shown and 2 while closing. The tap comes after one of
// the 61 shown updates and ends that phase early, and the cleared countdown keeps the same tap
// from being used again. Ten closing updates later step 12 opens at phase 0 and runs its full 81
// updates.
TEST_F(TutorialHintsTest, ATapClosesTheShownNoteAndIsTakenByIt) {
    core::startTutorialHints(app(), 11, 12);
    for (int i = 0; i < 10; ++i) {
        core::updateTutorialHint(app());
    }
    ASSERT_EQ(app().hints.hintPhase, 1);
    core::updateTutorialHint(app());
    tapAt(50, 50);
    core::updateTutorialHint(app());
    EXPECT_EQ(app().hints.hintPhase, 2);
    EXPECT_EQ(app().tap.tapCountdown, 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(core::updateTutorialHint(app()), 0);
    }
    EXPECT_EQ(app().hints.hintStep, 12);
    EXPECT_TRUE(app().hints.hintFinalStarted);
    EXPECT_EQ(app().hints.hintPhase, 0);

    int ends = 0;
    EXPECT_EQ(runUntilEnd(1000, ends), kNoteUpdates);
    EXPECT_TRUE(app().hints.hintFinalDone) << "a sequence ended on the last note";
}

TEST_F(TutorialHintsTest, NotesDarkenTheScreenAndDrawOnlyWhileASequenceRuns) {
    std::vector<uint16_t>& screen = core::display().backBuffer;
    std::fill(screen.begin(), screen.end(), uint16_t{0xFFFF});
    app().hints.hintPhase = core::kHintNone;
    EXPECT_EQ(core::updateTutorialHint(app()), 0);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), 0xFFFF), static_cast<long>(screen.size()));

    core::startTutorialHints(app(), 5, 5);
    // Ten updates open the note and the eleventh shows it. The screen is made white again before
    // each one, so the pixels checked below come from the last update alone.
    for (int i = 0; i < 11; ++i) {
        std::fill(screen.begin(), screen.end(), uint16_t{0xFFFF});
        core::updateTutorialHint(app());
    }
    EXPECT_NE(pixel(399, 0), 0xFFFF) << "darkened";
    // The corner at (399, 0) gives the colour of the darkened background. If the whole screen had
    // that colour, no note would have been drawn over it.
    EXPECT_LT(std::count(screen.begin(), screen.end(), pixel(399, 0)), static_cast<long>(screen.size()))
        << "the note, its arrow and its text are drawn";
}

}  // namespace
