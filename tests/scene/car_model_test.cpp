// The car model: its level of detail, which parts it draws and how, its
// paint, wheels, shadow, flares, anchor trails and skid marks.

#include "scene/car_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/game_app.h"
#include "core/settings.h"
#include "packbuild/texture_library_writer.h"
#include "race/race_session.h"
#include "race/smoke_particles.h"
#include "render/render_context.h"
#include "scene/car_textures.h"
#include "scene/jointed_fixture.h"
#include "scene/skid_marks.h"
#include "scene/texture_library.h"
#include "scene/view_transform.h"

namespace {

using packbuild::DisplayListBuilder;
using packbuild::JointedModelData;
using scene::CarModel;
using scene_testing::drawnTriangles;
using scene_testing::vertexAt;

constexpr uint16_t kBodyTexture = 20004;  // car 1's body; 20005 to 20007 its paints

// A car of `parts` meshes, each one small two-sided triangle across x = 0
// whose texture coordinate u = mesh / 32 tells it apart, on joint 0 but for
// the wheels (meshes 6 to 9 on joints 3 to 6) and light set B (mesh 13 on
// joint 14). Anchor k lies at (k, 0, 1) model units.
JointedModelData carData(int parts, int joints, int anchors, int16_t texture = kBodyTexture) {
    JointedModelData m;
    m.vertexFormat = {{9, 1, 4, 0}, {13, 1, 4, 0}};
    m.materials = {{-1, 27, 1.0f}};
    m.layout = scene_testing::positionAndUv();
    for (int i = 0; i < parts; ++i) {
        m.positions.insert(m.positions.end(), {0, -5, -5, 0, 5, -5, 0, 0, 5});
        // All three corners of a mesh share this one coordinate, so any vertex of a drawn triangle
        // is enough to name its mesh.
        m.texSets[0].insert(m.texSets[0].end(), {static_cast<float>(i) / 32, 0.5f});
        // Positions come three to a mesh and coordinates one to a mesh: mesh 2 uses positions 6, 7
        // and 8 with coordinate 2.
        const auto p = static_cast<uint16_t>(3 * i);
        const auto uv = static_cast<uint16_t>(i);
        packbuild::JointedBatchData batch;
        batch.blendGroups = {0};
        batch.displayList =
            DisplayListBuilder(m.layout).triangles({vertexAt(p, uv), vertexAt(p + 1, uv), vertexAt(p + 2, uv)}).bytes();
        packbuild::JointedSubMeshData sub;
        sub.textures = {texture};
        sub.batches = {batch};
        packbuild::JointedMeshData mesh;
        mesh.subMeshes = {sub};
        int16_t joint = (i >= 6 && i <= 9) ? static_cast<int16_t>(i - 3) : (i == 13 ? 14 : 0);
        // A joint number the model does not have falls back to joint 0, so a model built with few
        // joints never refers past its joint list.
        mesh.bones = {{static_cast<int16_t>(joint < joints ? joint : 0), {}, {0, 0, 0, 1}}};
        mesh.blendGroups = {{{{0, 1.0f}}}};
        m.meshes.push_back(mesh);
    }
    m.joints.assign(static_cast<size_t>(joints), {0, 0});
    // Has to follow the assign, which gives every joint the same {0, 0}. It also means that
    // `joints` must be at least 1.
    m.joints[0] = {-1, -1};
    for (int k = 0; k < anchors; ++k) {
        m.anchors.push_back({static_cast<uint16_t>(k), {static_cast<float>(k), 0, 1}, {0, 0, 0, 1}});
    }
    // Rest pose: every joint at the root, enough tracks for the parts.
    std::vector<packbuild::JointPose> pose(static_cast<size_t>(std::max(joints, parts)));
    m.animations = {packbuild::poseAnimation(30, pose, {0, 0, 0}, 30.0f)};
    return m;
}

class CarModelTest : public scene_testing::JointedFixture {
protected:
    void SetUp() override {
        JointedFixture::SetUp();
        // The pools live in the application object, as the boot builds them.
        ASSERT_NE(core::startGameApp(), nullptr);
        scene::SkidMarkPools& pools = core::getApp()->skidMarkPools;
        surroundings.trailPools = &pools;
        ASSERT_TRUE(scene::createSkidMarkPool(pools[0], 8, 60, 30921, 450, 20.0f));
        ASSERT_TRUE(scene::createSkidMarkPool(pools[1], 4, 10, 30922, 30, 10.0f));
        auto texture = [] {
            packbuild::TextureEntry t;
            t.width = 8;
            t.height = 8;
            t.format = 0x80;
            t.palettes = {{0x0000, 0x07E0}};
            t.texels.assign(64, 1);
            return packbuild::writeTextureEntry(t);
        };
        // The five entries have identical pixels, so the tests tell them apart by texture name
        // alone. Entries and ids pair up by position.
        writeTextures({texture(), texture(), texture(), texture(), texture()}, {20004, 20005, 20006, 20007, 20900});
        lookAlongX();
    }
    void TearDown() override {
        // The cars go before the application object: a car that is destroyed gives its trails back
        // to the pools, and those live in that object.
        cars.clear();
        instances.clear();
        core::abandonGameApp();
        JointedFixture::TearDown();
    }
    // Writes the object library from (id, model) pairs and opens both libraries.
    void writeCars(const std::vector<std::pair<uint16_t, JointedModelData>>& models) {
        std::vector<packbuild::IdEntry> entries;
        for (const auto& [id, data] : models) {
            entries.push_back({id, packbuild::writeJointedModel(data)});
        }
        // Tests may list their models in any order, such as 1, 2, 9, 3, so the entries are put in
        // ascending id order before they are written.
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        writeObjects(entries);
        openLibraries();
    }
    // A car of the object id, 500 units ahead, drawn in full detail.
    CarModel& car(int32_t id) {
        // Held by pointer, so the reference returned here stays valid when a later call makes the
        // vector grow.
        cars.emplace_back(new CarModel());
        CarModel& c = *cars.back();
        EXPECT_EQ(c.setCarModel(id), 0);
        scene::setNodeTranslation(c, 500.0f, 0.0f, 0.0f);
        c.flags = scene::kCarFullDetail;
        loadTexture(kBodyTexture);
        return c;
    }
    // Culls and draws the car's body; the meshes drawn, by the texture name
    // each was drawn with.
    std::map<int, uint16_t> drawBody(CarModel& c, float speed, uint32_t lightBits) {
        // Left from an earlier draw, old triangles would be counted as parts of this one.
        drawnTriangles().clear();
        engine().beginFrame3D();
        scene::cullMeshNode(c);
        // The level is chosen after culling, since this call can clear `visible` itself, and
        // before the draw, which picks its meshes by that level.
        scene::selectCarLod(c);
        scene::drawCarBody(c, 0, speed, 0.0f, 0, lightBits);
        engine().endFrame3D();
        std::map<int, uint16_t> meshes;
        for (const auto& t : drawnTriangles()) {
            // Turns u back into the mesh number, rounding to the nearest: mesh 13 has u = 13/32,
            // times 32 is 13 ones, and the added half absorbs small fixed-point errors before the
            // division truncates. If a mesh is drawn more than once, the last texture wins.
            meshes[(t[0].u * 32 + math::kQ15One / 2) / math::kQ15One] = t[0].texture;
        }
        return meshes;
    }
    static std::set<int> keys(const std::map<int, uint16_t>& m) {
        std::set<int> k;
        for (const auto& [mesh, texture] : m) {
            k.insert(mesh);
        }
        return k;
    }
    // The id must be one that the texture library holds, because the lookup result is dereferenced
    // directly.
    uint16_t nameOf(int32_t id) { return static_cast<uint16_t>((*scene::textureLibrary()->findTexture(id))->names[0]); }

