// A demo car drawn through the renderer into a frame, in each of its paints.

#include <gtest/gtest.h>

#include <set>

#include "packbuild/demo_objects.h"
#include "packbuild/demo_textures.h"
#include "packbuild/texture_library_writer.h"
#include "render/internal/raster_state.h"
#include "scene/car_model.h"
#include "scene/car_textures.h"
#include "scene/model_fixture.h"
#include "scene/texture_library.h"

namespace {

class CarRenderTest : public scene_testing::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        testing_support::writeBytes(folder.file("textureslib.bar"),
                                    packbuild::writeTextureLibrary(packbuild::demoTextures()));
        writeObjects(packbuild::demoObjects());
        openLibraries();
        render::fillRoutineTables(ctx());  // the real routines, not the fixture's recorder
    }
    // The colours of a car texture's paint ramp (its first 15 entries; the
    // last of a white paint is the frame's own white).
    std::set<uint16_t> paintOf(int32_t textureId) {
        const scene::TextureAsset& asset = **scene::textureLibrary()->findTexture(textureId);
        return {asset.palettes, asset.palettes + 15};
    }
};

// Car 1, seen from its left side 700 units off: its body shows the paint
// chosen, and none of the other three.
TEST_F(CarRenderTest, ADemoCarIsDrawnInItsPaint) {
    scene::CarModel car;
    ASSERT_EQ(car.setCarModel(1), 0);
    scene::setNodeTranslation(car, 700.0f, 0.0f, 0.0f);
    car.flags = scene::kCarFullDetail;
    loadTexture(packbuild::kWheelTexture);  // with everything the car flagged
    lookAlongX(60.0f);
    for (int32_t paint = 0; paint < scene::kCarTextureColumns; ++paint) {
        car.colourIndex = paint;
        engine().beginFrame3D();
        ASSERT_EQ(scene::cullMeshNode(car), 1);
        scene::selectCarLod(car);
        ASSERT_LE(car.lod, 1);
        scene::drawCarBody(car, 0, 0.0f, 0.0f, 0, 0);
        engine().endFrame3D();
        const std::set<uint16_t> wanted = paintOf(scene::kCarTextureIds[0][paint]);
        std::set<uint16_t> others;
        for (int32_t p = 0; p < scene::kCarTextureColumns; ++p) {
            if (p != paint) {
                const std::set<uint16_t> ramp = paintOf(scene::kCarTextureIds[0][p]);
                others.insert(ramp.begin(), ramp.end());
            }
        }
        // The tyres' dark greys are also shades of the black paint.
        const scene::TextureAsset& wheel = **scene::textureLibrary()->findTexture(packbuild::kWheelTexture);
        for (int32_t k = 0; k < wheel.paletteEntries; ++k) {
            others.erase(wheel.palettes[k]);
        }
        int inPaint = 0, inOthers = 0, drawn = 0;
        for (const uint16_t pixel : pixels) {
            drawn += pixel != 0xFFFF;
            inPaint += wanted.count(pixel) != 0 && pixel != 0xFFFF;
            inOthers += others.count(pixel) != 0 && wanted.count(pixel) == 0;
        }
        EXPECT_GT(drawn, 3000) << paint;
        EXPECT_GT(inPaint, 1500) << paint;
        EXPECT_LT(inOthers * 20, inPaint) << paint;
    }
}

}  // namespace
