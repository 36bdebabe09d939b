/*
 * Checks how context settings become a raster state and how that state picks slots in the triangle
 * and span tables. Single cases pin the state's two bytes, then a sweep over the settings compares
 * the slots reached with the slots filled. The last test pins a few index values without a
 * context.
 */
#include "render/internal/raster_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "render/internal/stages.h"
#include "render/render_fixture.h"

namespace {

using render::RasterState;

class RasterStateTest : public render_testing::RenderFixture {
protected:
    render::TextureObject texture{};
};

struct StateCase {
    const char* name;
    uint8_t shadowPass, texture2D, perspective, colourKey, blendKind, depthTest, depthMask;
    uint32_t depthFunc;
    RasterState expected;
};

TEST_F(RasterStateTest, TheStateFollowsTheContext) {
    // In the first byte the low two bits hold the mapping, the next two the depth mode (1 tests, 2
    // writes, 3 does both) and the top bit the key; the second byte is the blend. Keyed
    // perspective with both thus expects 2 + 12 + 128 = 142. A comparison that always passes
    // leaves nothing to test, hence mode 2 with writes and 0 without.
    const StateCase cases[] = {
        {"shadow pass", 1, 1, 1, 1, 0, 1, 1, render::kGlLequal, {0, 1}},
        {"index alpha drops the key", 0, 1, 0, 1, 2, 0, 0, render::kGlLequal, {0, 8}},
        {"no texturing: affine, no key", 0, 0, 1, 1, 2, 0, 0, render::kGlLequal, {0, 0}},
        {"keyed perspective, test and write", 0, 1, 1, 1, 0, 1, 1, render::kGlLequal, {2 | 3 << 2 | 0x80, 0}},
        {"always with writes", 0, 0, 0, 0, 0, 1, 1, render::kGlAlways, {2 << 2, 0}},
        {"always without writes", 0, 0, 0, 0, 0, 1, 0, render::kGlAlways, {0, 0}},
        {"test only", 0, 0, 0, 0, 0, 1, 0, render::kGlLequal, {1 << 2, 0}},
        {"a mask of 2 is neither", 0, 0, 0, 0, 0, 1, 2, render::kGlLequal, {0, 0}},
    };
    for (const StateCase& k : cases) {
        render::RenderContext& c = ctx();
        texture.colourKey = k.colourKey;
        texture.blendKind = k.blendKind;
        // Bound even where texturing is off, so the third case shows that the texture's key and
        // blend then count for nothing.
        c.boundTexture = &texture;
        c.shadowPass = k.shadowPass;
        c.texture2DEnabled = k.texture2D;
        c.perspectiveCorrection = k.perspective;
        c.depthTestEnabled = k.depthTest;
        c.depthMask = k.depthMask;
        c.depthFunc = k.depthFunc;
        EXPECT_EQ(render::computeRasterState(c), k.expected) << k.name;
    }
}

TEST_F(RasterStateTest, TexturingWithNoTextureBoundHasNoKeyAndNoBlend) {
    ctx().texture2DEnabled = 1;
    ctx().boundTexture = nullptr;
    ctx().depthMask = 0;
    EXPECT_EQ(render::computeRasterState(ctx()), (RasterState{0, 0}));
}

TEST_F(RasterStateTest, EveryReachableStateSelectsARoutineAndNoOtherSlotIsFilled) {
    render::RenderContext& c = ctx();
    render::fillRoutineTables(c);
    render::TextureObject plain{}, keyed{}, indexAlpha{};
    keyed.colourKey = 1;
    // Blend and key are both set, so the sweep also meets a texture whose key must give way.
    indexAlpha.blendKind = 2;
    indexAlpha.colourKey = 1;
    render::TextureObject* const bound[] = {nullptr, &plain, &keyed, &indexAlpha};
    std::set<uint32_t> triangleSlots, spanSlots;
    for (uint32_t flags = 0; flags < 16; ++flags) {
        for (render::TextureObject* t : bound) {
            for (const uint32_t func : {render::kGlLequal, render::kGlAlways}) {
                for (const uint8_t mask : {0, 1, 2}) {
                    c.shadowPass = flags & 1;
                    c.texture2DEnabled = (flags >> 1) & 1;
                    c.perspectiveCorrection = (flags >> 2) & 1;
                    c.depthTestEnabled = (flags >> 3) & 1;
                    c.boundTexture = t;
                    c.depthFunc = func;
                    c.depthMask = mask;
                    const RasterState s = render::computeRasterState(c);
                    ASSERT_NE(c.stages->triangleRoutines[render::triangleRoutineIndex(s)], nullptr);
                    ASSERT_NE(c.stages->spanRoutines[render::spanRoutineIndex(s)], nullptr);
                    // Many settings share a state: 16 flag sets x 4 textures x 2 comparisons x 3
                    // masks make 384 rounds, which the sets reduce to distinct slots.
                    triangleSlots.insert(render::triangleRoutineIndex(s));
                    spanSlots.insert(render::spanRoutineIndex(s));
                }
            }
        }
    }
    // 2 mappings x 4 depth modes; spans: 16 plain, 1 shadow, 8 index alpha.
    EXPECT_EQ(triangleSlots.size(), 8u);
    // The 16 plain spans are the 8 pairs of mapping and depth mode, with and without the key.
    EXPECT_EQ(spanSlots.size(), 25u);
    const auto filled = [](const auto& table) {
        return std::count_if(table.begin(), table.end(), [](auto routine) { return routine != nullptr; });
    };
    // Each reached slot was found non-null above, so equal counts mean that the filled slots are
    // exactly the reached ones.
    EXPECT_EQ(filled(c.stages->triangleRoutines), 8);
    EXPECT_EQ(filled(c.stages->spanRoutines), 25);
}

TEST(RoutineIndexTest, SlotsOfTheWorkedStates) {
    const RasterState perspectiveKeyed{2 | 3 << 2 | 0x80, 0};
    EXPECT_EQ(render::spanRoutineIndex(perspectiveKeyed), 711u);
    EXPECT_EQ(render::triangleRoutineIndex(perspectiveKeyed), 39u);
    // Affine, no depth work, no key: only the blend of 8 is left to choose the slot.
    EXPECT_EQ(render::spanRoutineIndex(RasterState{0, 8}), 8u);
}

}  // namespace
