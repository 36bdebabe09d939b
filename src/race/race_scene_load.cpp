/*
 * Builds the world for one race: loadRaceScene runs the load steps in a fixed order and stops at
 * the first that fails. The steps hand data on through the session, so their order matters: the
 * track path must exist before the cars, props and checkpoints that refer to it, and the scene's
 * props must be read before they are added to the path. The race script is expected to be loaded
 * by then, since its start record, checkpoint records and sky choice are used here.
 */
#include "race/race_scene_load.h"

#include "base/debug_log.h"
#include "core/game_app.h"
#include "core/sprite_needs.h"
#include "menus/career.h"
#include "menus/career_tables.h"
#include "platform/platform.h"
#include "race/particle_field.h"
#include "race/race_cars.h"
#include "race/race_scene.h"
#include "race/race_script.h"
#include "race/race_session.h"
#include "race/scene_axes.h"
#include "race/smoke_particles.h"
#include "sim/track_props.h"

namespace race {
namespace {

constexpr int32_t kCountdownStart = sim::kCountdownFirstTicks;

// Gives 0 without a career or a selected event; shownPickupKind matches 0 to no objective, so both
// pickup kinds stay hidden.
int32_t selectedObjective(const core::GameApp& app) {
    if (!app.career) {
        return 0;
    }
    const menus::CareerEvent* e = app.career->event(app.career->selectedEvent);
    return e != nullptr ? e->objectiveType : 0;
}

void createMinimap(RaceSession& session, MinimapInfo& minimap, int32_t track) {
    minimap.segments = session.track->route.segments;
    const int32_t row = menus::trackRowOfId(track);
    // bounded: a track without a row in the track table has no minimap bank.
    if (row < 0) {
        return;
    }
    minimap.spriteBank = menus::trackTable()[static_cast<size_t>(row)].minimapFrame;
    core::needBanks(*session.app, {minimap.spriteBank}, true);
    core::loadBanks(*session.app);
}

// Each shown prop of the scene becomes a prop of the path: a square box of
// the model's size on the ground, turned as the node is.
int32_t addSceneProps(RaceSession& session) {
    for (int32_t p = 0; p < session.scene.propCount; ++p) {
        const ScenePropPlacement& placed = session.scene.props[static_cast<size_t>(p)];
        sim::TrackProp* prop = sim::addTrackProp(*session.track);
        if (prop == nullptr) {
            return kFieldNoMemory;
        }
        prop->placement = placed.placement;
        prop->kind = placed.kind;
        prop->base = placed.base;
        // The size goes in twice, once for each axis, which makes the box square; a model that
        // carries no radius passes 0.
        sim::initCollisionBox(prop->box, placed.base, placed.axisA, placed.axisB, placed.size, placed.size);
    }
    return kFieldOk;
}

// The weather and the smoke, and what the car models take from the race.
int32_t createEffects(RaceSession& session) {
    session.particleField.reset(createParticleField(&session));
    session.smoke.reset(new SmokeParticles());
    if (!session.particleField || !session.smoke) {
        return kFieldNoMemory;
    }
    // These are borrowed pointers: the session keeps the smoke and the app the pools, so both must
    // last as long as the car models use them. They have to be filled in before createCarModels
    // runs.
    scene::CarSurroundings& s = session.surroundings;
    s.trailPools = &session.app->skidMarkPools;
    s.spawnSmoke = spawnCarSmoke;
    s.smoke = session.smoke.get();
    return kFieldOk;
}

// The phase is already racing while the countdown runs; the countdown is only a tick count and a
// step number kept beside it.
void startCountdown(RaceSession& session) {
    setRacePhase(session, kPhaseRacing);
    session.view.countdownTicks = kCountdownStart;
    session.view.countdownStep = 0;
    session.countdownStepTicks = 0;
}

}  // namespace

int32_t createTrackPath(RaceSession& session, int32_t track) {
    core::GameApp& app = *session.app;
    const core::RaceSetup& setup = app.raceSetup;
    // One car is added to the opponents: 3 opponents give 4 cars.
    session.carCount = setup.opponentCount + 1;
    session.localPlayer = setup.twoPlayerRace ? app.linkRace.localPlayer : 0;
    session.track.reset(new sim::TrackPath());
    if (!session.track) {
        return kFieldNoMemory;
    }
    sim::TrackPath& path = *session.track;
    math::SimVec3 start;
    if (session.startRecord != nullptr) {
        start = trackPointOf(session.startRecord->position);
    }
    // The start point is optional: without a start record a null pointer goes in, and the unset
    // local is not handed over.
    const int32_t loaded = sim::loadTrackPath(path, track, session.carCount, session.localPlayer,
                                              session.startRecord != nullptr ? &start : nullptr);
    // mended: a race on a path without segments would have nowhere to put its cars.
    if (loaded != sim::kTrackOk) {
        base::debugLog("createTrackPath: the path of track %d does not load (%d)\n", track, loaded);
        return kFieldNoTrack;
    }
    path.gameMode = setup.raceMode;
    path.lapCount = setup.raceLaps;
    path.carCount = path.carsRemaining = session.carCount;
    // Not owned: the pointer is good while session.track holds this path, so replacing the path
    // means setting it again.
    session.view.path = &path;
    if (const int32_t r = createRaceCars(session); r != kFieldOk) {
        return r;
    }
    session.minimap.reset(new MinimapInfo());
    if (!session.minimap) {
        return kFieldNoMemory;
    }
    createMinimap(session, *session.minimap, track);
    return kFieldOk;
}

int32_t loadRaceScene(RaceSession& session, int32_t track) {
    core::GameApp& app = *session.app;
    SceneEntry entry;
    // A track without an entry is refused here, before anything in the session has changed.
    if (const int32_t r = openSceneEntry(track, entry); r != kSceneOk) {
        return r;
    }
    if (const int32_t r = createTrackPath(session, track); r != kFieldOk) {
        // Only this return has to close the entry, because loadSceneObjects closes it whether it
        // succeeds or fails.
        closeSceneEntry(entry);
        return r;
    }
    // Race mode 10 with objective type 14 gives 6, which shows the kind 6 pickups and hides kind
    // 5; any other mode gives 0 and hides both.
    const int32_t pickups = shownPickupKind(app.raceSetup.raceMode, selectedObjective(app));
    if (const int32_t r = loadSceneObjects(session.scene, entry, *session.track, track, pickups); r != kSceneOk) {
        return r;
    }
    if (const int32_t r = addSceneProps(session); r != kFieldOk) {
        return r;
    }
    // Needs the route from createTrackPath: without one, each checkpoint would fall on segment 0.
    buildCheckpointList(session);
    if (const int32_t r = createEffects(session); r != kFieldOk) {
        return r;
    }
    // The start commands may have changed skyModelId, which is why they must run before this step.
    if (const int32_t r = loadSkyAndFlares(session.scene, session.skyModelId); r != kSceneOk) {
        return r;
    }
    if (const int32_t r = createCarModels(session); r != kFieldOk) {
        return r;
    }
    startCountdown(session);
    resetCheckpoints(session);
    session.loadTime = platform::tickCount();
    refreshRaceSettings(session);
    return kSceneOk;
}

}  // namespace race
