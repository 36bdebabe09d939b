// The car: its model and paint, level of detail, wheels and the drawing of
// its parts.

#include "scene/car_model.h"

#include <algorithm>

#include "math/sim_math.h"
#include "math/tables.h"
#include "render/gl_enums.h"
#include "render/render_context.h"
#include "scene/car_textures.h"
#include "scene/engine3d.h"
#include "scene/jointed_instance.h"
#include "scene/texture_library.h"
#include "scene/view_transform.h"

namespace scene {
namespace {

// Car ids whose model has the extra mesh 12, and those whose body has only
// meshes 2 and 3 besides mesh 0.
bool hasExtraMesh(int32_t id) {
    return id == 1 || id == 5 || id == 13;
}
bool hasShortBody(int32_t id) {
    return id == 9 || id == 32;
}

constexpr float kSteerToRadians = 0.5092958f;
constexpr float kTravelToSpin = 0.028901735f;

// The matrices are stored by rows, with the translation as the fourth element of each of the first
// three.
math::Vec3Q15 translationOf(const math::Mat4Q15& m) {
    return {m[3], m[7], m[11]};
}

// The renderer-name offset of the car's paint from its body texture.
// bounded: a car without an id, or a paint outside the four, keeps the body
// texture as it is.
uint32_t paintVariant(const CarModel& car) {
    if (car.carId < 1 || car.carId > kCarCount || car.colourIndex < 0 || car.colourIndex >= kCarTextureColumns) {
        return 0;
    }
    // Ids start at 1 and the table at 0. Paint 0 gives an offset of 0, and names of 40 for the
    // body and 42 for the paint give 2.
    const auto& names = carTextureNames()[car.carId - 1];
    return names[car.colourIndex] - names[0];
}

// The offset is shared engine state and outlasts the draw, so whoever sets it must put it back to
// 0 before drawing meshes that carry no paint.
void setColourVariant(uint32_t variant) {
    if (Engine3D* engine = engine3D()) {
        engine->carColourVariant = variant;
    }
}

MatrixStack* currentStack() {
    Engine3D* engine = engine3D();
    return engine != nullptr ? engine->currentStack : nullptr;
}

// Pushes the matrix and poses the instance for a draw under it.
bool beginCarDraw(CarModel& car, const math::Mat4Q15& top) {
    MatrixStack* stack = currentStack();
    // The push is the last test, so a false return leaves nothing on the stack. Call endCarDraw
    // only after a true return, or it would pop a matrix belonging to someone else.
    if (stack == nullptr || car.jointedInstance() == nullptr || stack->pushStackMatrix(top) == nullptr) {
        return false;
    }
    car.instance->resetPoseCache();
    car.instance->updatePose();
    return true;
}

// Undoes beginCarDraw and must run once for each true return. It uses the instance and the stack
// without a null check, since beginCarDraw has found both.
void endCarDraw(CarModel& car) {
    car.instance->unbindArrays();
    currentStack()->popStackMatrix();
}

// Lit lights drawn after the half-texture scroll, then unit 0 and the
// modelview mode again.
void drawScrolledLights(CarModel& car, int32_t first, int32_t end, int32_t flag) {
    // The engine needs no null check: this runs between beginCarDraw and endCarDraw, and
    // beginCarDraw fails without an engine.
    Engine3D* engine = engine3D();
    engine->scrollTextureHalf();
    car.instance->drawParts(first, end, flag);
    if (render::RenderContext* c = render::renderContext()) {
        c->activeTexture = render::kGlTexture0;
        c->matrixMode = render::kGlModelview;
    }
}

void drawFullDetail(CarModel& car, float speed, uint32_t lightBits) {
    ModelInstance& instance = *car.instance;
    // The part count tells which light meshes the model has. Ranges given to drawParts leave out
    // their end, so 12, 13 means mesh 12 alone.
    const int32_t parts = instance.getModel()->partCount;
    if (hasExtraMesh(car.carId)) {
        instance.drawParts(12, 13, 0);
    }
    const uint32_t variant = paintVariant(car);
    setColourVariant(variant);
    // Mesh 10 is the first light set unlit. Either bit lights it: a model of 18 parts or more has
    // mesh 17 for that, and a smaller one shows mesh 10 with its texture scrolled.
    if ((lightBits & (kCarLightBrake | kCarLightFront)) == 0) {
        instance.drawParts(10, 11, 0);
    } else if (parts < 18) {
        drawScrolledLights(car, 10, 11, 0);
    } else {
        instance.drawParts(17, 18, 0);
    }
    // The second set follows the same scheme with mesh 13 and lit mesh 18, but answers to the
    // front bit alone. A model of exactly 18 parts therefore draws mesh 17 for the first set and
    // scrolls mesh 13 for the second.
    if (parts > 13) {
        if ((lightBits & kCarLightFront) == 0) {
            instance.drawParts(13, 14, 1);
        } else if (parts < 19) {
            drawScrolledLights(car, 13, 14, 1);
        } else {
            instance.drawParts(18, 19, 1);
        }
    }
    setColourVariant(variant);
    instance.drawParts(0, 1, 0);
    // Only what is drawn before this takes the paint offset; the rest of the body and the wheels
    // keep their own textures.
    setColourVariant(0);
    instance.drawParts(2, hasShortBody(car.carId) ? 4 : 6, 0);
    Engine3D* engine = engine3D();
    // Speed is signed, so a car going backwards keeps the plain wheel texture however fast it is.
    // The override is engine state like the paint offset and is cleared right after the wheels.
    if (speed > kWheelBlurSpeed) {
        engine->textureOverride = kWheelBlurTexture;
    }
    instance.drawParts(6, 10, 0);
    engine->textureOverride = 0;
}

// Gives a held trail back to the pool it came from and forgets it.
void giveBack(const CarModel& car, int32_t poolIndex, SkidMarkTrail*& trail) {
    // trail is a reference to the car's own slot, so setting it to null is what makes the car
    // forget it. Without recorded pools the trail is only forgotten.
    if (trail == nullptr) {
        return;
    }
    if (car.trailPools != nullptr) {
        giveBackSkidMarkTrail((*car.trailPools)[poolIndex], trail);
    }
    trail = nullptr;
}

// Trails come from the pools of the surroundings; held ones go back to the
// pools they came from first.
SkidMarkPools* trailPoolsFor(CarModel& car, const CarSurroundings& surroundings) {
    if (car.trailPools != surroundings.trailPools) {
        for (SkidMarkTrail*& trail : car.skidTrails) {
            giveBack(car, kWheelTrailPool, trail);
        }
        for (SkidMarkTrail*& trail : car.anchorTrails) {
            giveBack(car, kAnchorTrailPool, trail);
        }
        // Must follow both loops, because giveBack finds the pool through car.trailPools; set
        // earlier, old trails would land in the new pools. The result may be null, which callers
        // have to check.
        car.trailPools = surroundings.trailPools;
    }
    return car.trailPools;
}

// The world point of an anchor; false for an anchor the model lacks.
bool anchorPoint(const CarModel& car, int32_t anchor, math::Vec3Q15& out) {
    const JointedModelInstance* instance = car.jointedInstance();
    math::Mat4Q15 m;
    if (instance == nullptr || !instance->getModelNodeMatrix(anchor, m)) {
        return false;
    }
    // Takes the anchor from model space to world space. On a false return out is left untouched,
    // so callers must not read it then.
    math::preMulMatrixQ15(m, car.world);
    out = translationOf(m);
    return true;
}

// The up direction given with each trail point: z is height, as it is in the shadow code.
constexpr math::Vec3Q15 kTrailUp = {0, 0, math::kQ15One};

// The swatch colour of a paint texture, as ARGB.
uint32_t paintColourOf(int32_t id) {
    switch (carPaintOf(id)) {
        case CarPaint::kBlue:
            return 0xFF2121A5;
        case CarPaint::kYellow:
            return 0xFFFFFF00;
        case CarPaint::kSilver:
            return 0xFFCECECE;
        case CarPaint::kBlack:
            return 0xFF000000;
        case CarPaint::kWhite:
            return 0xFFFFFFFF;
        case CarPaint::kGreen:
            return 0xFF129717;
        case CarPaint::kRed:
            break;
    }
    return 0xFFFF0000;
}

}  // namespace

CarModel::CarModel() : MeshNode(0, 0) {}

// The pools are reached through trailPools here, so they must outlive every car that still holds
// trails.
CarModel::~CarModel() {
    for (SkidMarkTrail*& trail : skidTrails) {
        giveBack(*this, kWheelTrailPool, trail);
    }
    for (SkidMarkTrail*& trail : anchorTrails) {
        giveBack(*this, kAnchorTrailPool, trail);
    }
}

int32_t CarModel::setCarModel(int32_t id) {
    // Set before the load and kept if it fails, so a car without an instance still knows its id.
    carId = id;
    const int32_t result = setNodeModel(static_cast<uint32_t>(id));
    if (TextureLibrary* library = textureLibrary()) {
        for (const auto& row : kCarTextureIds) {
            // Starts at 1, so column 0, the body's own texture, isn't marked here. The rows of all
            // cars are marked, not just this one's.
            for (int32_t c = 1; c < kCarTextureColumns; ++c) {
                library->markTextureWanted(row[c]);
            }
        }
    }
    // bounded: a car whose model did not load has no base texture.
    baseTextureId = instance != nullptr ? instance->getPartTextureId(0) : -1;
    return result;
}

JointedModelInstance* CarModel::jointedInstance() const {
    // The type has to be tested first, because the static_cast below checks nothing at run time.
    if (instance == nullptr || !isJointedType(instance->getModel()->getModelType())) {
        return nullptr;
    }
    return static_cast<JointedModelInstance*>(instance);
}

CarModel* createCarModel(int32_t id, int32_t* result) {
    CarModel* car = new CarModel();
    if (car == nullptr) {
        return nullptr;
    }
    // The car is returned whatever the load answers, and it belongs to the caller from then on.
    const int32_t r = car->setCarModel(id);
    if (result != nullptr) {
        *result = r;
    }
    return car;
}

void selectCarLod(CarModel& car) {
    const bool fullDetail = (car.flags & kCarFullDetail) != 0;
    const math::Vec3Q15 position = translationOf(car.world);
    if (!fullDetail) {
        // Makes the travel measured in updateCarWheels 0, so the wheels of a car without the flag
        // don't spin.
        car.previousPosition = position;
    }
    // A car held at the low level skips the distance test altogether, so this path neither hides
    // it nor changes visible.
    if (fullDetail && car.lodFloor == kCarLodLow) {
        car.lod = kCarLodLow;
        return;
    }
    math::Vec3Q15 eye{};
    if (const Engine3D* engine = engine3D(); engine != nullptr && engine->viewTransform != nullptr) {
        cameraPositionQ15(*engine->viewTransform, eye);
    }
    const int64_t d = math::vec3Length(
        {math::wrapSub(eye[0], position[0]), math::wrapSub(eye[1], position[1]), math::wrapSub(eye[2], position[2])});
    if (car.lodFloor < 4) {
        // bounded: a floor below 0 takes level 0 as its lowest.
        const int32_t floor = std::max(car.lodFloor, 0);
        // Goes from the farthest level down and takes the first whose threshold is passed by the
        // band, or the floor if none is. Inside the band a car keeps the level it has. At 2400
        // units, with level 2 starting at 2500 and a band of 150, a car at level 2 stays there,
        // while one at level 1 stays at 1 since 2400 is beyond 1650.
        for (int32_t level = kCarLodHidden; level >= floor; --level) {
            const int64_t threshold = kCarLodThresholds[level];
            if (d > threshold + kCarLodHysteresis || level == floor) {
                car.lod = level;
                break;
            }
            if (d > threshold - kCarLodHysteresis && car.lod == level) {
                break;
            }
        }
    }
    // Has to come before the next step, which puts a car without the flag back to the low level;
    // afterwards its distance would no longer show. visible is only cleared here, not set again.
    if (car.lod > kCarLodLow) {
        car.visible = 0;
    }
    if (!fullDetail) {
        car.lod = kCarLodLow;
    }
}

void updateCarWheels(CarModel& car, float speed, float steer) {
    JointedModelInstance* instance = car.jointedInstance();
    if (instance == nullptr) {
        return;
    }
    JointedModel& model = *instance->model;
    instance->evaluateJoint(0);
    markJointComputed(model, 0);
    // The rest matrices are read once per car and reused. Each update builds the wheels from them
    // anew, so steering doesn't add up from frame to frame; only wheelSpin does.
    if (car.restMatricesCached == 0) {
        // bounded: a car model has at most twenty parts to cache.
        for (int32_t i = 0; i < std::min(model.partCount, kMaxCarParts); ++i) {
            instance->getJointLocalMatrix(i, car.wheelRestMatrices[i]);
        }
        car.restMatricesCached = 1;
    }
    instance->evaluateJoint(1);
    markJointComputed(model, 1);
    const math::Vec3Q15 position = translationOf(car.world);
    // The straight distance since the last update, in whole units rather than Q15. For a car with
    // kCarFullDetail, frames in which it wasn't drawn are covered in one go at the next update.
    const float travel = static_cast<float>(math::vec3Length({math::wrapSub(car.previousPosition[0], position[0]),
                                                              math::wrapSub(car.previousPosition[1], position[1]),
                                                              math::wrapSub(car.previousPosition[2], position[2])})) /
                         32768.0f;
    car.previousPosition = position;
    if (model.jointCount < 1) {
        return;
    }
    const math::Mat4Q15& root = model.joints[0].matrix;
    for (int32_t w = 0; w < kCarWheels; ++w) {
        // The wheels are joints 3 to 6, and the first two are the ones that steer.
        const int32_t j = 3 + w;
        math::Mat4Q15 m = math::kIdentityQ15;
        if (w < 2) {
            math::rotateZ(m, steer * kSteerToRadians);
        }
        // Travel is a length without sign, so the speed gives the direction. Ten units forward add
        // about 0.29 radians.
        car.wheelSpin[w] += (speed > 0.0f ? 1.0f : -1.0f) * travel * kTravelToSpin;
        // Steering is put into the matrix before the spin. Turns about different axes can't be
        // swapped: the other way round, the steering axis would roll with the wheel.
        math::rotateX(m, car.wheelSpin[w]);
        // bounded: a model without the wheel joints, or with fewer parts
        // than cached rest matrices, does not pose them.
        if (j >= model.jointCount || j >= kMaxCarParts) {
            continue;
        }
        math::preMulMatrixQ15(m, car.wheelRestMatrices[j]);
        // Root joint times rest matrix times steer and spin, so the wheel turns about its own
        // place and then follows the body.
        math::mulMatrixQ15(model.joints[j].matrix, root, m);
        markJointComputed(model, j);
    }
}

void drawCarBody(CarModel& car, int32_t, float speed, float steer, int32_t, uint32_t lightBits) {
    // Must come first, since the test below relies on the visible and lod it leaves.
    selectCarLod(car);
    if (car.visible == 0 || car.lod >= kCarLodHidden || !beginCarDraw(car, car.modelView)) {
        return;
    }
    // Comes after beginCarDraw, which resets and updates the whole pose, so that the wheel joints
    // set here are the ones drawn.
    updateCarWheels(car, speed, steer);
    car.instance->bindArrays(0, 0, 1);
    // Levels 0 and 1 look the same here. Only level 2 is left for the other branch, where the
    // whole car is mesh 1 and takes the paint offset.
    if (car.lod <= 1) {
        drawFullDetail(car, speed, lightBits);
    } else {
        setColourVariant(paintVariant(car));
        car.instance->drawParts(1, 2, 0);
        setColourVariant(0);
    }
    endCarDraw(car);
}

void drawCarBodyMenu(CarModel& car, int32_t) {
    selectCarLod(car);
    if (car.visible == 0 || car.lod >= kCarLodHidden || !beginCarDraw(car, car.modelView)) {
        return;
    }
    // Wheels straight ahead. Following drawCarBody with the same world matrix, the travel is 0, so
    // this pass adds no spin.
    updateCarWheels(car, 0.0f, 0.0f);
    car.instance->bindArrays(0, 0, 1);
    if (render::RenderContext* c = render::renderContext()) {
        c->depthTestEnabled = 1;
    }
    car.instance->drawParts(2, 4, 0);
    endCarDraw(car);
}

void drawCarShadow(CarModel& car, const CarSurroundings& surroundings) {
    // Doesn't choose a level itself: it goes by the visible and lod that the last selectCarLod
    // left, so the order of shadow and body draws matters.
    if (car.visible == 0 || car.lod >= kCarLodHidden) {
        return;
    }
    drawCarShadowToward(car, surroundings.lightX, surroundings.lightY);
}

void drawCarShadowToward(CarModel& car, math::Q15 x, math::Q15 y) {
    const Engine3D* engine = engine3D();
    if (engine == nullptr || engine->viewTransform == nullptr) {
        return;
    }
    // A point is moved along its height onto the ground plane, shifted by
    // its height times (-cos, -sin) of twice the light's angle.
    const int32_t a = math::angleOf(x, y);
    const math::SineTable& sine = math::sineTable();
    // The mask wraps the doubled angle into the table and works only while kSineEntries is a power
    // of two. The cosine is the sine a quarter of the table further on.
    const math::Q15 s = sine[(2 * a) & (math::kSineEntries - 1)];
    const math::Q15 c = sine[(2 * a + math::kSineEntries / 4) & (math::kSineEntries - 1)];
    // By rows: x - c * z, y - s * z and 0. With c = 1 and s = 0, a point 2 units high moves 2
    // units toward negative x and lands on height 0.
    const math::Mat4Q15 flatten = {
        math::kQ15One, 0, math::wrapNeg(c), 0, 0, math::kQ15One, math::wrapNeg(s), 0, 0, 0, 0, 0, 0, 0, 0,
        math::kQ15One};
    math::Mat4Q15 ground = math::kIdentityQ15;
    ground[3] = car.groundMatrix[3];
    ground[7] = car.groundMatrix[7];
    ground[11] = car.groundMatrix[11];
    math::preMulMatrixQ15(ground, engine->viewTransform->viewMatrix);
    // The car's orientation alone.
    math::Mat4Q15 orientation = car.world;
    // Without its translation the car stands at the origin, so heights are measured from the car's
    // own origin. With it, a car high up in the world would throw its shadow far off.
    orientation[3] = 0;
    orientation[7] = 0;
    orientation[11] = 0;
    math::Mat4Q15 m;
    // Read from the right, a point is turned with the car, flattened, moved to the ground position
    // and then taken into view space. Flattening before the turn would squash the car along its
    // own axis instead of the world's.
    math::mulMatrixQ15(m, ground, flatten);
    math::mulMatrixQ15InPlace(m, orientation);
    if (!beginCarDraw(car, m)) {
        return;
    }
    car.instance->bindArrays(0, 0, 1);
    render::RenderContext* rc = render::renderContext();
    if (rc != nullptr) {
        rc->shadowPass = 1;
    }
    // The low-detail body serves as the shadow at every level. shadowPass is set for this draw
    // alone and cleared before anything else is drawn.
    car.instance->drawParts(1, 2, 0);
    if (rc != nullptr) {
        rc->shadowPass = 0;
    }
    endCarDraw(car);
}

void drawCarLightFlares(CarModel& car, MeshNode& nodeB, MeshNode& nodeA, uint32_t lightBits) {
    MatrixStack* stack = currentStack();
    const JointedModelInstance* instance = car.jointedInstance();
    // The copy is pushed by the last test, so an early return leaves the stack as it was, and the
    // one pop at the end matches it.
    if (car.visible == 0 || stack == nullptr || instance == nullptr || stack->pushStackCopy() == nullptr) {
        return;
    }
    // One node serves two anchors in turn: its world matrix is overwritten and drawn at once, and
    // it keeps the last anchor's place afterwards. An anchor the model lacks skips just that
    // flare.
    auto flare = [&](MeshNode& node, int32_t anchor) {
        math::Mat4Q15 m;
        if (!instance->getModelNodeMatrix(anchor, m)) {
            return;
        }
        math::preMulMatrixQ15(m, car.world);
        node.world = m;
        // kept: a flare is drawn whatever the cull found.
        cullMeshNode(node);
        node.drawNode(0);
    };
    if ((lightBits & kCarLightBrake) != 0) {
        flare(nodeA, 6);
        flare(nodeA, 7);
    }
    if ((lightBits & kCarLightFront) != 0) {
        flare(nodeB, 4);
        flare(nodeB, 5);
    }
    stack->popStackMatrix();
}

void updateCarAnchorTrails(CarModel& car, const CarSurroundings& surroundings, int32_t, float speed, float threshold) {
    // Written as a negation so that a speed that is not a number also ends the trails.
    if (!(speed > threshold)) {
        for (SkidMarkTrail*& trail : car.anchorTrails) {
            if (trail != nullptr) {
                // giveBack sets the slot to null, so the pointer is kept aside to clear the trail
                // afterwards.
                SkidMarkTrail* held = trail;
                giveBack(car, kAnchorTrailPool, trail);
                clearSkidMarkTrail(*held);
            }
        }
        return;
    }
    SkidMarkPools* pools = trailPoolsFor(car, surroundings);
    const JointedModelInstance* instance = car.jointedInstance();
    if (pools == nullptr || instance == nullptr) {
        return;
    }
    // The four are taken together, so the first slot stands for all. If the pool can't supply
    // them, the next call tries again.
    if (car.anchorTrails[0] == nullptr && !takeSkidMarkTrails((*pools)[kAnchorTrailPool], car.anchorTrails)) {
        return;
    }
    const int32_t anchors = instance->model->anchorCount;
    // A model with more than 9 anchors trails from anchors 9 to 12. Others use anchors 6 and 7,
    // the ones that also carry the brake flares, and the last two trails are held without getting
    // points.
    const int32_t first = anchors > 9 ? 9 : 6;
    const int32_t count = anchors > 9 ? 4 : 2;
    for (int32_t i = 0; i < count; ++i) {
        math::Vec3Q15 point;
        if (car.anchorTrails[i] != nullptr && anchorPoint(car, first + i, point)) {
            addSkidMarkPoint(*car.anchorTrails[i], point, kTrailUp);
        }
    }
}

void updateCarSkidMarks(CarModel& car, const CarSurroundings& surroundings, uint32_t bits, int32_t, int32_t rearWheels,
                        int32_t alpha) {
    SkidMarkPools* pools = trailPoolsFor(car, surroundings);
    std::array<bool, kCarWheels> chosen{};
    bool any = false;
    // Later tests override earlier ones. Bit 0 and bit 0x400 choose all four wheels, though only
    // bit 0 heeds slideMarksOff; rearWheels adds wheels 2 and 3; bit 0x40 comes last and clears
    // everything, so 0x441 marks nothing.
    for (int32_t w = 0; w < kCarWheels; ++w) {
        bool c = false;
        if ((bits & 1u) != 0 && !surroundings.slideMarksOff) {
            c = true;
        }
        if (rearWheels != 0 && w >= 2) {
            c = true;
        }
        if ((bits & 0x400u) != 0) {
            c = true;
        }
        if ((bits & 0x40u) != 0) {
            c = false;
        }
        chosen[w] = c;
        any = any || c;
        if (!c) {
            // Done before the early return below, so trails are handed back even when no wheel is
            // chosen. A wheel chosen again later takes a trail from the pool anew.
            giveBack(car, kWheelTrailPool, car.skidTrails[w]);
        }
    }
    if (!any || pools == nullptr) {
        return;
    }
    for (int32_t w = 0; w < kCarWheels; ++w) {
        if (!chosen[w]) {
            continue;
        }
        SkidMarkTrail*& trail = car.skidTrails[w];
        if (trail == nullptr) {
            trail = takeSkidMarkTrail((*pools)[kWheelTrailPool]);
            // With the pool empty this wheel gets neither mark nor smoke in this call; the slot
            // stays null, so the next call tries again.
            if (trail == nullptr) {
                continue;
            }
        }
        // White with alpha in the top byte, so 128 gives 0x80FFFFFF. It is set on the trail at
        // every call, not per point.
        trail->colour = (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFFu;
        math::Vec3Q15 point;
        // Anchors 0 to 3 are the wheels, in the same order as the trail slots.
        if (!anchorPoint(car, w, point)) {
            continue;
        }
        addSkidMarkPoint(*trail, point, kTrailUp);
        if (surroundings.spawnSmoke != nullptr) {
            surroundings.spawnSmoke(surroundings.smoke, w, point);
        }
    }
}

uint32_t carPaintColour(const CarModel& car, int32_t colourIndex) {
    // bounded: a car without an id, or a paint outside 1 to 3, is red.
    if (colourIndex < 1 || colourIndex >= kCarTextureColumns || car.carId < 1 || car.carId > kCarCount) {
        return 0xFFFF0000;
    }
    return paintColourOf(kCarTextureIds[car.carId - 1][colourIndex]);
}

void drawTextureAnimatedNode(MeshNode& node, int32_t& frameIndex, uint32_t textureId) {
    TextureLibrary* library = textureLibrary();
    MatrixStack* stack = currentStack();
    if (library == nullptr || stack == nullptr || node.instance == nullptr) {
        return;
    }
    TextureSlot* slot = library->findTexture(static_cast<int32_t>(textureId & 0xFFFF));
    // bounded: a texture the library does not hold has no palettes to step.
    if (slot != nullptr && *slot != nullptr) {
        TextureAsset& asset = **slot;
        // The caller steps frameIndex and this brings it back into range: with 4 palettes, an
        // index of 4 becomes 0 and is written back. An asset without palettes gives 0.
        const int32_t frame = frameIndex >= 0 && frameIndex < asset.paletteCount ? frameIndex : 0;
        // Kept in the library's asset rather than in the node, so it stays selected after this
        // draw.
        asset.selectedPalette = frame;
        frameIndex = frame;
    }
    if (stack->pushStackMatrix(node.world) == nullptr) {
        return;
    }
    // The world matrix stays below the model-view one during the draw. Each push has its own pop,
    // so if the second push fails the first is still taken off.
    if (stack->pushStackMatrix(node.modelView) != nullptr) {
        stack->applyStackTop();
        ModelInstance& instance = *node.instance;
        instance.resetPoseCache();
        instance.updatePose();
        instance.bindArrays(0, 0, 1);
        instance.drawParts(0, 1, 0);
        instance.drawParts(1, 2, 0);
        instance.drawParts(3, 4, 1);
        instance.unbindArrays();
        stack->popStackMatrix();
    }
    stack->popStackMatrix();
}

}  // namespace scene