    std::vector<std::unique_ptr<CarModel>> cars;
    scene::CarSurroundings surroundings;  // the pools of the application object
};

TEST_F(CarModelTest, TheLevelOfDetailSwitchesOnlyPastTheHysteresis) {
    writeCars({{1, carData(14, 15, 9)}});
    CarModel& c = car(1);
    auto at = [&](float units) {
        scene::setNodeTranslation(c, units, 0.0f, 0.0f);
        // An earlier call may have cleared this, so every measurement starts from 1. A 0 seen
        // afterwards is therefore the work of selectCarLod.
        c.visible = 1;
        scene::selectCarLod(c);
        return c.lod;
    };
    // The order of the calls below matters, because the level at 2600 depends on the one held
    // before: coming from 1 it stays 1, and after 2700 has switched it to 2 it stays 2 until the
    // car is well below 2500.
    c.lod = 1;
    EXPECT_EQ(at(2600), 1) << "inside the band above 2500 units";
    EXPECT_EQ(at(2700), 2);
    EXPECT_EQ(at(2600), 2) << "inside the band, coming back";
    EXPECT_EQ(at(2300), 1);
    EXPECT_EQ(at(200), 0);
    EXPECT_EQ(at(10200), scene::kCarLodHidden);
    EXPECT_EQ(c.visible, 0);
    // The floor raises the level that distance would give: at 200 units the same car took level 0.
    c.lodFloor = 2;
    EXPECT_EQ(at(100), 2) << "a floor of 2 with full detail";
    c.lodFloor = 0;
    c.flags = 0;
    EXPECT_EQ(at(100), 2) << "without full detail, also next to the camera";
    EXPECT_EQ(c.visible, 1);
    // Without full detail the level stays 2 at this distance and only `visible` tells that the car
    // is hidden, whereas the full-detail car above took kCarLodHidden.
    EXPECT_EQ(at(10200), 2);
    EXPECT_EQ(c.visible, 0) << "hidden beyond 10150 units";
}

TEST_F(CarModelTest, TheBodyDrawsThePartsOfItsModelAndLights) {
    writeCars({{1, carData(14, 15, 9)},
               {2, carData(14, 15, 9)},
               {9, carData(14, 15, 9)},
               {3, carData(13, 15, 9)},
               {4, carData(17, 17, 9)},
               {6, carData(18, 18, 9)},
               {7, carData(19, 19, 9)}});
    // Ids 1, 2 and 9 share the same 14-mesh data, so their differences come from the car id alone:
    // 1 adds mesh 12, and 9 leaves out 4 and 5. The other ids also vary the number of meshes; id 3
    // has 13, numbered 0 to 12, so mesh 13 cannot appear whatever the lights.
    const struct {
        int32_t id;
        uint32_t lights;
        // Mesh 1 is in none of these sets because it is the low-detail body, drawn in place of the
        // others. With 18 or 19 meshes, mesh 17 appears and mesh 10 does not.
        std::set<int> meshes;
    } cases[] = {
        {2, 0, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}},
        {1, 0, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}},
        {9, 0, {0, 2, 3, 6, 7, 8, 9, 10, 13}},
        {3, 0x8001, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {4, 0x0001, {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13}},
        {6, 0x0001, {0, 2, 3, 4, 5, 6, 7, 8, 9, 13, 17}},
        {6, 0x8000, {0, 2, 3, 4, 5, 6, 7, 8, 9, 13, 17}},
        {7, 0x8000, {0, 2, 3, 4, 5, 6, 7, 8, 9, 17, 18}},
    };
    for (const auto& c : cases) {
        // A new car for each case, so no level of detail carries over from the case before. The
        // failure message prints the lights in decimal: 0x8001 shows as 32769.
        CarModel& model = car(c.id);
        EXPECT_EQ(keys(drawBody(model, 0.0f, c.lights)), c.meshes) << c.id << " lights " << c.lights;
    }
    // This car also stands 500 units ahead; it is the cleared flag, not the distance, that brings
    // the low-detail body.
    CarModel& far = car(2);
    far.flags = 0;
    EXPECT_EQ(keys(drawBody(far, 0.0f, 0)), (std::set<int>{1})) << "the low-detail body";
}

