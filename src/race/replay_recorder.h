#pragma once
// The replay recorder embedded in GameApp: it logs one single race so that
// the race can be driven again identically. It keeps the race random
// stream's seed at the start, the player's key value of every race tick
// and the settings word of every race-state update, each log as runs of
// equal values, and whether the race load picked the opponents. A replay
// loads the race again from that seed and feeds the logged values back.

#include <cstdint>

namespace core {
class GameApp;
}

namespace race {

constexpr int32_t kKeyRunCapacity = 16384;
constexpr int32_t kSettingsRunCapacity = 128;

struct ReplayRecorder {
    // Each array is allocated once at program start through the hooks;
    // null when that failed, and then nothing records or plays back.
    uint32_t* keyValues = nullptr;           // kKeyRunCapacity: the value of each key run
    uint32_t* keyRunLengths = nullptr;       // ticks of each key run
    uint32_t* settingsValues = nullptr;      // kSettingsRunCapacity: the word of each settings run
    uint32_t* settingsRunLengths = nullptr;  // updates of each settings run
    int32_t keyIndex = -1;                   // current key run; -1 while the log is empty
    int32_t keyRunCount = 0;                 // key runs, set when recording ends
    int32_t settingsIndex = -1;              // current settings run; -1 while the log is empty
    int32_t settingsRunCount = 0;            // settings runs, set when recording ends
    int32_t keyCapacity = 0;                 // kKeyRunCapacity once the arrays exist
    int32_t keyTick = 0;                     // ticks recorded, or ticks played back
    int32_t keyRunStart = 0;                 // playback: keyTick at which the current run began
    int32_t settingsTick = 0;                // updates played back
    int32_t settingsRunStart = 0;            // playback: settingsTick at which the current run began
    uint32_t seed = 0;                       // the race random stream's seed when recording started
    uint32_t savedSettings = 0;              // the player's own settings word, kept during a replay
    bool overflow = false;                   // a log filled up: both logs stopped there
    // Whether the recorded race's load picked its opponents: a restart
    // keeps the field it had, and its replay must do the same.
    bool pickedOpponents = true;
};

// Allocates the four arrays, cleared; an allocation that fails leaves its
// array null (and recording off for good).
void initReplayRecorder(ReplayRecorder& recorder);
void releaseReplayRecorder(ReplayRecorder& recorder);
bool hasReplayArrays(const ReplayRecorder& recorder);

// At step 0 of every race load: unless a two-player race or a replay is
// under way, records from now on, from the race random stream's current
// seed, with empty logs.
void startReplayRecording(core::GameApp& app);
// The race is over: recording ends and the run counts are fixed.
void stopReplayRecording(core::GameApp& app);
// Prepares playback of the recording (leaveRace into a replay): the logs
// rewound, the player's settings word kept, the race stream on the seed.
void startReplayPlayback(core::GameApp& app);
// Playback ends (the race is left) and the player's settings come back.
void endReplayPlayback(core::GameApp& app);

// One tick of the player's input: (tilt as 16 bits) << 8 | keys.
void recordReplayValue(ReplayRecorder& recorder, uint32_t value);
// The settings word of this update.
void recordSettingsWord(ReplayRecorder& recorder);
// The player's key value of this tick during a replay; 0 past the last run.
uint32_t nextKeyValue(ReplayRecorder& recorder);
// The settings word of this update during a replay; past the last run the
// last run's word stays.
uint32_t nextReplayValue(ReplayRecorder& recorder);
// Writes the settings saved before a replay back into GameSettings.
void applySettingsWord(const ReplayRecorder& recorder);

}  // namespace race
