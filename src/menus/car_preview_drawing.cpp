// The turning car of the car screens: the menu model of the car shown, lit
// white, turning one turn in 100 frames in front of a camera that looks
// down at it, with its shadow under it. The car is rasterised before the
// screen's 2D drawing goes over it.

#include "core/display.h"
#include "core/game_app.h"
#include "math/fixed_q15.h"
#include "math/matrix_q15.h"
#include "menus/car_preview_screen.h"
#include "render/matrices.h"
#include "render/render_context.h"
#include "render/vertex_stage.h"
#include "scene/car_model.h"
#include "scene/engine3d.h"
#include "scene/view_transform.h"

namespace menus {
namespace {

// Model units; z is up. The car stands before the camera, which looks at
// the origin from behind it and above.
constexpr float kCarY = 150.0f;
constexpr float kCarZ = -15.0f;
constexpr float kCarXBesideTabs = 40.0f;  // in landscape, into the middle of the content left of the tabs
constexpr float kEyeY = 500.0f;
constexpr float kEyeZ = 100.0f;
constexpr float kTurnStep = 0.0628318f;  // radians a frame: one turn in 100 frames
constexpr float kFullTurn = 6.2831853f;
constexpr float kSecondPieceY = 137.0f;  // where the second piece of cars 9 and 32 stands, in the car's axes
constexpr int32_t kMenuLodFloor = 1;
constexpr uint16_t kWhiteTint = 0xFFFF;
constexpr uint8_t kFullTint = 0xFF;

// The preview's own frame. The view is centred where the car is to be seen,
// between the name plate and the swatches, and its field of view (degrees,
// vertical) makes a car fill that room: the projection is centred on the
// viewport, which starts at the frame's top-left corner.
struct PreviewFrame {
    int32_t width;
    int32_t height;
    float fieldOfView;
};
constexpr PreviewFrame kLandscapeFrame = {400, 214, 80.0f};
constexpr PreviewFrame kPortraitFrame = {240, 220, 96.0f};

bool hasSecondPiece(int32_t carId) {
    return carId == 9 || carId == 32;
}

// The camera at the eye point at once, no easing, turned toward the origin.
void placeEye(scene::ViewTransform& view) {
    const float eye[3] = {0.0f, kEyeY, kEyeZ};
    scene::ApproachingValue* records[3] = {&view.cameraX, &view.cameraY, &view.cameraZ};
    for (int32_t axis = 0; axis < 3; ++axis) {
        scene::ApproachingValue& record = *records[axis];
        record.value = eye[axis];
        record.previousValue = eye[axis];
        record.target = eye[axis];
        record.moving = 0;
    }
    scene::lookAtOrigin(view);
    for (scene::ApproachingValue* record : records) {
        scene::approachValue(*record);
    }
    scene::updateViewMatrix(view);
}

// Culls the car where its matrix now stands, lays its shadow under it there
// and marks it as the car drawn in full.
void placePiece(scene::CarModel& car) {
    scene::cullMeshNode(car);
    car.groundMatrix = car.world;
    car.flags |= scene::kCarFullDetail;
}

// What is queued so far is rasterised now, under everything drawn after it.
void closeBatch(render::RenderContext& context) {
    render::flushDepthBuckets(context);
    render::resetDepthBuckets(context);
}

// The viewport and projection of a frame, on the engine and the renderer.
void setFrame(scene::Engine3D& engine, render::RenderContext& context, int32_t width, int32_t height, float fieldOfView,
              float aspect) {
    engine.setViewport(0, 0, width, height);
    engine.setFieldOfView(fieldOfView, aspect);
    render::setPerspective(context, math::floatToQ15(fieldOfView), scene::kFrameNearDepth, scene::kFrameFarDepth);
}

}  // namespace

float& previewAngle() {
    static float angle = 0.0f;
    return angle;
}

void CarPreviewScreen::drawCarPreview() {
    scene::CarModel* car = previewModel;
    scene::Engine3D* engine = scene::engine3D();
    render::RenderContext* context = render::renderContext();
    if (car == nullptr || engine == nullptr || engine->viewTransform == nullptr || context == nullptr) {
        return;
    }
    const core::Display& d = core::display();
    const float savedFieldOfView = engine->fieldOfView;
    const float savedAspect = engine->aspect;
    const PreviewFrame& frame = core::isPortrait(app) ? kPortraitFrame : kLandscapeFrame;
    setFrame(*engine, *context, frame.width, frame.height, frame.fieldOfView,
             static_cast<float>(frame.width) / static_cast<float>(frame.height));
    context->tintColour = kWhiteTint;
    context->tintAmount = kFullTint;
    car->colourIndex = app.raceSetup.lastPaint;
    math::setTranslationMatrix(car->world, contentWidth == d.gameWidth ? 0.0f : kCarXBesideTabs, kCarY, kCarZ);
    placeEye(*engine->viewTransform);
    float& angle = previewAngle();
    math::rotateZ(car->world, angle);
    angle += kTurnStep;
    if (angle >= kFullTurn) {
        angle -= kFullTurn;
    }
    placePiece(*car);
    scene::drawCarShadow(*car, scene::CarSurroundings{});
    closeBatch(*context);
    car->lodFloor = kMenuLodFloor;
    scene::drawCarBody(*car, 4, 0.0f, 0.0f, 0, 0);
    if (hasSecondPiece(car->carId)) {
        math::Mat4Q15 shift;
        math::setTranslationMatrix(shift, 0.0f, kSecondPieceY, 0.0f);
        math::mulMatrixQ15InPlace(car->world, shift);
        placePiece(*car);
        car->lodFloor = kMenuLodFloor;
        scene::drawCarBodyMenu(*car, 4);
    }
    closeBatch(*context);
    // The whole game screen again for what draws next, and the state caches
    // unset, so that the next setter writes through.
    setFrame(*engine, *context, d.gameWidth, d.gameHeight, savedFieldOfView, savedAspect);
    engine->depthTestCache = scene::kCacheUnset;
    engine->depthFuncCache = scene::kCacheUnset;
    engine->depthMaskCache = scene::kCacheUnset;
    engine->cullStateCache = scene::kCacheUnset;
}

}  // namespace menus
