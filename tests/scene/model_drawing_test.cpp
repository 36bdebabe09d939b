// Simple models drawn through nodes into the renderer.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "packbuild/demo_objects.h"
#include "packbuild/demo_textures.h"
#include "packbuild/texture_library_writer.h"
#include "render/gl_enums.h"
#include "render/internal/raster_state.h"
#include "render/internal/stages.h"
#include "scene/mesh_node.h"
#include "scene/model_fixture.h"
#include "scene/object_library.h"
#include "scene/simple_model.h"
#include "scene/texture_library.h"

namespace {

using packbuild::DisplayListBuilder;
using packbuild::SimpleModelData;
using scene_testing::drawnTriangles;
using scene_testing::vertexAt;

// An alpha format word (bit 1) whose palette keys index 0 (bits 0 and 8),
// so that the texture draws opaque where it is drawn at all.
constexpr uint16_t kAlphaBitsKeyed = 0x183;

packbuild::Bytes smallTexture(uint16_t format) {
    packbuild::TextureEntry t;
    t.width = 8;
    t.height = 8;
    t.format = format;
    t.palettes = {{0x0000, 0x07E0}};
    t.texels.assign(64, 1);
    return packbuild::writeTextureEntry(t);
}

// One triangle per batch in the plane x = 0; front-facing (clockwise seen
// from -x) unless turned.
SimpleModelData batchesModel(const std::vector<std::tuple<int16_t, int8_t, bool>>& batches) {
    SimpleModelData m;
    m.attributes = {{9, 1, 4, 0}, {13, 1, 4, 0}};
    m.listAttributes = scene_testing::positionAndUv();
    m.positions = {0, 10, 0, 0, 0, 10, 0, -10, 0};
    m.texSets = {{0, 0, 0.5f, 0.5f, 1, 1}};
    m.boundingRadius = 20;
    for (const auto& [texture, material, turned] : batches) {
        packbuild::ModelBatch b;
        b.material = material;
        if (texture >= 0) {
            b.textures.push_back({texture, 0});
        }
        b.displayList = DisplayListBuilder(m.listAttributes)
                            .triangles(turned ? std::vector{vertexAt(0, 0), vertexAt(2, 2), vertexAt(1, 1)}
                                              : std::vector{vertexAt(0, 0), vertexAt(1, 1), vertexAt(2, 2)})
                            .bytes();
        m.batches.push_back(b);
    }
    return m;
}

class ModelDrawingTest : public scene_testing::ModelFixture {
protected:
    // Culls and draws the node in one 3D frame; the triangles that reached
    // the triangle routines.
    size_t drawFrame(scene::MeshNode& node) {
        drawnTriangles().clear();
        engine().beginFrame3D();
        if (scene::cullMeshNode(node) == 1) {
            scene::drawMeshNode(node);
        }
        engine().endFrame3D();
        return drawnTriangles().size();
    }
};

TEST_F(ModelDrawingTest, BatchesDrawWithTheirTextureSlotAndFaceRules) {
    writeTextures(
        {smallTexture(packbuild::kTexturePaletted), smallTexture(kAlphaBitsKeyed), smallTexture(kAlphaBitsKeyed)},
        {1, 2, 20015});
    writeObjects({{3000, packbuild::writeSimpleModel(batchesModel({
                             {1, 0, false},      // drawn
                             {2, 0, false},      // alpha bits: skipped
                             {20015, 27, true},  // alpha bits but drawn; two-sided
                             {1, 0, true},       // back face: culled
                             {-1, 0, false},     // no texture and no slot: skipped
                         }))}});
    openLibraries();
    lookAlongX();
    scene::MeshNode node(3000, 0);
    ASSERT_EQ(node.setNodeModel(3000), 0);
    for (const int32_t id : {1, 2, 20015}) {
        EXPECT_EQ(scene::textureLibrary()->flags[scene::textureLibrary()->findTextureIndex(id)], scene::kTextureWanted);
    }
    loadTexture(1);
    scene::setNodeTranslation(node, 1000.0f, 0.0f, 0.0f);
    EXPECT_EQ(drawFrame(node), 2u);
    EXPECT_EQ(ctx().cullEnabled, 1) << "the last batch drawn culls back faces";
    EXPECT_EQ(engine().cullStateCache, 2);

    // Unit 0 of every batch on texture 1: the alpha ones and the bare one
    // draw too, the bare one with texturing off.
    node.setNodeTexture(0, scene::textureLibrary()->findTexture(1));
    EXPECT_EQ(drawFrame(node), 4u);
    EXPECT_EQ(ctx().texture2DEnabled, 0);
}

TEST_F(ModelDrawingTest, TheArraysGoToTheRendererAsOneDrawCallPerModel) {
    SimpleModelData m = batchesModel({{-1, 0, false}, {-1, 0, false}});
    m.attributes.push_back({14, 1, 4, 0});
    m.texSets.push_back({0, 0, 0.25f, 0.25f, 0.75f, 0.75f});
    auto* model = static_cast<scene::SimpleModel*>(loadModel(m));
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->texSetCount, 2);
    const uint16_t stamp = ctx().stages->drawStamp;
    scene::bindSimpleArrays(*model, 0, 0, 1);
    EXPECT_EQ(ctx().stages->drawStamp, static_cast<uint16_t>(stamp + 1));
    EXPECT_EQ(ctx().vertexPointer, scene::simplePositions(*model));
    EXPECT_EQ(ctx().texCoordPointer, scene::simpleTextureSet(*model, 0));
    EXPECT_EQ(model->selectedSet, (std::array<int32_t, 2>{0, 1}));
    EXPECT_EQ(ctx().activeTexture, render::kGlTexture0 + 1);
    scene::bindSimpleArrays(*model, 1, 1, -1);
    EXPECT_EQ(ctx().texCoordPointer, scene::simpleTextureSet(*model, 1));
    EXPECT_EQ(model->selectedSet[0], 1);
    scene::bindSimpleArrays(*model, 1, 2, -1);
    EXPECT_EQ(model->selectedSet[0], 1) << "a set the model lacks is not selected";
    EXPECT_EQ(ctx().stages->drawStamp, static_cast<uint16_t>(stamp + 1)) << "mode 1 starts no draw call";
    EXPECT_EQ(model->uniqueVertexCount, 3) << "both batches index the same three vertices";
}

