// The loading state with the race load, and the way out of a race.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "audio/sound_effects.h"
#include "base/random.h"
#include "content/sprite_bank.h"
#include "core/boot_fixture.h"
#include "core/game_app.h"
#include "core/loading_states.h"
#include "core/message_box.h"
#include "core/race_load.h"
#include "core/settings.h"
#include "menus/career.h"
#include "race/race_session.h"
#include "scene/texture_library.h"

namespace {

using core_testing::BootFixture;

// An id may be absent from the library. The tests look each one up and expect a loaded texture
// just for those that are found.
constexpr int32_t kRaceTextureIds[] = {20900, 30940, 30941, 30942, 30943, 30911, 30912, 30913, 30914, 30950};

class LoadingStateTest : public BootFixture {
protected:
    void SetUp() override {
        BootFixture::SetUp();
        app().states.clearStates();
    }

    // Kind 0 is the full load, kind 1 the restart that keeps the textures. The stack is emptied
    // first, so the new state is the only one and a pointer from an earlier call is out of use.
    core::LoadingState* startLoad(int32_t kind) {
        app().states.clearStates();
        app().states.pushState(new core::LoadingState(app(), kind));
        return loading();
    }
    // Null as soon as another state is on top, which is how the tests notice that a message box or
    // the race has taken over.
    core::LoadingState* loading() { return dynamic_cast<core::LoadingState*>(app().states.top()); }

    // Updates until the load is done; the number taken.
    int runLoad(core::LoadingState* state) {
        int updates = 0;
        // The limit keeps a load that never finishes from hanging the test; the caller's
        // comparison of the count fails instead. A finished load stays on the stack while no tap
        // is pending, so the pointer may still be read after each tick.
        while (state->step != state->stepCount && updates < 10000) {
            ticks(1);
            ++updates;
        }
        return updates;
    }

    // Whether each entry of the texture library holds its texture.
    std::vector<bool> loadedTextures() {
        const scene::TextureLibrary& lib = *scene::textureLibrary();
        std::vector<bool> loaded(static_cast<size_t>(lib.count));
        for (int32_t i = 0; i < lib.count; ++i) {
            // A slot with the placeholder is not null but still has no texture of its own, so it
            // counts as not loaded.
            loaded[static_cast<size_t>(i)] = lib.slots[i] != nullptr && lib.slots[i] != lib.placeholder;
        }
        return loaded;
    }
    int newlyLoaded(const std::vector<bool>& before) {
        const std::vector<bool> now = loadedTextures();
        int n = 0;
        for (size_t i = 0; i < now.size(); ++i) {
            n += now[i] && !before[i] ? 1 : 0;
        }
        return n;
    }
    // Entries loaded before that the race load released and loaded again.
    int released(const std::vector<bool>& before) {
        const scene::TextureLibrary& lib = *scene::textureLibrary();
        const std::vector<bool> now = loadedTextures();
        int n = 0;
        // A texture that was loaded before and is loaded now looks untouched, yet in this range it
        // was released and cost an update to load again. The range runs over library positions,
        // from the entry of id 1000 up to, but not including, that of id 30000. Both ids must
        // exist, which the calling test asserts first.
        for (int32_t i = lib.findTextureIndex(1000); i < lib.findTextureIndex(30000); ++i) {
            n += before[static_cast<size_t>(i)] && now[static_cast<size_t>(i)] ? 1 : 0;
        }
        return n;
    }

