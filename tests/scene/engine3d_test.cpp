/*
 * Checks the engine's view volume, its vertex format table, its sphere culling and its texture
 * binding by calling Engine3D and reading back both its own fields and the renderer context. The
 * fixture supplies a built engine and the context, which the tests reach through engine() and
 * ctx(). Format numbers depend on the order of registration, so those tests run their lists in a
 * fixed sequence on one engine. The last test works without the fixture, because it creates the
 * engine itself while single allocations fail.
 */
#include "scene/engine3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/alloc_hooks.h"
#include "math/tables.h"
#include "render/gl_enums.h"
#include "scene/scene_fixture.h"
#include "scene/texture_asset.h"
#include "scene/view_transform.h"

namespace {

using math::Vec3Q15;
using scene::VertexAttribute;

// One world unit in Q15 fixed point, 32768. Positions are written as multiples of it, and adding 1
// moves a point by the smallest step.
constexpr int32_t kOne = math::kQ15One;
constexpr VertexAttribute kEnd = {scene::kEndAttribute, 0, 0, 0};

using Engine3DTest = scene_testing::SceneFixture;

TEST_F(Engine3DTest, BuiltWithFiftyDegreesOverTheGameScreen) {
    const scene::Engine3D& e = engine();
    EXPECT_EQ(e.fieldOfView, 50.0f);
    EXPECT_EQ(e.aspect, 400.0f / 240.0f);
    EXPECT_EQ(e.textureOverride, 0u);
    // The state caches start at a value that stands for no known state, rather than claiming one
    // the renderer may not be in.
    EXPECT_EQ(e.depthTestCache, scene::kCacheUnset);
    EXPECT_EQ(e.cullStateCache, scene::kCacheUnset);
    EXPECT_EQ(e.currentStack, &e.engineModelviewStack);
    EXPECT_EQ(e.engineModelviewStack.stackCapacity(), scene::kModelviewStackCapacity);
    ASSERT_NE(e.viewTransform, nullptr);
    EXPECT_EQ(e.viewTransform->viewMatrix, math::kIdentityQ15);
}

TEST_F(Engine3DTest, TheSidePlanesAreUnitNormalsOfTheViewVolume) {
    scene::Engine3D& e = engine();
    // The half angle counts: 50 degrees gives 1 / tan(25°), about 2.1445.
    const double f = 1.0 / std::tan(25.0 * std::numbers::pi / 180.0);
    for (const float aspect : {400.0f / 240.0f, 240.0f / 400.0f}) {
        e.setFieldOfView(50.0f, aspect);
        // Each plane leaves out the other axis: the y plane bounds only up and down, the x plane
        // only left and right. One plane for each pair of sides is enough, as the volume is
        // symmetric.
        EXPECT_EQ(e.yPlane[0], 0);
        EXPECT_EQ(e.xPlane[1], 0);
        // A tolerance of 16 in 32768 is about 0.05 percent, room for rounding to whole Q15 steps.
        EXPECT_NEAR(math::vec3Length(e.yPlane), kOne, 16);
        EXPECT_NEAR(math::vec3Length(e.xPlane), kOne, 16);
        EXPECT_NEAR(-static_cast<double>(e.yPlane[1]) / e.yPlane[2], f, 1e-3);
        // With the 400 by 240 aspect the ratio is 2.1445 / 1.6667, about 1.287; with the sides
        // swapped it is 2.1445 / 0.6, about 3.574.
        EXPECT_NEAR(-static_cast<double>(e.xPlane[0]) / e.xPlane[2], f / aspect, 1e-3);
    }
}

TEST_F(Engine3DTest, ADegenerateFieldOfViewGivesDefinedPlanes) {
    scene::Engine3D& e = engine();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Zero degrees makes 1 / tan infinite, a zero aspect divides by zero, and NaN carries through
    // any arithmetic. None of these fits the planes' integers, and C++ leaves such a conversion
    // undefined, so the engine has to settle them first.
    const std::pair<float, float> cases[] = {{0.0f, 1.0f}, {50.0f, 0.0f}, {nan, 1.0f}, {50.0f, nan}};
    for (const auto& [degrees, aspect] : cases) {
        e.setFieldOfView(degrees, aspect);
        EXPECT_LE(e.yPlane[2], 0);
        EXPECT_LE(e.xPlane[2], 0);
    }
}

TEST_F(Engine3DTest, ResetRegistersTheDefaultFormatFirstAndSetsTheViewport) {
    scene::Engine3D& e = engine();
    // The count includes the empty slot 0, so 2 means that the default format in slot 1 is the
    // only one.
    EXPECT_EQ(e.vertexFormatCount, 2u);
    const auto defaults = scene::defaultVertexFormat();
    ASSERT_EQ(defaults.size(), 11u);
    for (size_t i = 0; i < defaults.size(); ++i) {
        EXPECT_EQ(e.vertexFormats[1][i].attribute, defaults[i].attribute);
    }
    EXPECT_EQ(e.vertexFormats[0][0].attribute, 0u);  // slot 0 stays empty
    EXPECT_EQ(ctx().viewportWidth, 400);
    EXPECT_EQ(ctx().viewportHeight, 240);
    // 200 in Q15 with 0x4000 added is 200.5, half a pixel past the middle column's left edge.
    EXPECT_EQ(ctx().centreX, (200 << 15) | 0x4000);

    const std::vector<VertexAttribute> other = {{10, 1, 4, 0}, kEnd};
    // The extra format lands in slot 2. After the reset that slot must read as empty again, so
    // lowering the count alone would not do.
    e.registerVertexFormat(other);
    EXPECT_EQ(e.resetEngine3D(), 0);
    EXPECT_EQ(e.vertexFormatCount, 2u);
    EXPECT_EQ(e.vertexFormats[2][0].attribute, 0u);
}

TEST_F(Engine3DTest, FormatsAreSharedByEveryListTheyCover) {
    scene::Engine3D& e = engine();
    struct Case {
        const char* what;
        std::vector<VertexAttribute> records;
        int32_t format;
    };
    // The rows build on each other. A list gets an existing number when a format already has all
    // its records, and a new one otherwise: the changed fraction bits make format 2, the changed
    // type 3 and the unknown attribute 4.
    const Case cases[] = {
        {"the default records", {scene::defaultVertexFormat().begin(), scene::defaultVertexFormat().end()}, 1},
        {"the position alone", {{9, 1, 4, 0}, kEnd}, 1},
        {"texture sets 7 and 0", {{20, 1, 4, 0}, {13, 1, 4, 0}, kEnd}, 1},
        {"no records", {kEnd}, 1},
        {"fraction bits differ", {{9, 1, 4, 12}, kEnd}, 2},
        {"the same again", {{9, 1, 4, 12}, kEnd}, 2},
        {"a type differs", {{9, 1, 4, 0}, {11, 1, 4, 0}, kEnd}, 3},
        {"an attribute no format has", {{10, 0, 4, 0}, {9, 1, 4, 0}, kEnd}, 4},
        {"a subset of that", {{10, 0, 4, 0}, kEnd}, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(e.registerVertexFormat(c.records), c.format) << c.what;
    }
    // Slot 0 plus formats 1 to 4.
    EXPECT_EQ(e.vertexFormatCount, 5u);
    // The end record is kept with the format.
    EXPECT_EQ(e.vertexFormats[4][2].attribute, scene::kEndAttribute);
}

TEST_F(Engine3DTest, AnEighthFormatAndAnOverlongListAreRefused) {
    scene::Engine3D& e = engine();
    // Fraction 1 takes slot 2 and fraction 6 takes slot 7, which fills the table of eight slots.
    for (uint32_t fraction = 1; fraction <= 6; ++fraction) {
        const std::vector<VertexAttribute> records = {{9, 1, 4, static_cast<uint8_t>(fraction)}, kEnd};
        EXPECT_EQ(e.registerVertexFormat(records), static_cast<int32_t>(fraction + 1));
    }
    ASSERT_EQ(e.vertexFormatCount, 8u);
    const std::vector<VertexAttribute> eighth = {{9, 1, 4, 7}, kEnd};
    EXPECT_EQ(e.registerVertexFormat(eighth), scene::kNoVertexFormat);
    // A refused list must leave the count as it was.
    EXPECT_EQ(e.vertexFormatCount, 8u);
    // Lists that match a format still find it.
    const std::vector<VertexAttribute> known = {{9, 1, 4, 6}, kEnd};
    EXPECT_EQ(e.registerVertexFormat(known), 7);

    // Empties the table, so that the next refusal comes from the list's length and not from a lack
    // of slots.
    e.resetEngine3D();
    std::vector<VertexAttribute> overlong;
    // The end record needs room too: this many records plus the end is one too many. The
    // attributes from 100 up keep an existing format from covering the list.
    for (uint32_t a = 0; a < scene::kVertexFormatRecords; ++a) {
        overlong.push_back({100 + a, 1, 4, 0});
    }
    overlong.push_back(kEnd);
    EXPECT_EQ(e.registerVertexFormat(overlong), scene::kNoVertexFormat);
    overlong.erase(overlong.begin());  // 26 records and the end: it fits
    EXPECT_EQ(e.registerVertexFormat(overlong), 2);
    // A list without an end record ends with the span and gets one.
    const std::vector<VertexAttribute> unterminated = {{21, 1, 4, 0}};
    EXPECT_EQ(e.registerVertexFormat(unterminated), 3);
    EXPECT_EQ(e.vertexFormats[3][1].attribute, scene::kEndAttribute);
}

TEST_F(Engine3DTest, SpheresAgainstTheDepthLimitsAndTheSides) {
    const scene::Engine3D& e = engine();
    struct Case {
        const char* what;
        Vec3Q15 centre;
        float radius;
        bool inside;
    };
    // Limits are 32 and 20000 units ahead, and touching counts as inside: a centre at 31 with
    // radius 1 reaches 32, and one Q15 step nearer misses it. At 100 units the volume is about
    // 77.7 wide and 46.6 high to each side. A centre at x = -90 is about 9.7 from the side plane,
    // so radius 20 reaches in and 5 does not; y = -50 is about 3.1 away, between radius 1 and 10.
    const Case cases[] = {
        {"100 units ahead", {0, 0, -100 * kOne}, 1.0f, true},
        {"10 units ahead: nearer than 32", {0, 0, -10 * kOne}, 1.0f, false},
        {"20001 units ahead", {0, 0, -20001 * kOne}, 0.5f, false},
        {"touching the near limit", {0, 0, -31 * kOne}, 1.0f, true},
        {"just short of it", {0, 0, -31 * kOne + 1}, 1.0f, false},
        {"touching the far limit", {0, 0, -20000 * kOne - 16384}, 0.5f, true},
        {"just beyond it", {0, 0, -20000 * kOne - 16385}, 0.5f, false},
        {"behind the eye", {0, 0, 100 * kOne}, 1.0f, false},
        {"far to the left", {-200 * kOne, 0, -100 * kOne}, 1.0f, false},
        {"far to the right", {200 * kOne, 0, -100 * kOne}, 1.0f, false},
        {"far above", {0, 100 * kOne, -100 * kOne}, 1.0f, false},
        {"far below", {0, -100 * kOne, -100 * kOne}, 1.0f, false},
        {"left of the side, reaching in", {-90 * kOne, 0, -100 * kOne}, 20.0f, true},
        {"left of the side, not reaching", {-90 * kOne, 0, -100 * kOne}, 5.0f, false},
        {"below the side, reaching in", {0, -50 * kOne, -100 * kOne}, 10.0f, true},
        {"below the side, not reaching", {0, -50 * kOne, -100 * kOne}, 1.0f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(e.sphereInFrustum(c.centre, c.radius), c.inside) << c.what;
    }
}

TEST_F(Engine3DTest, TheEngineViewportIsAlsoTheRenderers) {
    // Taller than wide, so a swap of width and height would show. The one call must reach the
    // engine, the viewport and the projection.
    engine().setViewport(0, 0, 240, 400);
    EXPECT_EQ(engine().viewportWidth, 240);
    EXPECT_EQ(engine().viewportHeight, 400);
    EXPECT_EQ(ctx().viewportWidth, 240);
    EXPECT_EQ(ctx().projectionHeight, 400);
}

TEST_F(Engine3DTest, ModelTexturesBindTheSelectedPaletteOnUnitZeroOnly) {
    scene::Engine3D& e = engine();
    // Names are picked by palette, so selected palette 1 means name 6.
    uint32_t names[3] = {5, 6, 7};
    scene::TextureAsset asset;
    asset.names = names;
    asset.paletteCount = 3;
    asset.selectedPalette = 1;
    asset.id = 30000;

    // Unit 1 becomes active, but nothing is bound to it and texturing stays off.
    e.bindModelTexture(1, asset);
    EXPECT_EQ(ctx().activeTexture, render::kGlTexture0 + 1);
    EXPECT_EQ(ctx().boundTextureName, 0u);
    EXPECT_EQ(ctx().texture2DEnabled, 0);

    e.bindModelTexture(0, asset);
    EXPECT_EQ(ctx().activeTexture, render::kGlTexture0);
    EXPECT_EQ(ctx().texture2DEnabled, 1);
    EXPECT_EQ(ctx().boundTextureName, 6u);
    EXPECT_EQ(ctx().boundTexture, &ctx().textures[6]);

    // The paint variant is added to the car body textures only.
    e.carColourVariant = 2;
    // Id 30000 is no car body texture, so the variant is ignored and the name stays 6.
    e.bindModelTexture(0, asset);
    EXPECT_EQ(ctx().boundTextureName, 6u);
    // For a car body the variant is added to the name and not to the palette index: names[1] + 2 =
    // 6 + 2 = 8.
    asset.id = 20040;
    e.bindModelTexture(0, asset);
    EXPECT_EQ(ctx().boundTextureName, 8u);

    // A palette past the names, and an asset without names, bind nothing.
    e.carColourVariant = 0;
    asset.selectedPalette = 3;
    e.bindModelTexture(0, asset);
    EXPECT_EQ(ctx().boundTextureName, 0u);
    scene::TextureAsset placeholder;
    e.bindModelTexture(0, placeholder);
    EXPECT_EQ(ctx().boundTextureName, 0u);
    EXPECT_EQ(ctx().boundTexture, nullptr);

    e.bindTextureDirect(9);
    EXPECT_EQ(ctx().boundTextureName, 9u);
    // With another unit active, the direct bind of 4 leaves name 9 in place.
    ctx().activeTexture = render::kGlTexture0 + 2;
    e.bindTextureDirect(4);
    EXPECT_EQ(ctx().boundTextureName, 9u);
    e.scrollTextureHalf();
    // Scrolling switches back to unit 0 and ends in modelview mode, so later matrix calls do not
    // change the texture matrix.
    EXPECT_EQ(ctx().activeTexture, render::kGlTexture0);
    EXPECT_EQ(ctx().matrixMode, render::kGlModelview);
}

// Fails the allocation with the given number (0 = the first) and passes
// every other to the default allocator.
int32_t allocationsUntilFailure = -1;
void* failingAllocate(size_t size) {
    // The counter is compared before it drops: starting at 2, the calls see 2, 1 and 0, and the
    // third fails. Later calls see negative values and succeed.
    return allocationsUntilFailure-- == 0 ? nullptr : base::defaultAlloc(size);
}

TEST(Engine3DAllocationTest, AnAllocationThatFailsIsReportedAndNoEngineIsKept) {
    // The engine, its stack, the reciprocal table and the camera.
    for (int32_t failing = 0; failing < 4; ++failing) {
        // Without this, a table left from an earlier pass would not be allocated again, and the
        // failure would fall on a different allocation.
        math::releaseReciprocalTable();
        allocationsUntilFailure = failing;
        base::allocHooks().allocate = failingAllocate;
        EXPECT_FALSE(scene::createEngine3D()) << "allocation " << failing;
        // The hooks go back before the checks, so only createEngine3D meets the failing allocator.
        base::restoreDefaultHooks();
        EXPECT_EQ(scene::engine3D(), nullptr) << "allocation " << failing;
    }
    // Creation has to work again after four failed attempts. No fixture cleans up here, so the
    // test destroys the engine itself.
    ASSERT_TRUE(scene::createEngine3D());
    EXPECT_TRUE(scene::engine3D()->isComplete());
    scene::destroyEngine3D();
}

}  // namespace
