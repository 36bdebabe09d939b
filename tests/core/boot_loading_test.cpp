// The boot loading state: its fifteen steps and where it ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "audio/sound_effects.h"
#include "audio/sound_output.h"
#include "content/sprite.h"
#include "content/sprite_bank.h"
#include "core/boot_fixture.h"
#include "core/boot_states.h"
#include "core/game_app.h"
#include "core/loading_states.h"
#include "core/settings.h"
#include "scene/texture_library.h"

namespace {

using core_testing::BootFixture;
using testing_support::LoggingState;

class BootLoadingTest : public BootFixture {
protected:
    void startBootLoad(bool first, bool back) {
        // Replaces the top state, so whatever lies below it on the stack stays there.
        app().states.changeState(new core::BootLoadingState(app(), first, back));
    }
    // Null as soon as another state is on top, which is how a test sees that the load has ended.
    core::BootLoadingState* loading() { return dynamic_cast<core::BootLoadingState*>(app().states.top()); }
};

// What one boot step must have loaded by the time its update is over. Rows are in ascending step
// order, because the test walks the table once alongside the steps.
struct StepLoads {
    int step;
    std::vector<int> sprites;  // loaded once the step has run
    std::vector<int> banks;
};

TEST_F(BootLoadingTest, EachStepLoadsItsSpritesAndBanks) {
    const std::vector<StepLoads> table = {
        {0,
         {1, 2, 4, 7, 8, 9, 11, 12, 15, 16, 18, 24, 26, 27, 40, 41, 42, 44, 45, 48, 50, 51, 52, 53, 54},
         {2, 13, 14, 16, 17, 22, 24}},
        {2, {28}, {0, 21, 22, 25, 43}},
        {3, {5}, {4, 15}},
        {4, {29, 30}, {}},
        {5, {}, {10}},
        {7, {31, 32, 33, 34}, {20, 27}},
        {8, {35, 36, 37, 38}, {8, 11, 12, 18, 25, 30}},
        {9, {39, 46, 49}, {}},
    };
    // These three start with values the boot has to undo: step 0 clears menuOverRace and sets the
    // track from 5 to 1, and testDrive is off by the end of step 9.
    app().menuOverRace = true;
    app().raceSetup.raceTrack = 5;
    app().raceSetup.testDrive = true;
    startBootLoad(true, false);
    size_t next = 0;
    for (int step = 0; step <= 9; ++step) {
        ticks(1);
        // The counter names the step to run next, so it reads 1 after the update that ran step 0.
        ASSERT_EQ(loading()->step, step + 1);
        if (next < table.size() && table[next].step == step) {
            for (const int s : table[next].sprites) {
                EXPECT_NE(content::loadedSprite(app().spriteSet, s), nullptr) << "step " << step << " sprite " << s;
            }
            for (const int b : table[next].banks) {
                EXPECT_NE(content::loadedBank(app().spriteSet, b), nullptr) << "step " << step << " bank " << b;
            }
            ++next;
        }
        if (step == 0) {
            // Sprites that step 0 must leave out, so that loading everything at once would fail
            // the test.
            for (const int s : {3, 6, 13, 14, 17, 25, 43}) {
                EXPECT_EQ(content::loadedSprite(app().spriteSet, s), nullptr) << s;
            }
            EXPECT_FALSE(app().menuOverRace);
            EXPECT_EQ(app().raceSetup.fixedGridSlots, 1);
            EXPECT_EQ(app().raceSetup.raceTrack, 1);
            EXPECT_EQ(content::loadedSprite(app().spriteSet, 2)->charset, 1);
            EXPECT_EQ(content::loadedSprite(app().spriteSet, 2)->letterSpacing, -1);
            EXPECT_EQ(content::loadedSprite(app().spriteSet, 7)->lineSpacing, 3);
            EXPECT_EQ(content::loadedBank(app().spriteSet, 24)->letterSpacing, -2);
        }
        if (step == 1) {
            // Step 1 only sets the need byte. The bank itself arrives with step 2, whose row in
            // the table lists bank 0.
            EXPECT_EQ(app().spriteSet.spriteBankNeeded[0], 1);
            EXPECT_EQ(content::loadedBank(app().spriteSet, 0), nullptr) << "bank 0 waits for the next bank load";
        }
        if (step == 8) {
            // Set after step 8 and before step 9, so the spacing changes still to come must skip
            // this bank; its letter spacing is expected to be 0 at the end.
            content::loadedBank(app().spriteSet, 25)->breakMode = 1;  // its spacings are left alone
        }
    }
    const content::SpriteBank* dark = content::loadedBank(app().spriteSet, 2);
    EXPECT_EQ(dark->letterSpacing, -1);
    EXPECT_EQ(dark->colour, 0xFF000000u);
    EXPECT_EQ(dark->savedColour, content::kNoTint);
    EXPECT_EQ(content::loadedBank(app().spriteSet, 22)->lineSpacing, 4);
    EXPECT_EQ(content::loadedBank(app().spriteSet, 24)->lineSpacing, 2);
    EXPECT_EQ(content::loadedBank(app().spriteSet, 14)->letterSpacing, -2);
    EXPECT_EQ(content::loadedBank(app().spriteSet, 25)->letterSpacing, 0);
    EXPECT_FALSE(app().raceSetup.testDrive);
}

TEST_F(BootLoadingTest, TheTextureStepLoadsWhatIsWantedAndTheLastStepsEndTheBoot) {
    scene::TextureLibrary& lib = *scene::textureLibrary();
    const int32_t wanted = lib.findTextureIndex(20004);
    const int32_t other = lib.findTextureIndex(30940);  // no car flags it
    ASSERT_GE(wanted, 0);
    ASSERT_GE(other, 0);
    startBootLoad(true, false);
    // Runs steps 0 to 11, so the flag set next is in place just before the texture step.
    ticks(12);
    lib.markTextureWanted(20004);
    ticks(1);  // step 12
    EXPECT_NE(lib.slots[wanted], nullptr);
    // A texture that is not wanted has the placeholder in its slot, so a slot that is not null
    // does not yet prove a load.
    EXPECT_NE(lib.slots[wanted], lib.placeholder);
    EXPECT_EQ(lib.slots[other], lib.placeholder);
    EXPECT_EQ(lib.stream, nullptr) << "the pass is closed";
    core::getSettings().language = 0;  // a language is chosen: the boot ends on the title
    // With 24 effects this makes 23 updates: all are spent in the sound step, and the step counter
    // must not move until the last effect is in.
    ticks(audio::kEffectCount - 1);    // the effects, one per update
    EXPECT_EQ(loading()->step, core::BootLoadingState::kLastStep - 1) << "one effect short";
    EXPECT_EQ(app().audio.soundEffects.loadedCount, audio::kEffectCount - 1);
    ticks(1);
    EXPECT_EQ(loading()->step, core::BootLoadingState::kLastStep);
    // Reaching kLastStep only means that step is due; it takes one more update to run it and leave
    // the state.
    ticks(1);
    EXPECT_NE(dynamic_cast<core::TitleScreen*>(app().states.top()), nullptr);
}

TEST_F(BootLoadingTest, TheBootLoadsEveryDemoEffectAndStartsTheMenuMusic) {
    core::getSettings().language = 0;
    startBootLoad(true, false);
    // The whole boot: fourteen updates for the other steps and one for each effect, 14 + 24 = 38.
    ticks(core::BootLoadingState::kLastStep + audio::kEffectCount);
    ASSERT_NE(dynamic_cast<core::TitleScreen*>(app().states.top()), nullptr);
    audio::SoundEffects& effects = app().audio.soundEffects;
    ASSERT_NE(effects.output(), nullptr);
    for (const audio::SampleSlot& slot : effects.output()->mixer.slots) {
        EXPECT_NE(slot.samples, nullptr);
    }
    EXPECT_EQ(app().audio.musicTrack, 1);
    ASSERT_NE(app().audio.musicPlayer, nullptr);
    EXPECT_NE(app().audio.musicPlayer->device, nullptr) << "track 1 plays";
    EXPECT_FALSE(app().audio.musicPlayer->error);
}

TEST_F(BootLoadingTest, AFirstStartEndsInTheLanguageListUntilALanguageIsChosenThenInTheTitle) {
    struct Case {
        uint8_t language;
        uint8_t promptFlag;  // set when the language screen is shown
        int32_t music;
    };
    // The order counts: the first case loads the effects and needs 38 updates, the second finds
    // them loaded and needs 15. Without a language the music track stays at the -1 set below; with
    // one, track 1 starts.
    for (const Case c : {Case{core::kNoLanguage, 1, -1}, Case{2, 0, 1}}) {
        core::getSettings().language = c.language;
        // Both values are reset for each case, so what the checks find was set by this boot and
        // not by the one before.
        core::getSettings().promptFlags[0] = 0;
        app().audio.musicTrack = -1;
        app().states.clearStates();
        app().states.pushState(new core::BootLoadingState(app(), true, false));
        // The first load takes one update per effect; the effects stay loaded.
        ticks(14 + (c.language == core::kNoLanguage ? audio::kEffectCount - 1 : 0));
        ASSERT_NE(loading(), nullptr) << "fifteen updates, one per step";
        ticks(1);
        // The language list and the title are both menu screens, so only the type of the state
        // tells them apart.
        const bool title = dynamic_cast<core::TitleScreen*>(app().states.top()) != nullptr;
        EXPECT_EQ(title, c.language != core::kNoLanguage) << int{c.language};
        EXPECT_TRUE(app().states.top()->isKind(core::kKindMenuScreen)) << "the language list or the title";
        EXPECT_EQ(core::getSettings().promptFlags[0], c.promptFlag) << int{c.language};
        EXPECT_EQ(app().audio.musicTrack, c.music) << int{c.language};
    }
}

TEST_F(BootLoadingTest, ALoadAfterARaceEndsInTheMainMenuOrBackWhereItCameFrom) {
    std::vector<std::string> log;
    app().states.clearStates();
    app().states.pushState(new LoggingState(app(), log, "below"));
    // The last argument asks to go back. With a state below, the load removes itself and that
    // state is resumed.
    app().states.pushState(new core::BootLoadingState(app(), false, true));
    // 15 + 23 = 38 updates, as the effects are loaded here for the first time. The loads further
    // down find them in place and take 15.
    ticks(15 + audio::kEffectCount - 1);  // the first load takes one update per effect
    EXPECT_EQ(app().states.size(), 1);
    EXPECT_EQ(log.back(), "below.resume");
    EXPECT_EQ(app().audio.musicTrack, 1);

    for (const bool back : {false, true}) {  // back with nothing below: the main menu as well
        app().states.clearStates();
        app().states.pushState(new core::BootLoadingState(app(), false, back));
        ticks(15);
        ASSERT_EQ(app().states.size(), 1) << back;
        EXPECT_TRUE(app().states.top()->isKind(core::kKindMenuScreen)) << back;
        // The main menu is a menu screen as well, so the title has to be ruled out separately.
        EXPECT_EQ(dynamic_cast<core::TitleScreen*>(app().states.top()), nullptr) << back;
    }
}

// The first argument tells whether the loader is finished, and the second counts the calls across
// updates. The count is a limit: a loader that never finishes is given up on the 25th call for 24
// effects, so the boot cannot hang in this step.
TEST(SoundEffectStepTest, TheStepEndsWhenTheEffectsAreLoadedOrTheLoaderCannotFinish) {
    int32_t calls = 0;
    EXPECT_TRUE(core::soundEffectStepDone(1, calls));
    EXPECT_EQ(calls, 1);

    calls = 0;
    for (int32_t call = 1; call <= audio::kEffectCount; ++call) {
        EXPECT_FALSE(core::soundEffectStepDone(0, calls)) << call;
    }
    EXPECT_TRUE(core::soundEffectStepDone(0, calls)) << "one call more than there are effects";
}

}  // namespace