TEST_F(CarModelTest, WheelsTakeTheBlurredTextureAboveFiftyFiveAndTheBodyItsPaint) {
    writeCars({{1, carData(14, 15, 9)}});
    // car() asks for the body texture only, so the three paints and the blurred wheel texture are
    // requested here, before their names are compared.
    for (const int32_t id : {20005, 20006, 20007, 20900}) {
        scene::textureLibrary()->markTextureWanted(id);
    }
    CarModel& c = car(1);
    auto meshes = drawBody(c, 55.0f, 0);
    EXPECT_EQ(meshes[6], nameOf(kBodyTexture)) << "at exactly 55 km/h";
    meshes = drawBody(c, 55.5f, 0);
    for (const int wheel : {6, 7, 8, 9}) {
        EXPECT_EQ(meshes[wheel], nameOf(20900)) << wheel;
    }
    EXPECT_EQ(meshes[0], nameOf(kBodyTexture));
    // Paint n of car 1 is texture 20004 + n, so 2 gives 20006. Only mesh 0 takes it at full
    // detail, as mesh 2 shows.
    c.colourIndex = 2;
    meshes = drawBody(c, 0.0f, 0);
    EXPECT_EQ(meshes[0], nameOf(20006)) << "the body in paint 2";
    EXPECT_EQ(meshes[2], nameOf(kBodyTexture)) << "the rest of the body keeps its texture";
    // The draw must put both engine settings back to 0, or the paint and wheel texture would carry
    // over into whatever is drawn next.
    EXPECT_EQ(engine().carColourVariant, 0u);
    EXPECT_EQ(engine().textureOverride, 0u);
    c.flags = 0;
    meshes = drawBody(c, 0.0f, 0);
    EXPECT_EQ(meshes[1], nameOf(20006)) << "the low-detail body in its paint too";
}

