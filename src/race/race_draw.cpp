/*
 * Turns the session's state into one race frame, with drawRaceSession as the path through the
 * steps. Props are placed first, then the scene nodes are culled and sorted into two lists, of
 * which the near one is drawn before the cars and the far one after them. prepareCarModels poses
 * the car models; drawRaceCars and drawCarLightsAndSmoke then work on those models and share their
 * visible field. Queued geometry is drawn under the render states in force at the flush, so
 * flushes and state changes follow a fixed order. The 2D layer comes after the whole scene.
 */
#include "race/race_draw.h"

#include <algorithm>

#include "content/bank_text.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/settings.h"
#include "core/text_manager.h"
#include "core/ui_helpers.h"
#include "math/matrix_q15.h"
#include "net/net_link.h"
#include "race/finish_views.h"
#include "race/race_hud.h"
#include "race/race_messages.h"
#include "race/race_session.h"
#include "race/race_sync.h"
#include "race/scene_axes.h"
#include "race/skid_mark_trails.h"
#include "race/smoke_particles.h"
#include "race/speed_streaks.h"
#include "render/gl_enums.h"
#include "render/matrices.h"
#include "render/render_context.h"
#include "render/vertex_stage.h"
#include "scene/engine3d.h"
#include "scene/view_transform.h"
#include "sim/car.h"
#include "sim/track_props.h"