    bool textureLoaded(int32_t id) {
        scene::TextureLibrary& lib = *scene::textureLibrary();
        const int32_t i = lib.findTextureIndex(id);
        // The index is negative for an unknown id, so it has to be tested before it is used on the
        // slots.
        return i >= 0 && lib.slots[i] != nullptr && lib.slots[i] != lib.placeholder;
    }
};

TEST_F(LoadingStateTest, AFullLoadPaysOneUpdateForEachTextureItLoads) {
    scene::TextureLibrary& lib = *scene::textureLibrary();
    ASSERT_GE(lib.findTextureIndex(1000), 0);
    ASSERT_GE(lib.findTextureIndex(30000), 0);
    int present = 0;
    for (const int32_t id : kRaceTextureIds) {
        present += lib.findTextureIndex(id) >= 0 ? 1 : 0;
    }
    // Without at least one race texture in the library the checks further down would pass without
    // testing anything.
    ASSERT_GT(present, 0);
    audio::playMusic(app().audio, 3);
    core::LoadingState* state = startLoad(0);
    // The step count allows for every library entry, but entries that are passed over cost no
    // update. With 7 fixed steps, a library of 100 entries and 30 of them loaded, stepCount is 107
    // while the load ends after 37 updates.
    EXPECT_EQ(state->stepCount, core::kRaceLoadFixedSteps + lib.count);
    EXPECT_FALSE(app().audio.musicPlaying);
    EXPECT_EQ(app().audio.musicTrack, -1);
    // One update for each texture the pass really loads: the race's own,
    // the scene's and the cars'.
    std::vector<bool> before = loadedTextures();
    int updates = runLoad(state);
    EXPECT_EQ(updates, core::kRaceLoadFixedSteps + newlyLoaded(before));
    EXPECT_GE(newlyLoaded(before), present);
    for (const int32_t id : kRaceTextureIds) {
        EXPECT_EQ(textureLoaded(id), lib.findTextureIndex(id) >= 0) << id;
    }
    EXPECT_NE(app().raceSession, nullptr);
    EXPECT_TRUE(app().raceSetup.replayRecording);
    EXPECT_EQ(lib.stream, nullptr) << "the pass is closed";

    // Textures still loaded from the race before, above the range the load
    // releases, are passed over.
    before = loadedTextures();
    int kept = 0;
    for (int32_t i = lib.findTextureIndex(30000); i < lib.count; ++i) {
        kept += before[static_cast<size_t>(i)] ? 1 : 0;
    }
    // At least one texture must have survived from the first load, or the second run would not
    // show that such entries are skipped.
    ASSERT_GT(kept, 0);
    state = startLoad(0);
    updates = runLoad(state);
    // Entries that were empty before and entries that were released and filled again each cost one
    // update; the kept ones cost none.
    EXPECT_EQ(updates, core::kRaceLoadFixedSteps + newlyLoaded(before) + released(before));
}

TEST_F(LoadingStateTest, ARestartKeepsItsTexturesAndHasSevenSteps) {
    core::GameSettings& settings = core::getSettings();
    settings.assistPreset = 2;
    // Values that the preset has to overwrite. The expected flags come from applying the same
    // preset to a copy, so the test does not repeat the preset's contents.
    settings.assistFlags = {9, 9, 9, 9};
    core::GameSettings expected = settings;
    core::applyAssistPreset(expected);
    core::LoadingState* state = startLoad(1);
    EXPECT_EQ(state->stepCount, core::kRaceLoadFixedSteps);
    EXPECT_EQ(runLoad(state), core::kRaceLoadFixedSteps);
    for (const int32_t id : kRaceTextureIds) {
        EXPECT_FALSE(textureLoaded(id)) << id;
    }
    EXPECT_EQ(settings.assistFlags, expected.assistFlags) << "the last step applies the preset";
}

TEST_F(LoadingStateTest, StepsOutsideTheLoadAreRefused) {
    for (int32_t step : {-1, 8}) {
        const int32_t before = step;
        // A refused step must come back unchanged, so that a caller does not move on by mistake. A
        // null step pointer gets the same answer.
        EXPECT_EQ(core::loadRaceStep(app(), &step, 7, true), core::kRaceLoadBadStep);
        EXPECT_EQ(step, before);
    }
    EXPECT_EQ(core::loadRaceStep(app(), nullptr, 7, true), core::kRaceLoadBadStep);
}

TEST_F(LoadingStateTest, TheDoneLoadBlinksItsPromptAndCountsOnlyATapStillPendingWhenItEnds) {
    app().raceSetup.raceTrack = 3;
    core::LoadingState* state = startLoad(1);
    // The seven steps take seven updates, and the eighth is the first to find the load done. A tap
    // after five updates meets that one as its third update and has run out. A tap after six, as
    // in the second half of the test, meets it as its second and still counts.
    ticks(5);  // steps 0 to 4
    tapAt(100, 100);
    ticks(3);  // steps 5 and 6, then done: the tap has gone by
    ASSERT_EQ(loading(), state);
    ASSERT_EQ(state->step, state->stepCount);
    int visible = 0;
    // Thirty updates are two whole periods of 15, so the prompt shows for 2 * 7 = 14 of them
    // whatever the update count was at the start.
    for (int i = 0; i < 30; ++i) {
        ticks(1);
        EXPECT_EQ(state->promptVisible, app().updateCount % 15 < 7);
        visible += state->promptVisible ? 1 : 0;
    }
    EXPECT_EQ(visible, 14) << "7 of every 15 updates";
    EXPECT_EQ(loading(), state) << "no tap, no race";

    state = startLoad(1);
    ticks(6);  // steps 0 to 5
    tapAt(100, 100);
    ticks(2);  // step 6, then done with the tap still pending
    const core::GameState* race = app().states.top();
    ASSERT_NE(race, nullptr);
    EXPECT_TRUE(race->isKind(core::kKindRaceState));
    EXPECT_EQ(app().audio.musicTrack, menus::trackMusic(3));
    EXPECT_EQ(app().spriteSet.spriteBankNeeded[16], 0);
}

TEST_F(LoadingStateTest, AFailedStepShowsAMessageAndGoesBackToTheMenus) {
    // Removed after the set-up, so the boot still had the whole folder and the race load is the
    // first to miss the file.
    std::filesystem::remove(folder.file("textureslib.bar"));
    startLoad(0);
    ticks(7);  // step 6 finds no texture stream
    auto* box = dynamic_cast<core::MessageBoxState*>(app().states.top());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->messageStyle, core::kMessageOneButton);
    EXPECT_NE(dynamic_cast<core::LoadingState*>(app().states.at(0)), nullptr) << "the loading screen stays below";
    // The box has to be fully open before it takes a tap. Then one update takes the tap, the fade
    // steps close the box, and one more lets the loading state underneath leave for the menus.
    ticks(core::MessageBoxState::kFadeSteps);
    const core::MessageBoxButton& ok = box->buttons[3];
    tapAt((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    ticks(1 + core::MessageBoxState::kFadeSteps);
    ASSERT_NE(loading(), nullptr);
    ticks(1);
    EXPECT_NE(dynamic_cast<core::BootLoadingState*>(app().states.top()), nullptr);
    EXPECT_EQ(app().states.size(), 1);
    EXPECT_EQ(app().raceSession, nullptr);
    ticks(15 + audio::kEffectCount - 1);  // the effects load one per update
    ASSERT_NE(app().states.top(), nullptr);
    EXPECT_TRUE(app().states.top()->isKind(core::kKindMenuScreen));
}

TEST_F(LoadingStateTest, LeavingAReplayRestoresTheSettingsOfBeforeIt) {
    core::GameSettings& settings = core::getSettings();
    settings.assistPreset = 3;
    core::applyAssistPreset(settings);
    core::SettingsWord before = 0;
    core::packSettingsWord(settings, before);
    app().replayRecorder.seed = 12345;
    app().raceSession.reset(new race::RaceSession());

    // Leaving into the replay puts the recorder's seed into the race's random numbers, drops the
    // session and starts a load that keeps its textures.
    EXPECT_EQ(core::leaveRace(app(), true, true), 0);
    EXPECT_TRUE(app().raceSetup.replayPlayback);
    EXPECT_FALSE(app().raceSetup.replayRecording);
    EXPECT_EQ(base::raceRandom().seed, 12345u);
    EXPECT_EQ(app().raceSession, nullptr);
    const core::LoadingState* restart = loading();
    ASSERT_NE(restart, nullptr);
    EXPECT_NE(restart->keepTextures, 0);

    settings.assistPreset = 1;  // what the replay applies
    core::applyAssistPreset(settings);
    // The preset was changed from 3 to 1 in between, so the two packed words can only match if
    // leaving the replay puts the earlier settings back.
    EXPECT_EQ(core::leaveRace(app(), false, false), 0);
    core::SettingsWord after = 0;
    core::packSettingsWord(settings, after);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(app().raceSetup.replayPlayback);
    EXPECT_NE(dynamic_cast<core::BootLoadingState*>(app().states.top()), nullptr);
}

}  // namespace
