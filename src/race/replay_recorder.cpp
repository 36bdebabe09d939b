// Stand-in until replays are built: the buffers exist, nothing records.

#include "race/replay_recorder.h"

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

}  // namespace race