TEST_F(CarModelTest, PaintColoursComeFromTheirTextureIds) {
    writeCars({{1, carData(14, 15, 9)}});
    CarModel& c = car(1);
    EXPECT_EQ(scene::carPaintColour(c, 0), 0xFFFF0000u);
    EXPECT_EQ(scene::carPaintColour(c, 1), 0xFFFFFFFFu);
    EXPECT_EQ(scene::carPaintColour(c, 2), 0xFFFFFF00u);
    EXPECT_EQ(scene::carPaintColour(c, 3), 0xFF000000u);
    // Only the id changes here while the loaded model stays that of car 1, so the colour is looked
    // up by id and not read from the model.
    c.carId = 4;  // row 3: 20090, 20091, 20092
    EXPECT_EQ(scene::carPaintColour(c, 3), 0xFF129717u);
    CarModel unset;
    // A car without an id gets the fixed fallback colour, the same value that index 0 gave for car
    // 1.
    EXPECT_EQ(scene::carPaintColour(unset, 1), 0xFFFF0000u);
}

TEST_F(CarModelTest, FrontWheelsSteerAndAllSpinWithTheDistanceTravelled) {
    writeCars({{1, carData(14, 15, 9)}});
    CarModel& c = car(1);
    // This first draw caches the rest matrices and fixes the position from which the next draw
    // measures the distance.
    drawBody(c, 30.0f, 0.0f);
    const scene::JointedModel& model = *c.jointedInstance()->model;
    EXPECT_EQ(c.restMatricesCached, 1);
    // A copy, since the next draw changes the angles in place.
    const std::array<float, 4> before = c.wheelSpin;
    // From 500 to 600 is 100 units, so each wheel must turn by 100 * 0.028901735, about 2.89,
    // whatever its angle was before.
    scene::setNodeTranslation(c, 600.0f, 0.0f, 0.0f);
    // Drawn by hand because drawBody passes a steer of 0 and this draw needs 1. The level of
    // detail stays as the first draw left it.
    drawnTriangles().clear();
    engine().beginFrame3D();
    scene::cullMeshNode(c);
    scene::drawCarBody(c, 0, 30.0f, 1.0f, 0, 0);
    engine().endFrame3D();
    for (int w = 0; w < 4; ++w) {
        EXPECT_NEAR(c.wheelSpin[w] - before[w], 100.0f * 0.028901735f, 1e-3f) << w;
    }
    // Steer 1 turns the front wheels (joints 3 and 4) by 0.509 radians about
    // z; the rear ones only spin about x.
    const math::Mat4Q15& root = model.joints[0].matrix;
    // The matrices are row by row, with the translation at 3, 7 and 11. A turn about z changes
    // element 0, a spin about x changes element 5 and leaves 0 alone, which is how the two
    // movements are told apart.
    const math::Mat4Q15& front = model.joints[3].matrix;
    const math::Mat4Q15& rear = model.joints[5].matrix;
    EXPECT_EQ(rear[8], root[8]) << "the rear axle stays put";
    EXPECT_NE(front[0], root[0]) << "the front wheel is turned";
    EXPECT_NE(rear[5], root[5]) << "the rear wheel spins";
}

