#pragma once
// The replay recorder embedded in GameApp.

#include <cstdint>
#include <vector>

namespace core {
class GameApp;
}

namespace race {

struct ReplayRecorder {
    std::vector<uint8_t> inputLog;     // 65,536 bytes
    std::vector<uint8_t> settingsLog;  // 65,536 bytes
    std::vector<uint8_t> runLogA;      // 512 bytes
    std::vector<uint8_t> runLogB;      // 512 bytes
    int32_t capacity = 0;
    uint32_t seed = 0;
    uint32_t settingsWord = 0;
    int32_t readPositionA = 0;
    int32_t readPositionB = 0;
};

void initReplayRecorder(ReplayRecorder& recorder);
void releaseReplayRecorder(ReplayRecorder& recorder);
// Unless a two-player race or a replay is under way: records from now on,
// from the race random stream's current seed, with empty logs.
void startReplayRecording(core::GameApp& app);
// Recording ends with the race.
void stopReplayRecording(core::GameApp& app);
// One tick of the player's input: (tilt as 16 bits) << 8 | keys. Nothing
// is written yet.
void recordReplayValue(ReplayRecorder& recorder, uint32_t value);
// The next recorded value of a replay; 0 past the last (and, until replays
// are written, always).
uint32_t nextReplayValue(ReplayRecorder& recorder);
// Writes the settings saved before a replay back into GameSettings.
void applySettingsWord(const ReplayRecorder& recorder);

}  // namespace race
