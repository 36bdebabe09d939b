#pragma once
// The 6-byte frame module record shared by the sprites and the sprite banks:
// byte 0 the module bits 0-7, bytes 1-2 dx and 3-4 dy (i16 little-endian),
// byte 5 the flags (bits 0-3 transform, bit 4 nested, bits 6-7 the module
// bits 8-9). A nested record names a frame of the same sprite or bank.

#include <cstdint>

#include "content/frame_tables.h"

namespace content {

class EntryReader;

constexpr int32_t kFrameModuleBytes = 6;
constexpr int32_t kAnimationFrameBytes = 5;
constexpr uint8_t kRecordTransformMask = 0x0F;
constexpr uint8_t kRecordNested = 0x10;

// Deeper nesting than this can only come from a damaged archive; the draw
// calls recurse once per level.
constexpr int32_t kMaxFrameNesting = 32;
// Module draws of one frame with everything it nests: nested records
// multiply, so a few levels of full frames would draw for hours.
constexpr int64_t kMaxFrameDraws = 65536;

struct FrameModule {
    int32_t module = 0;  // 10 bits: a module, or a frame when nested
    int32_t dx = 0;
    int32_t dy = 0;
    uint8_t flags = 0;
    int32_t lowModule = 0;  // byte 0 alone, as the font metrics read it

    bool nested() const { return (flags & kRecordNested) != 0; }
    int32_t transform() const { return flags & kRecordTransformMask; }
};

inline FrameModule frameModuleAt(const uint8_t* records, int32_t k) {
    const uint8_t* r = records + static_cast<int64_t>(k) * kFrameModuleBytes;
    FrameModule m;
    m.lowModule = r[0];
    m.module = r[0] | ((r[5] & 0xC0) << 2);
    m.dx = static_cast<int16_t>(r[1] | (r[2] << 8));
    m.dy = static_cast<int16_t>(r[3] | (r[4] << 8));
    m.flags = r[5];
    return m;
}

// Results of checkFrames.
enum FrameCheck : int32_t {
    kFramesSound = 0,
    kFrameOutsideRecords = 1,  // a frame's records run past the record table
    kFrameNestsItself = 2,     // a frame reaches itself through nested records, or nests too deep
    kFrameDrawsTooMuch = 3,    // a frame draws more than kMaxFrameDraws modules with what it nests
};

// Checks that every frame's records lie in the record table, that no frame
// nests itself, directly or through others, and that none draws more than
// kMaxFrameDraws modules. Nested records that name no frame are left to
// the draw calls, which skip them.
int32_t checkFrames(const uint8_t* records, int32_t recordCount, const uint8_t* frameCounts, const uint16_t* frameFirst,
                    int32_t frameCount);

// Checks that every animation's frames lie in the animation frame table.
bool checkAnimations(int32_t animationFrameTotal, const uint8_t* counts, const uint16_t* first, int32_t animationCount);

// How reading the frame and animation tables ended; each loader names the
// failures in its own result codes.
enum FrameTablesRead : int32_t {
    kTablesRead = 0,
    kTablesBadFrameModules,
    kTablesBadFrameCounts,
    kTablesBadFrameFirsts,
    kTablesBadFrameRects,
    kTablesFramesNest,
    kTablesBadAnimationFrames,
    kTablesBadAnimationCounts,
    kTablesBadAnimationFirsts,
};

// The module records, then the frames' counts and first records; the 4-byte
// frame rectangles that follow go into *rects (made here) when rects is
// given, and are skipped otherwise. Checked by checkFrames.
int32_t readFrameTables(FrameTables& tables, EntryReader& in, uint8_t** rects);
// The animation frame records, then the animations' counts and first
// records. Checked by checkAnimations.
int32_t readAnimationTables(FrameTables& tables, EntryReader& in);

}  // namespace content
