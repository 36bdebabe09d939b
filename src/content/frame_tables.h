#pragma once
// The frame and animation tables that the sprites and the sprite banks share:
// frames made of 6-byte module records, animations made of 5-byte frame
// records, each frame and animation a run of its table.

#include <cstdint>

namespace content {

struct FrameTables {
    int32_t frameCount = 0;
    uint8_t* frameModuleCounts = nullptr;
    uint16_t* frameFirst = nullptr;  // each frame's records lie inside frameModules (checked at load)
    int32_t frameModuleTotal = 0;
    uint8_t* frameModules = nullptr;  // 6-byte records, as read
    int32_t animationCount = 0;
    uint8_t* animationFrameCounts = nullptr;
    uint16_t* animationFirst = nullptr;  // each animation lies inside animationFrames (checked at load)
    int32_t animationFrameTotal = 0;
    uint8_t* animationFrames = nullptr;  // 5-byte records, as read
};

// Frees every table and forgets it, and empties the counts.
void freeFrameTables(FrameTables& tables);

}  // namespace content