TEST_F(ModelDrawingTest, VisibilityIsTheBoundingSphereAgainstTheViewVolume) {
    SimpleModelData m = batchesModel({{-1, 0, false}});
    m.boundingCentre = {0, 0, 50};
    m.boundingRadius = 10;
    auto* model = static_cast<scene::SimpleModel*>(loadModel(m));
    ASSERT_NE(model, nullptr);
    scene::ModelInstance* instance = scene::createModelInstance(model);
    ASSERT_NE(instance, nullptr);
    math::Mat4Q15 modelView = math::kIdentityQ15;
    modelView[11] = math::floatToQ15(-200.0f);  // 200 units ahead; the centre 50 above the middle
    EXPECT_TRUE(instance->isVisible(modelView, 0));
    modelView[3] = math::floatToQ15(400.0f);  // far to the right
    EXPECT_FALSE(instance->isVisible(modelView, 0));
    modelView[3] = 0;
    modelView[11] = math::floatToQ15(200.0f);  // behind the eye
    EXPECT_FALSE(instance->isVisible(modelView, 0));
    delete instance;
}

// The demo barrier, 300 units long, 40 deep and 100 high, turned across the
// view 1000 units ahead of an eye at its middle height: its front face
// spans 300 x 100 units at 980 units.
class DemoBarrierTest : public ModelDrawingTest {
protected:
    void SetUp() override {
        ModelDrawingTest::SetUp();
        testing_support::writeBytes(folder.file("textureslib.bar"),
                                    packbuild::writeTextureLibrary(packbuild::demoTextures()));
        writeObjects(packbuild::demoObjects());
        openLibraries();
        lookAlongX(50.0f);
        ASSERT_EQ(node.setNodeModel(packbuild::kBarrierObject), 0);
        loadTexture(packbuild::kBarrierTexture);
        scene::setNodeRotation(node, 0.0f, 0.0f, 0.70710678f, 0.70710678f);
    }
    // Where the front face lies on the screen, its node moved along y.
    struct Box {
        double left, right, top, bottom;
    };
    Box expected(float y) {
        const double focal = ctx().focalLength;
        const double d = 980.0;
        return {200 - (150 + y) * focal / d, 200 + (150 - y) * focal / d, 120 - 50 * focal / d, 120 + 50 * focal / d};
    }