TEST_F(CarModelTest, TheShadowLeansAwayFromTheLight) {
    writeCars({{1, carData(14, 15, 9)}});
    CarModel& c = car(1);
    // With view, world and ground all identity except for a ground 50 units down, the resulting
    // matrix holds nothing but the shadow projection.
    engine().viewTransform->viewMatrix = math::kIdentityQ15;
    c.world = math::kIdentityQ15;
    c.groundMatrix = math::kIdentityQ15;
    c.groundMatrix[11] = math::floatToQ15(-50.0f);
    scene::drawCarShadowToward(c, math::kQ15One, 0);
    // The mesh is on the root, so the renderer's matrix is the shadow's:
    // in GL order, z feeds x by -1 and nothing into z.
    const math::Q15* gl = ctx().modelviewTop;
    // Elements 8 to 10 say where height goes: a point 5 units up moves by -5 along x and adds
    // nothing to z, so the whole shape is flattened onto z = -50.
    EXPECT_EQ(gl[8], -math::kQ15One);
    EXPECT_EQ(gl[9], 0);
    EXPECT_EQ(gl[10], 0);
    EXPECT_EQ(gl[14], math::floatToQ15(-50.0f));
    EXPECT_EQ(ctx().shadowPass, 0);
    // Light along +y: the shadow runs along -y.
    scene::drawCarShadowToward(c, 0, math::kQ15One);
    // `gl` still points at the matrix slot read after the first draw, so this relies on both draws
    // leaving the stack at the same level.
    EXPECT_NEAR(gl[8], 0, 2);
    EXPECT_EQ(gl[9], -math::kQ15One);
}

TEST_F(CarModelTest, FlaresStandAtTheLightAnchors) {
    writeCars({{1, carData(14, 15, 9)}, {200, carData(1, 1, 0)}});
    CarModel& c = car(1);
    scene::MeshNode flareA(200, 0), flareB(200, 0);
    ASSERT_EQ(flareA.setNodeModel(200), 0);
    ASSERT_EQ(flareB.setNodeModel(200), 0);
    // Set by hand, because no culling runs in this test.
    c.visible = 1;
    // The B node comes before the A node in the arguments. Brake lights place only A, so B must
    // still be at 0 afterwards.
    scene::drawCarLightFlares(c, flareB, flareA, scene::kCarLightBrake);
    EXPECT_EQ(flareA.world[3], math::floatToQ15(507.0f)) << "anchor 7, the last of 6 and 7";
    EXPECT_EQ(flareA.world[11], math::floatToQ15(1.0f));
    EXPECT_EQ(flareB.world[3], 0);
    scene::drawCarLightFlares(c, flareB, flareA, scene::kCarLightFront);
    // The car stands at x = 500 and anchor k adds k, so 505 is anchor 5.
    EXPECT_EQ(flareB.world[3], math::floatToQ15(505.0f));
}

