#include "race/replay_recorder.h"

#include <algorithm>

#include "base/alloc_hooks.h"
#include "base/random.h"
#include "core/game_app.h"
#include "core/settings.h"

namespace race {
namespace {

// A run log: values and lengths of capacity runs, and the current run.
struct RunLog {
    uint32_t* values;
    uint32_t* lengths;
    int32_t& index;
    int32_t capacity;
};

// The value extends the current run when it equals it, else starts the
// next one; false when the log is full (nothing is written then).
bool appendToRun(const RunLog& log, uint32_t value) {
    if (log.index != -1 && log.values[log.index] == value) {
        ++log.lengths[log.index];
        return true;
    }
    if (log.index >= log.capacity - 1) {
        return false;
    }
    ++log.index;
    log.values[log.index] = value;
    log.lengths[log.index] = 1;
    return true;
}

// One step of playback through a run log: whether the current run has
// been used up, in which case the next one begins. The caller has checked
// that index < runCount.
bool runEnded(const uint32_t* lengths, int32_t& index, int32_t tick, int32_t& runStart) {
    if (tick == 0) {
        runStart = 0;
    }
    if (static_cast<uint32_t>(tick - runStart) >= lengths[index]) {
        ++index;
        runStart = tick;
        return true;
    }
    return false;
}

void clearLogs(ReplayRecorder& r) {
    std::fill_n(r.keyValues, kKeyRunCapacity, 0u);
    std::fill_n(r.keyRunLengths, kKeyRunCapacity, 0u);
    std::fill_n(r.settingsValues, kSettingsRunCapacity, 0u);
    std::fill_n(r.settingsRunLengths, kSettingsRunCapacity, 0u);
}

}  // namespace

void initReplayRecorder(ReplayRecorder& recorder) {
    releaseReplayRecorder(recorder);
    recorder.keyCapacity = kKeyRunCapacity;
    recorder.keyValues = base::allocArray<uint32_t>(kKeyRunCapacity);
    recorder.keyRunLengths = base::allocArray<uint32_t>(kKeyRunCapacity);
    recorder.settingsValues = base::allocArray<uint32_t>(kSettingsRunCapacity);
    recorder.settingsRunLengths = base::allocArray<uint32_t>(kSettingsRunCapacity);
}

void releaseReplayRecorder(ReplayRecorder& recorder) {
    base::freeArray(recorder.keyValues);
    base::freeArray(recorder.keyRunLengths);
    base::freeArray(recorder.settingsValues);
    base::freeArray(recorder.settingsRunLengths);
    recorder = ReplayRecorder{};
}

bool hasReplayArrays(const ReplayRecorder& r) {
    return r.keyValues != nullptr && r.keyRunLengths != nullptr && r.settingsValues != nullptr &&
           r.settingsRunLengths != nullptr;
}

void startReplayRecording(core::GameApp& app) {
    ReplayRecorder& r = app.replayRecorder;
    // bounded: without its arrays the recorder records nothing.
    if (app.raceSetup.twoPlayerRace || app.raceSetup.replayPlayback || !hasReplayArrays(r)) {
        return;
    }
    app.raceSetup.replayRecording = true;
    r.seed = base::raceRandom().seed;
    clearLogs(r);
    r.keyIndex = -1;
    r.keyTick = 0;
    r.keyRunCount = 0;
    r.settingsIndex = -1;
    r.settingsRunCount = 0;
    r.overflow = false;
    r.pickedOpponents = true;
}

void stopReplayRecording(core::GameApp& app) {
    ReplayRecorder& r = app.replayRecorder;
    app.raceSetup.replayRecording = false;
    r.keyRunCount = r.keyIndex + 1;
    r.settingsRunCount = r.settingsIndex + 1;
}

void startReplayPlayback(core::GameApp& app) {
    ReplayRecorder& r = app.replayRecorder;
    // A race left before its end has logs without counts: what was recorded
    // up to there plays back.
    if (app.raceSetup.replayRecording) {
        stopReplayRecording(app);
    }
    app.raceSetup.replayRecording = false;
    app.raceSetup.replayPlayback = true;
    r.keyIndex = 0;
    r.settingsIndex = 0;
    r.keyTick = 0;
    r.settingsTick = 0;
    core::packSettingsWord(core::getSettings(), r.savedSettings);
    base::raceRandom().seed = r.seed;
}

void endReplayPlayback(core::GameApp& app) {
    if (app.raceSetup.replayPlayback) {
        app.raceSetup.replayPlayback = false;
        applySettingsWord(app.replayRecorder);
    }
}

void recordReplayValue(ReplayRecorder& r, uint32_t value) {
    if (r.overflow || !hasReplayArrays(r)) {
        return;
    }
    r.overflow = !appendToRun({r.keyValues, r.keyRunLengths, r.keyIndex, r.keyCapacity}, value);
    ++r.keyTick;
}

void recordSettingsWord(ReplayRecorder& r) {
    if (r.overflow || !hasReplayArrays(r)) {
        return;
    }
    core::SettingsWord word = 0;
    core::packSettingsWord(core::getSettings(), word);
    r.overflow = !appendToRun({r.settingsValues, r.settingsRunLengths, r.settingsIndex, kSettingsRunCapacity}, word);
}

uint32_t nextKeyValue(ReplayRecorder& r) {
    if (!hasReplayArrays(r) || r.keyIndex < 0 || r.keyIndex >= r.keyRunCount) {
        return 0;
    }
    if (runEnded(r.keyRunLengths, r.keyIndex, r.keyTick, r.keyRunStart) && r.keyIndex >= r.keyRunCount) {
        return 0;
    }
    ++r.keyTick;
    return r.keyValues[r.keyIndex];
}

uint32_t nextReplayValue(ReplayRecorder& r) {
    // Past the last run the last run's word stays; before any run, the
    // player's own.
    const auto lastWord = [&r] { return r.settingsIndex >= 1 ? r.settingsValues[r.settingsIndex - 1] : r.savedSettings; };
    if (!hasReplayArrays(r) || r.settingsIndex < 0) {
        return r.savedSettings;
    }
    // bounded: the index is tested with >=, so that playback past the last
    // run never reads beyond the log.
    if (r.settingsIndex >= r.settingsRunCount) {
        return lastWord();
    }
    if (runEnded(r.settingsRunLengths, r.settingsIndex, r.settingsTick, r.settingsRunStart) &&
        r.settingsIndex >= r.settingsRunCount) {
        return lastWord();
    }
    ++r.settingsTick;
    return r.settingsValues[r.settingsIndex];
}

void applySettingsWord(const ReplayRecorder& recorder) {
    core::unpackSettingsWord(core::getSettings(), recorder.savedSettings);
}

}  // namespace race
