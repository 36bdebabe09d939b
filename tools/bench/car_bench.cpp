// The car model: posing and drawing one demo car, and a field of eight with
// their shadows, as one 3D frame each (the renderer's flush included), and
// the same with triangle routines that draw nothing, so that only posing,
// skinning and the vertex stage are timed.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/program.h"
#include "packbuild/demo_objects.h"
#include "packbuild/demo_textures.h"
#include "packbuild/texture_library_writer.h"
#include "platform/headless.h"
#include "render/internal/raster_state.h"
#include "render/internal/stages.h"
#include "render/render_context.h"
#include "render/render_surface.h"
#include "render/texture_pool.h"
#include "scene/car_model.h"
#include "scene/engine3d.h"
#include "scene/object_library.h"
#include "scene/texture_library.h"
#include "scene/view_transform.h"

namespace {

void countTriangle(render::RenderContext&, render::TriangleRecord& record) {
    benchmark::DoNotOptimize(record.vertex[0]);
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The renderer, the engine and both libraries over the demo set, with the
// first `count` cars loaded, their textures decoded, in a row ahead of a
// camera that looks along +x from above.
class CarScene {
public:
    explicit CarScene(int count) {
        const auto folder = std::filesystem::temp_directory_path() / "ostravel-car-bench";
        std::filesystem::create_directories(folder);
        writeFile(folder / "textureslib.bar", packbuild::writeTextureLibrary(packbuild::demoTextures()));
        writeFile(folder / "objectslib.bar", packbuild::writeObjectLibrary(packbuild::demoObjects()));
        platform::headless::setProgramFolder(folder.string());
        core::initModulePaths();
        context = render::createRenderContext();
        pixels.assign(400 * 240, 0);
        surface = std::make_unique<render::WindowSurface>(pixels.data(), 400, 240);
        render::initRenderSurface(*context, *surface, 400, 240);
        scene::createEngine3D();
        scene::engine3D()->resetEngine3D();
        scene::createTextureLibrary();
        scene::textureLibrary()->loadTextureIndex();
        scene::createObjectLibrary();
        scene::objectLibrary()->loadObjectIndex();
        for (int i = 0; i < count; ++i) {
            cars.emplace_back(scene::createCarModel(i + 1));
            scene::CarModel& car = *cars.back();
            scene::setNodeRotation(car, 0.0f, 0.0f, 0.38268343f, 0.9238795f);
            scene::setNodeTranslation(car, 900.0f + 350.0f * static_cast<float>(i / 4),
                                      -450.0f + 300.0f * static_cast<float>(i % 4), 0.0f);
            car.flags = scene::kCarFullDetail;
            car.colourIndex = i % 4;
            car.groundMatrix = car.world;
        }
        scene::TextureLibrary& textures = *scene::textureLibrary();
        textures.openTextureStream();
        for (int32_t i = 0; i < textures.count; ++i) {
            textures.loadTextureEntry(i);
        }
        textures.closeTextureStream();
        scene::ViewTransform& view = *scene::engine3D()->viewTransform;
        view.cameraZ.value = 400.0f;
        math::Vec3Q15 up = {0, 0, math::kQ15One};
        scene::lookAtTarget(view, {math::floatToQ15(1200.0f), 0, 0}, up);
        scene::updateViewMatrix(view);
    }
    ~CarScene() {
        cars.clear();
        scene::releaseObjectLibrary();
        scene::destroyTextureLibrary();
        scene::destroyEngine3D();
        render::releaseFrameBuffers(*context);
        render::releaseTexturePool();
        render::destroyRenderContext(context);
    }
    // One 3D frame: every car culled, its shadow and body posed and drawn,
    // the buckets flushed; `filed` keeps the frame's triangle count.
    void frame(bool shadows) {
        scene::Engine3D& engine = *scene::engine3D();
        engine.beginFrame3D();
        for (const auto& car : cars) {
            scene::cullMeshNode(*car);
            scene::selectCarLod(*car);
            if (shadows) {
                scene::drawCarShadow(*car, scene::CarSurroundings{});
            }
            scene::drawCarBody(*car, 0, 80.0f, 0.2f, 0, 0x0001);
        }
        filed = context->stages->triangleCount;
        engine.endFrame3D();
    }
    void drawNothing() { context->stages->triangleRoutines.fill(countTriangle); }

    render::RenderContext* context = nullptr;
    uint32_t filed = 0;
    std::vector<uint16_t> pixels;
    std::unique_ptr<render::WindowSurface> surface;
    std::vector<std::unique_ptr<scene::CarModel>> cars;
};

void runFrames(benchmark::State& state, int cars, bool shadows) {
    CarScene scene(cars);
    if (state.range(0) == 0) {
        scene.drawNothing();
    }
    for (auto _ : state) {
        scene.frame(shadows);
    }
    state.counters["triangles"] = static_cast<double>(scene.filed);
    state.SetLabel(state.range(0) == 0 ? "posed and transformed, not rasterised" : "whole frame, rasterised");
}

// The frame alone (clearing the frame, depth buffer and shadow mask): what
// the figures below include besides the cars.
void BM_EmptyFrame(benchmark::State& state) {
    runFrames(state, 0, false);
}
BENCHMARK(BM_EmptyFrame)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PoseAndDrawOneCar(benchmark::State& state) {
    runFrames(state, 1, false);
}
BENCHMARK(BM_PoseAndDrawOneCar)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PoseAndDrawFieldOfEight(benchmark::State& state) {
    runFrames(state, 8, true);
}
BENCHMARK(BM_PoseAndDrawFieldOfEight)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