TEST_F(CarModelTest, AnchorTrailsFollowTheTrailAnchorsOfTheModel) {
    writeCars({{1, carData(14, 15, 9)}, {2, carData(14, 15, 10)}, {3, carData(14, 15, 14)}});
    scene::SkidMarkPool& pool = core::getApp()->skidMarkPools[scene::kAnchorTrailPool];
    // The three models differ only in id and number of anchors (9, 10 and 14), and trail i is
    // expected at anchors[i].
    const struct {
        int32_t id;
        std::vector<int> anchors;
    } cases[] = {{1, {6, 7}}, {2, {9}}, {3, {9, 10, 11, 12}}};
    for (const auto& k : cases) {
        CarModel& c = car(k.id);
        scene::updateCarAnchorTrails(c, surroundings, 0, 100.0f, 50.0f);
        for (size_t i = 0; i < 4; ++i) {
            // All four trails are taken from the pool even when the model has fewer trail anchors;
            // the spare ones just get no live point.
            ASSERT_NE(c.anchorTrails[i], nullptr);
            const scene::SkidMarkTrail& trail = *c.anchorTrails[i];
            // A trail may come back from the car of an earlier case with old points in it, so a
            // count alone proves nothing: the newest point must be alive too.
            const bool fresh = trail.liveCount > 0 && trail.points[0].life > 0;
            ASSERT_EQ(fresh, i < k.anchors.size()) << k.id << " trail " << i;
            if (fresh) {
                EXPECT_EQ(trail.points[0].position[0], math::floatToQ15(500.0f + k.anchors[i])) << k.id;
            }
        }
        // At the threshold the trails go back to the pool, ended.
        scene::SkidMarkTrail* first = c.anchorTrails[0];
        scene::updateCarAnchorTrails(c, surroundings, 0, 50.0f, 50.0f);
        EXPECT_EQ(c.anchorTrails[0], nullptr);
        EXPECT_EQ(pool.inUse[0] + pool.inUse[1] + pool.inUse[2] + pool.inUse[3], 0);
        EXPECT_EQ(first->liveCount == 0 || first->points[0].life == 0, true);
    }
}

TEST_F(CarModelTest, SkidMarksFollowTheChosenWheels) {
    writeCars({{1, carData(14, 15, 9)}});
    race::SmokeParticles smoke;
    // The surroundings only borrow the callback and the particles; `smoke` belongs to this test
    // and has to outlive the updates that use it.
    surroundings.spawnSmoke = race::spawnCarSmoke;
    surroundings.smoke = &smoke;
    const scene::SkidMarkPool& pool = core::getApp()->skidMarkPools[scene::kWheelTrailPool];
    // Bit 0x001 marks all four wheels unless slideMarksOff is set, while 0x400 does so even then.
    // `rear` alone picks wheels 2 and 3, and 0x440, which is 0x400 with 0x040, picks none even
    // with `rear` set.
    const struct {
        uint32_t bits;
        int32_t rear;
        uint8_t assist;
        std::array<bool, 4> chosen;
    } cases[] = {
        {0x001, 0, 0, {true, true, true, true}},     {0x001, 0, 1, {false, false, false, false}},
        {0x000, 1, 0, {false, false, true, true}},   {0x400, 0, 1, {true, true, true, true}},
        {0x440, 1, 0, {false, false, false, false}},
    };
    for (const auto& k : cases) {
        surroundings.slideMarksOff = k.assist != 0;
        CarModel& c = car(1);
        scene::updateCarSkidMarks(c, surroundings, k.bits, 0, k.rear, 0x80);
        for (int w = 0; w < 4; ++w) {
            EXPECT_EQ(c.skidTrails[w] != nullptr, k.chosen[w]) << k.bits << " wheel " << w;
            if (c.skidTrails[w] != nullptr) {
                // The last argument of the update, 0x80, becomes the top byte of the colour over
                // white.
                EXPECT_EQ(c.skidTrails[w]->colour, 0x80FFFFFFu);
                const scene::SkidMarkTrail& trail = *c.skidTrails[w];
                // Wheel w marks at anchor w, so the four trails begin at x = 500 to 503, and each
                // wheel's smoke puff must start at the same x.
                EXPECT_EQ(trail.points[0].position[0], math::floatToQ15(500.0f + w));
                ASSERT_NE(smoke.groups[w].lastPuff, nullptr);
                EXPECT_EQ(smoke.groups[w].lastPuff->x, math::floatToQ15(500.0f + w));
            }
        }
        // Both bits at once choose nothing: every held trail goes back,
        // keeping its points until the race fades them.
        scene::updateCarSkidMarks(c, surroundings, 0x440, 0, 0, 0x80);
        for (int w = 0; w < 4; ++w) {
            EXPECT_EQ(c.skidTrails[w], nullptr);
        }
        int held = 0;
        for (int i = 0; i < pool.trailCount; ++i) {
            held += pool.inUse[i];
        }
        EXPECT_EQ(held, 0);
        for (int i = 0; i < pool.trailCount; ++i) {
            // Returned trails keep their points, so they are emptied here to stop the next case
            // from finding marks of this one.
            scene::clearSkidMarkTrail(*pool.trails[i]);
        }
    }
}