namespace race {
namespace {

constexpr int32_t kCullBack = 2;
constexpr int32_t kBobHeight = 0x10000;  // 2.0 world units, Q15
constexpr int32_t kBobFrames = 30;
constexpr float kSkyDrop = 500.0f;  // the dome is centred 500 units below the eye
constexpr int32_t kStandingSpeed = 5;
constexpr int32_t kOffRoadLimit = 1200;
constexpr uint32_t kLightBrake = 0x1;
// A steering value of 4096 times this factor is 1.0472 radians, or 60 degrees. drawRaceCars
// multiplies the raw value and does not clamp it.
constexpr float kSteerToRadians = 0.00025566347f;  // pi / 12288: full lock is pi / 3
constexpr int32_t kWheelSpinAlpha = 255;
constexpr int32_t kTrailSpeedPercent = 70;
// Compared with brakeBuild for the marks on the road only. The drawn brake lights follow
// brakeLightTicks, so marks and lights can start and end at different times.
constexpr int32_t kBrakeMarkBuild = 25;
constexpr int32_t kMessageFont = 25;
constexpr int32_t kWrongWayText = 4213;
constexpr int32_t kWaitingForPlayersText = 2069;
constexpr int32_t kWaitingForHostText = 2070;
constexpr int32_t kPausedText = 1518;

// Draws what the depth buckets hold and empties them for the next group. It is called where draw
// order or a render state matters: geometry still queued there would be drawn later, under the
// states of the next group.
void closeBatch(render::RenderContext& c) {
    render::flushDepthBuckets(c);
    render::resetDepthBuckets(c);
}

// The render states the race sets through the engine's caches, so that the
// model drawing, which reads them, stays in step.
void setDepthTest(render::RenderContext& c, scene::Engine3D& e, bool on) {
    c.depthTestEnabled = on ? 1 : 0;
    e.depthTestCache = on ? 1 : 0;
}
void setDepthWrite(render::RenderContext& c, scene::Engine3D& e, bool on) {
    c.depthMask = on ? 1 : 0;
    e.depthMaskCache = on ? 1 : 0;
}
void setDepthFunc(render::RenderContext& c, scene::Engine3D& e, uint32_t func) {
    c.depthFunc = func;
    e.depthFuncCache = static_cast<int32_t>(func);
}

// Drops the array pointers and goes back to texture unit 0 after a list of nodes or ribbons, so
// that the next step does not start from arrays the last one left behind.
void clientArraysOff(render::RenderContext& c) {
    c.texCoordPointer = nullptr;
    c.activeTexture = render::kGlTexture0;
    c.vertexPointer = nullptr;
}

// The light bits of the car drawing: the car's flags with bit 0 replaced.
uint32_t lightBits(const sim::Car& car, bool brakeLights) {
    // Flags 0x5 without brake lights give 0x4, and 0x4 with them gives 0x5; the other bits pass
    // through.
    return (car.flags & ~kLightBrake) | (brakeLights ? kLightBrake : 0);
}

bool isPlayerFlagged(const sim::Car& car) {
    return (car.flags & sim::kCarLocalPlayer) != 0;
}

// The product comes before the division, which cuts toward zero: 160 gives 135, and 5 gives 675 /
// 160 = 4. The sign is kept, unlike in shownSpeed of the HUD.
int32_t kmhOf(const sim::Car& car) {
    return car.modelSpeed * 135 / 160;
}

// Draws in the stored order, which buildSceneDrawLists has settled; an empty list draws nothing.
// The bobbing object is moved here, so it moves only in frames in which its node is in the list.
void drawSceneList(const DrawList& list, uint32_t frameCount) {
    for (scene::MeshNode* node = list.first; node != nullptr; node = node->next) {
        if (node->objectId() == kBobbingObject) {
            // Rises for 30 frames and sinks for 30.
            const int32_t step = ((frameCount / kBobFrames) & 1) != 0 ? kBobHeight : -kBobHeight;
            // Frame counts 0 to 29 give an even quotient and lower the node by 2 units a frame, 30
            // to 59 an odd one and raise it. Sixty frames drawn in a row therefore bring it back
            // to its height.
            node->world[11] = math::wrapAdd(node->world[11], step);
        }
        scene::drawMeshNode(*node);
    }
}

// A running race whose player has not finished takes the first branch and returns. A finished
// player, a missing player car or a replay goes on to the finish views, which depend on the phase;
// in a replay they appear only while the pause menu is the top state.
void draw2DLayer(RaceSession& session) {
    core::GameApp& app = *session.app;
    render::RenderContext* c = render::renderContext();
    const sim::Car* player = playerCar(session);
    const bool replay = app.raceSetup.replayPlayback;
    if (!replay && player != nullptr && player->finished == 0) {
        drawSpeedStreaks(session);
        if (c != nullptr) {
            closeBatch(*c);
        }
        drawRaceHud(session);
        // The wrong-way text takes the place of the timed icon. If the car faces back and the font
        // is not loaded, neither of them is drawn.
        if ((player->flags & sim::kCarFacingBack) != 0) {
            if (content::SpriteBank* font = content::loadedBank(app.spriteSet, kMessageFont)) {
                const core::Display& d = core::display();
                core::drawTextId(*font, kWrongWayText, d.gameWidth / 2, d.gameHeight / 2 - 10,
                                 content::kAnchorCentreX | content::kAnchorCentreY);
            }
        } else {
            drawTimedIcon(session);
        }
        drawBonusMessage(session);
        if (session.view.countdownTicks > 0) {
            drawCountdown(session);
        }
        return;
    }
    if (replay) {
        const core::GameState* top = app.states.top();
        if (top == nullptr || !top->isKind(core::kKindPauseMenu)) {
            return;
        }
    }
    if (session.view.phase == kPhaseFinished) {
        drawLetterbox(session);
    } else if (session.view.phase == kPhaseResultsOverlay) {
        drawStandings(session);
    }
}

void resetFullScreenView(render::RenderContext* c, scene::Engine3D& e, float fov, float aspect) {
    const core::Display& d = core::display();
    if (c != nullptr) {
        render::setViewport(*c, 0, 0, d.gameWidth, d.gameHeight);
    }
    e.setViewport(0, 0, d.gameWidth, d.gameHeight);
    e.setFieldOfView(fov, aspect);
    // The 2D drawing may have left other states than the caches record. Marking them unset keeps
    // later model drawing from relying on stale values.
    e.depthTestCache = e.depthFuncCache = e.depthMaskCache = e.cullStateCache = scene::kCacheUnset;
}

// Before the start the host reads that it waits for the players, and a game that is not the host
// or has no link reads that it waits for the host. After the start a text appears only while the
// race is paused.
void drawTwoPlayerMessages(RaceSession& session) {
    core::GameApp& app = *session.app;
    content::SpriteBank* font = content::loadedBank(app.spriteSet, kMessageFont);
    if (!isNetworkRace(app) || font == nullptr) {
        return;
    }
    const core::Display& d = core::display();
    constexpr int32_t kCentred = content::kAnchorCentreX | content::kAnchorCentreY;
    if (!app.linkRace.raceStarted) {
        if (app.link && app.link->isHost) {
            core::drawTextId(*font, kWaitingForPlayersText, d.gameWidth / 2, d.gameHeight / 2, kCentred);
        } else {
            const int32_t spacing = font->lineSpacing;
            // The font bank is shared, so its line spacing is borrowed for this one wrapped text
            // and put back right after; otherwise later texts in this font would be set with a
            // spacing of 5.
            font->lineSpacing = 5;
            core::drawWrapped(*font, core::getText(kWaitingForHostText), d.gameWidth - 20, d.gameWidth / 2,
                              d.gameHeight / 2 - 30, kCentred);
            font->lineSpacing = spacing;
        }
    } else if (app.linkRace.racePaused) {
        core::drawTextId(*font, kPausedText, d.gameWidth / 2, d.gameHeight / 2, kCentred);
    }
}

}  // namespace

// On the way down, 11 to 8 hide the car, 7 to 4 show it and 3 to 1 hide it again, since 8 % 8 is
// 0. At 0 or below the car is shown, so it is back as soon as the timer ends.
bool hiddenByRespawnBlink(int32_t respawnTimer) {
    return respawnTimer > 0 && respawnTimer % 8 < 4;
}

// Wheel-spin marks fade over the upper half of first gear's rev band.
// bounded: a band of no width (or less) leaves the marks opaque, and the
// alpha stays within 0..255.
int32_t wheelSpinAlpha(const sim::Car& car) {
    const int32_t lo = car.gears[1].rpmBottom;
    const int32_t span = car.gears[1].rpmTop - lo;
    if (span <= 0) {
        return kWheelSpinAlpha;
    }
    // With a band from 1000 to 5000 the span is 4000 and the half 2000. An engine at 3000 still
    // gives 255, at 4000 it gives 255 - 63 = 192, and at the band's top 255 - 127 = 128. The alpha
    // reaches 0 one and a half spans above the bottom, at 7000, and the clamp holds it there.
    const int32_t half = span / 2;
    const int32_t x = car.engineRpm - lo;
    if (x <= half) {
        return kWheelSpinAlpha;
    }
    return std::clamp(kWheelSpinAlpha + (half - x) * kWheelSpinAlpha / span, 0, kWheelSpinAlpha);
}

bool isBumperView(const RaceSession&) {
    // The race camera does not exist yet: no view counts as the bumper view.
    return false;
}

// Links the node in through its own next field, so a node can be in one list at a time. Rising
// into depths 10, 20 and 30, a node of 20 passes the equal one, stops at 30 and lands between
// them. Only a node that stops nowhere becomes the tail; in the early return list.last stays right
// because the new node precedes an existing one.
void insertByViewDepth(DrawList& list, scene::MeshNode& node, bool rising) {
    // The link from the previous frame has to go first, or a node appended at the tail would pull
    // old nodes into the list.
    node.next = nullptr;
    const int32_t k = node.viewDepth;
    scene::MeshNode* before = nullptr;
    for (scene::MeshNode* n = list.first; n != nullptr; before = n, n = n->next) {
        if (rising ? k < n->viewDepth : k > n->viewDepth) {
            node.next = n;
            if (before == nullptr) {
                list.first = &node;
            } else {
                before->next = &node;
            }
            return;
        }
    }
    if (list.last == nullptr) {
        list.first = &node;
    } else {
        list.last->next = &node;
    }
    list.last = &node;
}

// Runs before buildSceneDrawLists, so that the cull sees this frame's matrices and hidden flags.
// An inactive prop is hidden, a flying one gets a new matrix, and a resting one keeps the matrix
// it has.
void updatePropNodes(RaceSession& session) {
    if (!session.track) {
        return;
    }
    const RaceScene& scene = session.scene;
    for (int32_t i = 0; i < session.track->propCount; ++i) {
        const sim::TrackProp* prop = session.track->props[static_cast<size_t>(i)];
        // bounded: a prop whose placement is not a scene object is not drawn.
        if (prop == nullptr || prop->placement < 0 || prop->placement >= scene.sceneObjectCount) {
            continue;
        }
        scene::MeshNode& node = *scene.sceneObjects[prop->placement];
        if (prop->active == 0) {
            node.hidden = 1;
        } else if (prop->resting == 0) {
            // A flying prop spins a little more every frame.
            node.world[3] = node.world[7] = node.world[11] = 0;
            // The rotation builds up on last frame's matrix, by pi / 16 (11.25 degrees) about x
            // and y and pi / 4 (45 degrees) about z. The position does not build up: it is cleared
            // before the turns, so they cannot swing it, and computed again from base plus offset.
            math::rotateX(node.world, 0.19634954f);
            math::rotateY(node.world, 0.19634954f);
            math::rotateZ(node.world, 0.78539816f);
            const math::SimVec3 at = {math::wrapAdd(prop->base.x, prop->offset.x),
                                      math::wrapAdd(prop->base.y, prop->offset.y),
                                      math::wrapAdd(prop->base.z, prop->offset.z)};
            const math::Vec3Q15 p = scenePointOf(at);
            node.world[3] = p[0];
            node.world[7] = p[1];
            node.world[11] = p[2];
        }
    }
}

void drawSky(RaceSession& session) {
    scene::Engine3D* e = scene::engine3D();
    render::RenderContext* c = render::renderContext();
    scene::MeshNode* sky = session.scene.skyObject;
    if (e == nullptr || c == nullptr || sky == nullptr) {
        return;
    }
    math::Vec3Q15 eye;
    // The dome is moved along with the eye every frame, so the sky keeps its distance however far
    // the camera travels. Dividing the Q15 values by 32768 gives world units: 65536 becomes 2.0.
    scene::cameraPositionQ15(*e->viewTransform, eye);
    scene::setNodeTranslation(*sky, static_cast<float>(eye[0]) / 32768.0f, static_cast<float>(eye[1]) / 32768.0f,
                              static_cast<float>(eye[2]) / 32768.0f - kSkyDrop);
    // The result is not looked at: the sky is drawn whatever the cull returns.
    scene::cullMeshNode(*sky);
    c->cullEnabled = 1;
    e->cullStateCache = kCullBack;
    // Without depth test and depth writes the sky covers what is already there and hides nothing
    // drawn later, so it has to be the first thing drawn in the frame.
    setDepthTest(*c, *e, false);
    setDepthWrite(*c, *e, false);
    setDepthFunc(*c, *e, render::kGlAlways);
    c->perspectiveCorrection = 0;
    scene::drawMeshNode(*sky);
    // The flush must come while the sky's states still hold. After the restore below, a queued sky
    // would be tested and written in depth like ordinary geometry.
    closeBatch(*c);
    c->perspectiveCorrection = 1;
    setDepthTest(*c, *e, true);
    setDepthWrite(*c, *e, true);
    setDepthFunc(*c, *e, render::kGlLequal);
}

// Each node is culled before its viewDepth is used for sorting. Nodes without sorted parts go
// smallest depth first, so near surfaces let the depth test reject what lies behind them. Nodes
// with sorted parts go greatest depth first, the order that blending needs. Both lists are emptied
// first because they are rebuilt every frame.
void buildSceneDrawLists(RaceSession& session) {
    session.nearDrawList = {};
    session.farDrawList = {};
    const RaceScene& scene = session.scene;
    for (int32_t i = 0; i < scene.sceneObjectCount; ++i) {
        scene::MeshNode& node = *scene.sceneObjects[i];
        if (scene::cullMeshNode(node) == 0) {
            continue;
        }
        if (node.sortedParts == 0) {
            insertByViewDepth(session.nearDrawList, node, true);
        } else {
            insertByViewDepth(session.farDrawList, node, false);
        }
    }
}

// Copies the session's poses into the models, culls them and updates the marks of the player's
// car. Both skips stand before the push, so the matrix stack stays balanced. The count is capped
// at kGridSlots, the number of models, even if the view reports more cars.
void prepareCarModels(RaceSession& session) {
    scene::Engine3D* e = scene::engine3D();
    const int32_t count = std::min(session.view.carCount, kGridSlots);
    for (int32_t i = 0; i < count; ++i) {
        const sim::Car* car = session.carList[static_cast<size_t>(i)];
        scene::CarModel* model = session.carModels[static_cast<size_t>(i)].get();
        if (car == nullptr || model == nullptr || e == nullptr) {
            continue;
        }
        const bool local = sim::isLocalPlayerCar(*car, session.view);
        // Such a car keeps its old pose and is not culled. drawRaceCars in turn clears the visible
        // field of finished cars without the player flag at speed 5 or less.
        if (!local && car->finished != 0 && car->modelSpeed < kStandingSpeed) {
            continue;
        }
        const auto kmh = static_cast<float>(kmhOf(*car));
        e->currentStack->pushStackCopy();
        model->world = session.bodyPoses[static_cast<size_t>(i)];
        model->groundMatrix = session.shadowPoses[static_cast<size_t>(i)];
        scene::cullMeshNode(*model);
        const uint32_t bits = lightBits(*car, car->brakeBuild >= kBrakeMarkBuild);
        if (local) {
            for (int32_t k = 0; k < 4; ++k) {
                // Counts, per wheel, the drawn frames spent in zone 1 or 6, up to 1200. Nothing
                // here lowers the count, so it is a running total and not the length of the
                // current stay.
                const uint8_t zone = car->cornerZones[static_cast<size_t>(k)];
                int32_t& offRoad = model->raceWheelValues[static_cast<size_t>(k)];
                if ((zone == 1 || zone == 6) && offRoad < kOffRoadLimit) {
                    ++offRoad;
                }
            }
            model->flags |= scene::kCarFullDetail;
        } else {
            model->flags &= ~scene::kCarFullDetail;
        }
        if (isPlayerFlagged(*car)) {
            // Spin marks need first gear, assist flag 3 at 0 and an engine that drives the car.
            // Only then does the alpha follow the engine speed; otherwise it is passed as 255.
            const bool spinning =
                car->gear == 1 && core::getSettings().assistFlags[3] == 0 && (bits & sim::kCarEngineDriving) != 0;
            if (spinning) {
                scene::updateCarSkidMarks(*model, session.surroundings, bits, static_cast<int32_t>(kmh), 1,
                                          wheelSpinAlpha(*car));
            } else {
                scene::updateCarSkidMarks(*model, session.surroundings, bits, static_cast<int32_t>(kmh), 0,
                                          kWheelSpinAlpha);
            }
            // The last argument is 70 percent of the top speed in whole numbers, in the same unit
            // as modelSpeed: a top speed of 205 gives 14350 / 100 = 143.
            scene::updateCarAnchorTrails(*model, session.surroundings, 0, static_cast<float>(car->modelSpeed),
                                         static_cast<float>(car->topSpeed * kTrailSpeedPercent / 100));
        }
        e->currentStack->popStackMatrix();
    }
}

// Goes over the cars in passes: the blink, then the shadows, then the bodies. Drawing shadow and
// body car by car would let the shadow of one car fall over the body of another drawn before it.
void drawRaceCars(RaceSession& session) {
    scene::Engine3D* e = scene::engine3D();
    render::RenderContext* c = render::renderContext();
    if (e == nullptr || c == nullptr) {
        return;
    }
    const int32_t count = std::min(session.view.carCount, kGridSlots);
    const int32_t playerIndex = session.track ? session.track->playerIndex : -1;
    const bool bumper = isBumperView(session);
    for (int32_t i = 0; i < count; ++i) {
        const sim::Car* car = session.carList[static_cast<size_t>(i)];
        scene::CarModel* model = session.carModels[static_cast<size_t>(i)].get();
        if (car != nullptr && model != nullptr && hiddenByRespawnBlink(car->respawnTimer)) {
            model->visible = 0;
        }
    }
    const math::Q15 lightX = session.scene.lightDirection[0];
    const math::Q15 lightY = session.scene.lightDirection[1];
    for (int32_t i = 0; i < count; ++i) {
        const sim::Car* car = session.carList[static_cast<size_t>(i)];
        scene::CarModel* model = session.carModels[static_cast<size_t>(i)].get();
        if (car == nullptr || model == nullptr) {
            continue;
        }
        if (!isPlayerFlagged(*car) && car->finished != 0 && car->modelSpeed <= kStandingSpeed) {
            model->visible = 0;  // a finished opponent that stands disappears
        }
        if (model->visible == 0) {
            continue;
        }
        // Has to come before the shadow test below, which reads the level of detail; the body pass
        // uses the same level.
        scene::selectCarLod(*model);
        if (i == playerIndex && bumper) {
            continue;
        }
        e->currentStack->pushStackCopy();
        if (model->visible != 0 && model->lod <= scene::kCarLodLow) {
            scene::drawCarShadowToward(*model, lightX, lightY);
        }
        e->currentStack->popStackMatrix();
    }
    closeBatch(*c);  // the shadows lie under the bodies
    for (int32_t i = 0; i < count; ++i) {
        const sim::Car* car = session.carList[static_cast<size_t>(i)];
        scene::CarModel* model = session.carModels[static_cast<size_t>(i)].get();
        if ((i == playerIndex && bumper) || model == nullptr || model->visible == 0 || car == nullptr ||
            (car->flags & sim::kCarNotRacing) != 0) {
            continue;
        }
        e->currentStack->pushStackCopy();
        // Only the local player's car passes its steering on; the others are drawn with 0. A
        // steering of 2048 becomes 0.52 radians, or 30 degrees.
        const float steer =
            sim::isLocalPlayerCar(*car, session.view) ? static_cast<float>(car->steering) * kSteerToRadians : 0.0f;
        // The paint is looked up by car index, so carList, carModels and racePaint must keep the
        // same order.
        model->colourIndex = session.app->raceSetup.racePaint[static_cast<size_t>(i)];
        scene::drawCarBody(*model, 4, static_cast<float>(kmhOf(*car)), steer, 0,
                           lightBits(*car, car->brakeLightTicks != 0));
        e->currentStack->popStackMatrix();
    }
}

// Runs after drawRaceCars because it reads the visible field settled there: a car that is blinked
// out, or an opponent standing after its finish, shows no flares. If either flare object is
// missing, no flares and no smoke are drawn.
void drawCarLightsAndSmoke(RaceSession& session) {
    scene::Engine3D* e = scene::engine3D();
    RaceScene& scene = session.scene;
    if (e == nullptr || scene.lightFlareObject == nullptr || scene.brakeFlareObject == nullptr) {
        return;
    }
    const int32_t count = std::min(session.view.carCount, kGridSlots);
    for (int32_t i = 0; i < count; ++i) {
        const sim::Car* car = session.carList[static_cast<size_t>(i)];
        scene::CarModel* model = session.carModels[static_cast<size_t>(i)].get();
        if (car == nullptr || model == nullptr || model->visible == 0) {
            continue;
        }
        e->currentStack->pushStackCopy();
        scene::drawCarLightFlares(*model, *scene.lightFlareObject, *scene.brakeFlareObject,
                                  lightBits(*car, car->brakeLightTicks != 0));
        // The smoke hangs on the same visible test as the flares, so in frames in which the blink
        // hides the player's car the particles are neither aged nor drawn.
        if (isPlayerFlagged(*car) && !isBumperView(session) && session.smoke) {
            // The smoke ages once per drawn frame.
            updateSmokeParticles(*session.smoke);
            drawSmokeParticles(*session.smoke);
        }
        e->currentStack->popStackMatrix();
    }
}

void drawRaceSession(RaceSession& session) {
    scene::Engine3D* e = scene::engine3D();
    render::RenderContext* c = render::renderContext();
    if (session.app == nullptr || e == nullptr || c == nullptr || e->viewTransform == nullptr) {
        return;
    }
    // Saved before any drawing, so that resetFullScreenView can set them again after the 2D layer.
    // The return above comes before the view matrix is pushed, which keeps the push matched by the
    // pop at the end.
    const float fov = e->fieldOfView;
    const float aspect = e->aspect;
    scene::MatrixStack& stack = *e->currentStack;
    stack.pushStackMatrix(e->viewTransform->viewMatrix);
    updatePropNodes(session);
    buildSceneDrawLists(session);
    stack.applyStackTop();
    drawSky(session);
    drawSceneList(session.nearDrawList, session.app->frameCount);
    clientArraysOff(*c);
    prepareCarModels(session);
    scene::SkidMarkPools& pools = session.app->skidMarkPools;
    if (!isBumperView(session)) {
        // The wheel marks are drawn without depth test, after the ground and before the cars, so
        // they do not compete with the road for depth and the cars cover them. The flushes on both
        // sides keep the near list and the marks each under their own depth state.
        closeBatch(*c);
        setDepthTest(*c, *e, false);
        drawSkidMarks(pools[scene::kWheelTrailPool]);
        closeBatch(*c);
    }
    setDepthTest(*c, *e, true);
    drawRaceCars(session);
    drawCarLightsAndSmoke(session);
    // Comes after the cars and their flares, so that these nodes, drawn farthest first, can blend
    // over what is already there.
    drawSceneList(session.farDrawList, session.app->frameCount);
    clientArraysOff(*c);
    drawSkidMarks(pools[scene::kAnchorTrailPool]);
    drawSkidMarks(pools[scene::kGuideTrailPool]);
    clientArraysOff(*c);
    closeBatch(*c);
    draw2DLayer(session);
    resetFullScreenView(c, *e, fov, aspect);
    drawTwoPlayerMessages(session);
    stack.popStackMatrix();
}

}  // namespace race
