/*
 * Drives content::checkFrames directly with small record and frame tables and compares its result
 * code. A case holds its tables as packbuild structures; check() turns them into serialised
 * records and the parallel count and first arrays that the checker takes. The cases lie on both
 * sides of two limits, nesting depth and modules drawn.
 */
#include "content/internal/frame_records.h"

#include <gtest/gtest.h>

#include "content/content_fixture.h"
#include "packbuild/frame_writer.h"

namespace {

using packbuild::FrameData;
using packbuild::FrameModuleData;

struct Frames {
    std::vector<FrameModuleData> records;
    std::vector<FrameData> frames;
};

int32_t check(const Frames& f) {
    packbuild::Bytes out;
    for (const FrameModuleData& r : f.records) {
        packbuild::putFrameModule(out, r);
    }
    std::vector<uint8_t> counts;
    std::vector<uint16_t> firsts;
    for (const FrameData& frame : f.frames) {
        counts.push_back(frame.count);
        firsts.push_back(frame.first);
    }
    return content::checkFrames(out.data(), static_cast<int32_t>(f.records.size()), counts.data(), firsts.data(),
                                static_cast<int32_t>(f.frames.size()));
}

Frames nested(int levels, int width) {
    Frames f;
    content_testing::nestedFrames(levels, width, f.records, f.frames);
    return f;
}

// Frame 0 draws 128 x 32 x 16 = 65536 modules through two levels of
// nesting, plus `extra` records of its own.
Frames atTheDrawLimit(uint8_t extra) {
    Frames f;
    // The first 128 records nest frame 1, whose 32 records nest frame 2 with its 16 plain modules.
    // The extra records sit right behind the 128, so the later frames shift: with extra = 1 they
    // start at 129 and 161.
    f.frames = {{static_cast<uint8_t>(128 + extra), 0, {}},
                {32, static_cast<uint16_t>(128 + extra), {}},
                {16, static_cast<uint16_t>(160 + extra), {}}};
    f.records.insert(f.records.end(), 128, {1, 0, 0, 0x10});
    f.records.insert(f.records.end(), extra, {0, 0, 0, 0});
    f.records.insert(f.records.end(), 32, {2, 0, 0, 0x10});
    f.records.insert(f.records.end(), 16, {0, 0, 0, 0});
    return f;
}

TEST(FrameRecordsTest, NestingIsBoundedInDepthAndInModulesDrawn) {
    struct Case {
        const char* what;
        Frames frames;
        int32_t result;
    };
    // Width 255 multiplies once per level after the first: three levels draw 65025 modules, just
    // under 65536, and four draw 16581375.
    const Case cases[] = {
        {"a chain as deep as the draw calls allow", nested(content::kMaxFrameNesting, 1), content::kFramesSound},
        {"one level deeper", nested(content::kMaxFrameNesting + 1, 1), content::kFrameNestsItself},
        {"255 x 255 modules", nested(3, 255), content::kFramesSound},
        {"255 x 255 x 255 modules", nested(4, 255), content::kFrameDrawsTooMuch},
        {"exactly the most a frame may draw", atTheDrawLimit(0), content::kFramesSound},
        {"one module more", atTheDrawLimit(1), content::kFrameDrawsTooMuch},
        {"a nested record naming no frame draws nothing", Frames{{{9, 0, 0, 0x10}}, {{1, 0, {}}}},
         content::kFramesSound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check(c.frames), c.result) << c.what;
    }
}

}  // namespace