    scene::MeshNode node{packbuild::kBarrierObject, 0};
};

TEST_F(DemoBarrierTest, ItsTrianglesLandWhereTheCameraPutsThem) {
    for (const float y : {0.0f, 200.0f}) {
        scene::setNodeTranslation(node, 1000.0f, y, 0.0f);
        // Only faces turned to the eye are drawn: the front, and once the
        // barrier stands off to the left, its right end as well.
        ASSERT_EQ(drawFrame(node), y == 0.0f ? 2u : 4u) << y;
        double left = 400, right = 0, top = 240, bottom = 0;
        for (const auto& triangle : drawnTriangles()) {
            for (const scene_testing::DrawnCorner& c : triangle) {
                left = std::min<double>(left, c.screenX);
                right = std::max<double>(right, c.screenX);
                top = std::min<double>(top, c.screenY);
                bottom = std::max<double>(bottom, c.screenY);
            }
        }
        const Box box = expected(y);
        EXPECT_NEAR(left, box.left, 2) << y;
        EXPECT_NEAR(right, box.right, 2) << y;
        EXPECT_NEAR(top, box.top, 2) << y;
        EXPECT_NEAR(bottom, box.bottom, 2) << y;
    }
}

TEST_F(DemoBarrierTest, ItAppearsInTheFrameWhereTheCameraPutsIt) {
    render::fillRoutineTables(ctx());  // the real routines, not the fixture's recorder
    const auto* texture = *scene::textureLibrary()->findTexture(packbuild::kBarrierTexture);
    ASSERT_NE(texture, nullptr);
    const std::vector<uint16_t> palette(texture->palettes, texture->palettes + texture->paletteEntries);
    auto pixel = [&](double x, double y) { return pixels[static_cast<size_t>(y) * 400 + static_cast<size_t>(x)]; };
    auto isBarrier = [&](uint16_t colour) {
        return std::find(palette.begin(), palette.end(), colour) != palette.end();
    };
    for (const float y : {0.0f, 200.0f}) {
        scene::setNodeTranslation(node, 1000.0f, y, 0.0f);
        drawFrame(node);
        const Box box = expected(y);
        const double midX = (box.left + box.right) / 2;
        const double midY = (box.top + box.bottom) / 2;
        EXPECT_TRUE(isBarrier(pixel(midX, midY))) << y;
        EXPECT_TRUE(isBarrier(pixel(box.left + 3, box.bottom - 3))) << y;
        EXPECT_TRUE(isBarrier(pixel(box.right - 3, box.top + 3))) << y;
        EXPECT_EQ(pixel(box.left - 4, midY), 0xFFFF) << y << ": white beside it";
        EXPECT_EQ(pixel(box.right + 4, midY), 0xFFFF) << y;
        EXPECT_EQ(pixel(midX, box.bottom + 4), 0xFFFF) << y << ": white below it";
        EXPECT_EQ(pixel(midX, box.top - 8), 0xFFFF) << y << ": white above it";
    }
}

}  // namespace
