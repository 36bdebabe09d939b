// Stand-in until replays are built: the buffers exist and recording starts,
// but nothing is written into them.

#include "race/replay_recorder.h"

#include <algorithm>

#include "base/random.h"
#include "core/game_app.h"
#include "core/settings.h"

namespace race {

void initReplayRecorder(ReplayRecorder& recorder) {
    recorder.inputLog.assign(65536, 0);
    recorder.settingsLog.assign(65536, 0);
    recorder.runLogA.assign(512, 0);
    recorder.runLogB.assign(512, 0);
    recorder.capacity = 16384;
}

void releaseReplayRecorder(ReplayRecorder& recorder) {
    recorder = ReplayRecorder{};
}

void startReplayRecording(core::GameApp& app) {
    if (app.raceSetup.twoPlayerRace || app.raceSetup.replayPlayback) {
        return;
    }
    app.raceSetup.replayRecording = true;
    ReplayRecorder& recorder = app.replayRecorder;
    recorder.seed = base::raceRandom().seed;
    for (std::vector<uint8_t>* log :
         {&recorder.inputLog, &recorder.settingsLog, &recorder.runLogA, &recorder.runLogB}) {
        std::fill(log->begin(), log->end(), uint8_t{0});
    }
}

void stopReplayRecording(core::GameApp& app) {
    app.raceSetup.replayRecording = false;
}

void recordReplayValue(ReplayRecorder&, uint32_t) {}

uint32_t nextReplayValue(ReplayRecorder&) {
    return 0;
}

void applySettingsWord(const ReplayRecorder& recorder) {
    core::unpackSettingsWord(core::getSettings(), recorder.settingsWord);
}

}  // namespace race
