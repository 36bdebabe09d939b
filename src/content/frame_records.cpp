/*
 * Loads the frame and animation tables of an entry and proves their runs and nesting sound before
 * use. The two read functions take fields from an EntryReader in stream order into a FrameTables,
 * then pass the finished tables to checkFrames or checkAnimations, whose verdict decides the
 * result. On failure they return at once and leave whatever they allocated in the FrameTables,
 * where freeFrameTables can release it.
 */
#include "content/internal/frame_records.h"

#include <algorithm>
#include <vector>

#include "base/alloc_hooks.h"
#include "content/entry_reader.h"

namespace content {

int32_t checkFrames(const uint8_t* records, int32_t recordCount, const uint8_t* frameCounts, const uint16_t* frameFirst,
                    int32_t frameCount) {
    // Must come first: the walk below reads records through frameModuleAt, which has no bounds
    // check of its own.
    for (int32_t f = 0; f < frameCount; ++f) {
        // At most 65535 + 255, so the sum cannot overflow. An empty frame may start right at
        // recordCount.
        if (int32_t{frameFirst[f]} + frameCounts[f] > recordCount) {
            return kFrameOutsideRecords;
        }
    }
    // Depth-first over the nested records. A frame met again while it is
    // still on the path nests itself; the path never grows past the deepest
    // nesting the draw calls allow.
    enum : uint8_t { kNew, kOnPath, kDone };
    std::vector<uint8_t> state(static_cast<size_t>(std::max(frameCount, 0)), kNew);
    // The path length alone misses depth below finished frames: a path of 15 that meets a done
    // frame of height 20 makes a chain of 35, over the limit of 32.
    std::vector<int32_t> height(state.size(), 1);  // frames on the longest chain below, itself included
    // A frame of 255 modules nested 255 times gives 65025 and passes; a frame nesting that one
    // twice reaches 130050 and fails.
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
    // Every frame is tried as a root, so frames that no other frame nests are checked too.
    // Finished ones are skipped, so each record is followed only once.
    for (int32_t root = 0; root < frameCount; ++root) {
        if (state[root] != kNew) {
            continue;
        }
        state[root] = kOnPath;
        path.push_back({root, 0});
        while (!path.empty()) {
            const int32_t frame = path.back().frame;
            if (path.back().next < frameCounts[frame]) {
                // next moves on before the nested frame is pushed, so the parent resumes at its
                // following record.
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
                // The nested frame is already done, so its totals are final and are added again
                // for this use without another walk.
                height[frame] = std::max(height[frame], height[r.module] + 1);
                if (!addDraws(frame, draws[r.module])) {
                    return kFrameDrawsTooMuch;
                }
            } else {
                state[frame] = kDone;
                path.pop_back();
                if (!path.empty()) {
                    const int32_t parent = path.back().frame;
                    // The nested frame was new when its record was followed, so its totals reach
                    // the parent only now that it is done.
                    height[parent] = std::max(height[parent], height[frame] + 1);
                    if (!addDraws(parent, draws[frame])) {
                        return kFrameDrawsTooMuch;
                    }
                }
            }
            // After a pop this still tests the finished frame; the parent's raised height is
            // tested on the parent's own next pass.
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

void freeFrameTables(FrameTables& t) {
    base::freeArray(t.frameModuleCounts);
    base::freeArray(t.frameFirst);
    base::freeArray(t.frameModules);
    base::freeArray(t.animationFrameCounts);
    base::freeArray(t.animationFirst);
    base::freeArray(t.animationFrames);
    // Zeroed along with the tables, so a loop bound by a count makes no pass over freed memory.
    t.frameCount = 0;
    t.frameModuleTotal = 0;
    t.animationCount = 0;
    t.animationFrameTotal = 0;
}

int32_t readFrameTables(FrameTables& t, EntryReader& in, uint8_t** rects) {
    const int32_t total = in.s16();
    // A failed read also gives 0, so only ok() tells it from an empty table. Stored counts from
    // 0x8000 up come out negative and are refused.
    if (!in.ok() || total < 0) {
        return kTablesBadFrameModules;
    }
    t.frameModuleTotal = total;
    t.frameModules = base::allocArray<uint8_t>(int64_t{total} * kFrameModuleBytes);
    // A null table is accepted only when total is 0.
    if ((total > 0 && t.frameModules == nullptr) || !in.read(t.frameModules, total * kFrameModuleBytes)) {
        return kTablesBadFrameModules;
    }
    const int32_t count = in.s16();
    if (!in.ok() || count < 0) {
        return kTablesBadFrameCounts;
    }
    t.frameCount = count;
    t.frameModuleCounts = base::allocArray<uint8_t>(count);
    if (count > 0 && t.frameModuleCounts == nullptr) {
        return kTablesBadFrameCounts;
    }
    t.frameFirst = base::allocArray<uint16_t>(count);
    if (count > 0 && t.frameFirst == nullptr) {
        return kTablesBadFrameFirsts;
    }
    // The rectangles belong to the caller: they are not part of FrameTables, and freeFrameTables
    // does not release them.
    if (rects != nullptr) {
        *rects = base::allocArray<uint8_t>(4 * int64_t{count});
        if (count > 0 && *rects == nullptr) {
            return kTablesBadFrameRects;
        }
    }
    for (int32_t f = 0; f < count; ++f) {
        t.frameModuleCounts[f] = static_cast<uint8_t>(in.u8());
        // Each frame takes four bytes: the count, one byte passed over here, and the 16-bit first
        // record.
        in.u8();
        t.frameFirst[f] = static_cast<uint16_t>(in.u16());
    }
    if (rects == nullptr) {
        in.skip(4 * count);
    }
    // One test covers the whole loop and the skip, since a failed reader stays failed and yields
    // zeros.
    if (!in.ok()) {
        return kTablesBadFrameCounts;
    }
    if (rects != nullptr && !in.read(*rects, 4 * count)) {
        return kTablesBadFrameRects;
    }
    // Any checkFrames failure, even a run outside the records, is reported as kTablesFramesNest.
    return checkFrames(t.frameModules, total, t.frameModuleCounts, t.frameFirst, count) == kFramesSound
               ? kTablesRead
               : kTablesFramesNest;
}

int32_t readAnimationTables(FrameTables& t, EntryReader& in) {
    const int32_t total = in.s16();
    if (!in.ok() || total < 0) {
        return kTablesBadAnimationFrames;
    }
    t.animationFrameTotal = total;
    t.animationFrames = base::allocArray<uint8_t>(int64_t{total} * kAnimationFrameBytes);
    if ((total > 0 && t.animationFrames == nullptr) || !in.read(t.animationFrames, total * kAnimationFrameBytes)) {
        return kTablesBadAnimationFrames;
    }
    const int32_t count = in.s16();
    if (!in.ok() || count < 0) {
        return kTablesBadAnimationCounts;
    }
    t.animationCount = count;
    t.animationFrameCounts = base::allocArray<uint8_t>(count);
    if (count > 0 && t.animationFrameCounts == nullptr) {
        return kTablesBadAnimationCounts;
    }
    t.animationFirst = base::allocArray<uint16_t>(count);
    if (count > 0 && t.animationFirst == nullptr) {
        return kTablesBadAnimationFirsts;
    }
    for (int32_t a = 0; a < count; ++a) {
        // A stored 0x0105 becomes 5.
        t.animationFrameCounts[a] = static_cast<uint8_t>(in.u16());  // the low byte is kept
        t.animationFirst[a] = static_cast<uint16_t>(in.u16());
    }
    if (!in.ok()) {
        return kTablesBadAnimationCounts;
    }
    // A run past the table shares its result code with a failed allocation of animationFirst.
    return checkAnimations(total, t.animationFrameCounts, t.animationFirst, count) ? kTablesRead
                                                                                   : kTablesBadAnimationFirsts;
}

}  // namespace content
