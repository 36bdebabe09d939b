#include "content/internal/frame_records.h"

#include <algorithm>
#include <vector>

namespace content {

int32_t checkFrames(const uint8_t* records, int32_t recordCount, const uint8_t* frameCounts, const uint16_t* frameFirst,
                    int32_t frameCount) {
    for (int32_t f = 0; f < frameCount; ++f) {
        if (int32_t{frameFirst[f]} + frameCounts[f] > recordCount) {
            return kFrameOutsideRecords;
        }
    }
    // Depth-first over the nested records. A frame met again while it is
    // still on the path nests itself; the path never grows past the deepest
    // nesting the draw calls allow.
    enum : uint8_t { kNew, kOnPath, kDone };
    std::vector<uint8_t> state(static_cast<size_t>(std::max(frameCount, 0)), kNew);
    std::vector<int32_t> height(state.size(), 1);  // frames on the longest chain below, itself included
    std::vector<int64_t> draws(state.size(), 0);   // module draws of the frame's records so far
    // A frame's draws are its own module records and the draws of the
    // frames it nests, each counted when that frame is done.
    const auto addDraws = [&](int32_t frame, int64_t more) {
        draws[frame] += more;
        return draws[frame] <= kMaxFrameDraws;
    };
    struct Step {
        int32_t frame;
        int32_t next;  // the frame's next record to follow
    };
    std::vector<Step> path;
    for (int32_t root = 0; root < frameCount; ++root) {
        if (state[root] != kNew) {
            continue;
        }
        state[root] = kOnPath;
        path.push_back({root, 0});
        while (!path.empty()) {
            const int32_t frame = path.back().frame;
            if (path.back().next < frameCounts[frame]) {
                const FrameModule r = frameModuleAt(records, frameFirst[frame] + path.back().next++);
                if (!r.nested()) {
                    if (!addDraws(frame, 1)) {
                        return kFrameDrawsTooMuch;
                    }
                    continue;
                }
                if (r.module >= frameCount) {
                    continue;
                }
                if (state[r.module] == kOnPath) {
                    return kFrameNestsItself;
                }
                if (state[r.module] == kNew) {
                    if (static_cast<int32_t>(path.size()) >= kMaxFrameNesting) {
                        return kFrameNestsItself;
                    }
                    state[r.module] = kOnPath;
                    path.push_back({r.module, 0});
                    continue;
                }
                height[frame] = std::max(height[frame], height[r.module] + 1);
                if (!addDraws(frame, draws[r.module])) {
                    return kFrameDrawsTooMuch;
                }
            } else {
                state[frame] = kDone;
                path.pop_back();
                if (!path.empty()) {
                    const int32_t parent = path.back().frame;
                    height[parent] = std::max(height[parent], height[frame] + 1);
                    if (!addDraws(parent, draws[frame])) {
                        return kFrameDrawsTooMuch;
                    }
                }
            }
            if (height[frame] > kMaxFrameNesting) {
                return kFrameNestsItself;
            }
        }
    }
    return kFramesSound;
}

bool checkAnimations(int32_t animationFrameTotal, const uint8_t* counts, const uint16_t* first,
                     int32_t animationCount) {
    for (int32_t a = 0; a < animationCount; ++a) {
        if (int32_t{first[a]} + counts[a] > animationFrameTotal) {
            return false;
        }
    }
    return true;
}

}  // namespace content
