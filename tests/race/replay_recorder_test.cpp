// The replay recorder's run logs: runs of equal values, their limits, the
// playback that follows them update by update and past their end, the
// settings restored when a replay is left, and a recorder without arrays.

#include "race/replay_recorder.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/alloc_hooks.h"
#include "base/random.h"
#include "core/game_app.h"
#include "core/settings.h"
#include "support/app_fixture.h"

namespace {

// The recorder keeps two logs, one of keys and one of settings words, each as runs of a value and
// its length. The helpers feed or read one value per update, the way a race would.
class ReplayRecorderTest : public testing_support::AppFixture {
protected:
    race::ReplayRecorder& recorder() { return app().replayRecorder; }
    void record(const std::vector<uint32_t>& keys) {
        for (const uint32_t k : keys) {
            race::recordReplayValue(recorder(), k);
        }
    }
    // Each call moves the playback on, so a second call goes on where the first ended.
    std::vector<uint32_t> playKeys(int n) {
        std::vector<uint32_t> out;
        for (int i = 0; i < n; ++i) {
            out.push_back(race::nextKeyValue(recorder()));
        }
        return out;
    }
    // The assist preset in force, as the settings word carries it.
    void usePreset(int16_t preset) {
        core::GameSettings& s = core::getSettings();
        s.assistPreset = preset;
        // The preset is applied as well as set, so the settings that follow from it change along
        // with it.
        core::applyAssistPreset(s);
    }
    int16_t presetNow() { return core::getSettings().assistPreset; }
};

// 500, 3 and 2 equal values make three runs. Playback asks for 508 values, three more than the 505
// recorded, and those three come back as 0.
TEST_F(ReplayRecorderTest, EqualValuesMakeOneRunAndPlaybackFollowsTheRunsThenGivesNoKeys) {
    race::startReplayRecording(app());
    ASSERT_TRUE(app().raceSetup.replayRecording);
    record(std::vector<uint32_t>(500, 0x1204));
    EXPECT_EQ(recorder().keyIndex, 0) << "a race whose input never changes records one run";
    EXPECT_EQ(recorder().keyRunLengths[0], 500u);
    record({7, 7, 7, 0x5, 0x5});
    race::stopReplayRecording(app());
    EXPECT_FALSE(app().raceSetup.replayRecording);
    EXPECT_EQ(recorder().keyRunCount, 3);

    race::startReplayPlayback(app());
    const std::vector<uint32_t> played = playKeys(508);
    EXPECT_EQ(std::vector<uint32_t>(played.begin(), played.begin() + 500), std::vector<uint32_t>(500, 0x1204));
    EXPECT_EQ(std::vector<uint32_t>(played.begin() + 500, played.end()),
              (std::vector<uint32_t>{7, 7, 7, 5, 5, 0, 0, 0}))
        << "past the last run no keys";
}

TEST_F(ReplayRecorderTest, The16384thRunIsTheLastAndTheNextChangeStopsBothLogs) {
    race::startReplayRecording(app());
    // Each value differs from the one before, so each takes a run of its own and the log is
    // exactly full after the loop.
    for (uint32_t v = 0; v < race::kKeyRunCapacity; ++v) {
        race::recordReplayValue(recorder(), v);
    }
    EXPECT_FALSE(recorder().overflow);
    race::recordReplayValue(recorder(), race::kKeyRunCapacity - 1);
    EXPECT_EQ(recorder().keyRunLengths[race::kKeyRunCapacity - 1], 2u) << "the last run still grows";
    // A new value would need one run more than there is room for. The overflow is marked and the
    // index stays on the last run.
    race::recordReplayValue(recorder(), 123456);
    EXPECT_TRUE(recorder().overflow);
    EXPECT_EQ(recorder().keyIndex, race::kKeyRunCapacity - 1);
    usePreset(1);
    race::recordSettingsWord(recorder());
    // -1 means that no settings run was begun: the word was refused although its own log was
    // empty.
    EXPECT_EQ(recorder().settingsIndex, -1) << "a full log stops the other as well";
}

// Presets 1 and 3 alternate, two updates each, so update / 2 is the run and its parity gives the
// preset. Run 127, the last, is odd and holds 3, the preset that must stay past the end.
TEST_F(ReplayRecorderTest, The128thSettingsRunIsTheLastAndPlaybackKeepsTheLastRunsWordPastTheEnd) {
    race::startReplayRecording(app());
    for (int run = 0; run < race::kSettingsRunCapacity; ++run) {
        usePreset(static_cast<int16_t>(run % 2 == 0 ? 1 : 3));
        race::recordSettingsWord(recorder());
        race::recordSettingsWord(recorder());
    }
    EXPECT_FALSE(recorder().overflow);
    EXPECT_EQ(recorder().settingsIndex, race::kSettingsRunCapacity - 1);
    // Differs from the last run's preset, so it cannot lengthen that run and needs a 129th.
    usePreset(2);
    race::recordSettingsWord(recorder());
    EXPECT_TRUE(recorder().overflow);
    race::stopReplayRecording(app());

    // Set before the playback starts, since that is when the player's settings are kept for
    // endReplayPlayback to restore.
    usePreset(4);  // the player's own
    race::startReplayPlayback(app());
    for (int update = 0; update < 2 * race::kSettingsRunCapacity; ++update) {
        core::unpackSettingsWord(core::getSettings(), race::nextReplayValue(recorder()));
        ASSERT_EQ(presetNow(), (update / 2) % 2 == 0 ? 1 : 3) << "update " << update;
    }
    for (int update = 0; update < 5; ++update) {
        core::unpackSettingsWord(core::getSettings(), race::nextReplayValue(recorder()));
        EXPECT_EQ(presetNow(), 3) << "past the end the last run's word stays, never word 0";
    }
    race::endReplayPlayback(app());
    EXPECT_EQ(presetNow(), 4) << "the player's settings are back";
}

// With a single run, the first and the last are the same. Updates 0 and 1 are recorded, 2 and 3
// lie past the end, and all four give preset 2 over the player's 3.
TEST_F(ReplayRecorderTest, ASingleSettingsRunStaysPastItsEnd) {
    usePreset(2);
    race::startReplayRecording(app());
    race::recordSettingsWord(recorder());
    race::recordSettingsWord(recorder());
    race::stopReplayRecording(app());
    usePreset(3);
    race::startReplayPlayback(app());
    for (int update = 0; update < 4; ++update) {
        core::unpackSettingsWord(core::getSettings(), race::nextReplayValue(recorder()));
        EXPECT_EQ(presetNow(), 2) << "update " << update;
    }
}

TEST_F(ReplayRecorderTest, StartingAReplayRewindsKeepsThePlayersWordAndSeedsTheRaceStream) {
    base::raceRandom().seed = 4242;
    race::startReplayRecording(app());
    EXPECT_EQ(recorder().seed, 4242u);
    // Moves the stream off the recorded seed, so the 4242 checked below must have been put back by
    // the playback.
    base::raceRandom().next();
    record({1, 1, 2});
    race::stopReplayRecording(app());
    usePreset(5);
    race::startReplayPlayback(app());
    EXPECT_TRUE(app().raceSetup.replayPlayback);
    EXPECT_EQ(base::raceRandom().seed, 4242u);
    EXPECT_EQ(playKeys(4), (std::vector<uint32_t>{1, 1, 2, 0}));
    // Asked for while the replay is still playing, so it has to be refused; endReplayPlayback
    // comes only afterwards.
    race::startReplayRecording(app());
    EXPECT_FALSE(app().raceSetup.replayRecording) << "a replay never records";
    race::endReplayPlayback(app());
    EXPECT_FALSE(app().raceSetup.replayPlayback);
}

TEST_F(ReplayRecorderTest, WithoutItsArraysTheRecorderNeitherRecordsNorPlaysBack) {
    // The arrays the recorder already has must go first, so that the init below has to allocate
    // and fails.
    race::releaseReplayRecorder(recorder());
    const base::AllocHooks saved = base::allocHooks();
    base::allocHooks().allocate = [](size_t) -> void* { return nullptr; };
    race::initReplayRecorder(recorder());
    // The failing allocator is in force for the init alone; the calls that follow run with the
    // normal one.
    base::allocHooks() = saved;
    EXPECT_FALSE(race::hasReplayArrays(recorder()));
    race::startReplayRecording(app());
    EXPECT_FALSE(app().raceSetup.replayRecording);
    // Both calls have to return without writing, as there are no runs to write to.
    race::recordReplayValue(recorder(), 9);
    race::recordSettingsWord(recorder());
    usePreset(3);
    race::startReplayPlayback(app());
    EXPECT_EQ(race::nextKeyValue(recorder()), 0u);
    // Without a log the word handed out is that of the player's settings, so unpacking it changes
    // nothing and preset 3 stays.
    core::unpackSettingsWord(core::getSettings(), race::nextReplayValue(recorder()));
    EXPECT_EQ(presetNow(), 3) << "the player's own settings";
    race::endReplayPlayback(app());
}

}  // namespace