TEST_F(CarModelTest, ADestroyedCarGivesItsTrailsBack) {
    writeCars({{1, carData(14, 15, 9)}});
    CarModel& c = car(1);
    scene::updateCarSkidMarks(c, surroundings, 0x400, 0, 0, 255);
    scene::updateCarAnchorTrails(c, surroundings, 0, 100.0f, 0.0f);
    // A reference, so the checks after the cars are gone read the live pools.
    const scene::SkidMarkPools& pools = core::getApp()->skidMarkPools;
    // Four trails were taken from each pool, so both the first and the fourth slot are checked as
    // in use before the car is destroyed.
    EXPECT_EQ(pools[0].inUse[0], 1);
    EXPECT_EQ(pools[1].inUse[3], 1);
    cars.clear();
    // The list copies both pools at this point, so it has to be built after cars.clear() to see
    // the released slots.
    for (const auto& pool : {pools[0], pools[1]}) {
        for (int i = 0; i < pool.trailCount; ++i) {
            EXPECT_EQ(pool.inUse[i], 0);
        }
    }
}

// A car whose model has fewer parts, joints and anchors than a car's, one
// without a model, and one without a car id draw what there is and read
// no table past its end.
TEST_F(CarModelTest, CarsShortOfPartsOrWithoutAnIdDrawWhatTheyHave) {
    writeCars({{2, carData(5, 2, 3)}, {3, carData(14, 15, 9)}});
    // Five meshes, two joints and three anchors: the speed of 80 asks for blurred wheels that do
    // not exist, wheel 3 has no anchor, and the flares want anchors from 5 up. The calls after the
    // body draw have no expectations of their own; they only have to return.
    CarModel& small = car(2);
    small.colourIndex = 3;
    EXPECT_EQ(keys(drawBody(small, 80.0f, 0x8001)), (std::set<int>{0, 2, 3, 4}));
    scene::updateCarSkidMarks(small, surroundings, 0x400, 0, 0, 255);
    scene::updateCarAnchorTrails(small, surroundings, 0, 100.0f, 0.0f);
    scene::drawCarShadow(small, surroundings);
    scene::MeshNode flare(3, 0);
    scene::drawCarLightFlares(small, flare, flare, 0x8001);

    CarModel missing;
    // No object 40 was written, so the load fails and the car keeps no base texture; drawing and
    // marking must then do nothing.
    EXPECT_EQ(missing.setCarModel(40), scene::kNodeNoModel);
    EXPECT_EQ(missing.baseTextureId, -1);
    EXPECT_TRUE(drawBody(missing, 0.0f, 0).empty());
    scene::updateCarSkidMarks(missing, surroundings, 0x400, 0, 0, 255);

    CarModel noId;
    // setNodeModel loads the mesh without giving the car an id, unlike setCarModel. Paint 2 then
    // has no id to be looked up by, and the body keeps the texture of its model.
    ASSERT_EQ(noId.setNodeModel(3), 0);
    scene::setNodeTranslation(noId, 500.0f, 0.0f, 0.0f);
    noId.flags = scene::kCarFullDetail;
    noId.colourIndex = 2;
    EXPECT_EQ(drawBody(noId, 0.0f, 0)[0], nameOf(kBodyTexture)) << "no paint without a car id";
}

}  // namespace
