/*
 * Sets up, configures and tears down the data of one race. initRaceSession builds the view over
 * the session's own car list, makes the camera and then copies the settings in. unloadRaceSession
 * releases things in order of dependence and clears each pointer it gives up, so the destructor
 * can run it again after an explicit unload. Phase changes made through setRacePhase keep the
 * sound effects' copy equal to the view's.
 */
#include "race/race_session.h"

#include "core/display.h"
#include "core/game_app.h"
#include "core/settings.h"
#include "core/sprite_needs.h"
#include "race/particle_field.h"
#include "race/smoke_particles.h"
#include "race/speed_streaks.h"
#include "sim/car.h"
#include "sim/track_path.h"

namespace race {

// Defined here because the header only declares ParticleField and SmokeParticles, whose unique_ptr
// members need the complete types.
RaceSession::RaceSession() = default;

RaceSession::~RaceSession() {
    unloadRaceSession(*this);
}

void initRaceSession(RaceSession& session, core::GameApp& app) {
    session.app = &app;
    session.skyModelId = kDefaultSkyModel;
    session.raceScript.destroy();
    session.startRecord = nullptr;
    session.guideSegment = -1;
    session.resultsBooked = false;
    session.lapsSeen = -1;
    session.newLapFlag = false;
    session.carCount = 0;
    session.carList.fill(nullptr);
    // This replaces the whole view, so the fields below and the settings written by
    // refreshRaceSettings must come after it.
    session.view = sim::RaceView(nullptr, session.carList.data(), 0);
    session.view.easing = &app.easingTables;
    session.view.opponents = &app.opponents;
    session.view.raceTrack = app.raceSetup.raceTrack;
    session.view.sessionActive = app.raceSetup.twoPlayerRace;
    session.camera.reset(new scene::GameCamera(core::getSettings().cameraView));
    refreshRaceSettings(session);
    const core::Display& d = core::display();
    layoutSpeedStreaks(session.streaks, d.gameWidth, d.gameHeight);
}

void unloadRaceSession(RaceSession& session) {
    session.scene.release();
    session.particleField.reset();
    session.smoke.reset();
    for (std::unique_ptr<scene::CarModel>& model : session.carModels) {
        model.reset();
    }
    // The cars go before the path whose route they point at.
    session.view.path = nullptr;
    // Count and list are cleared first, so neither leads to a car that is being destroyed.
    session.view.carCount = 0;
    session.carList.fill(nullptr);
    for (std::unique_ptr<sim::Car>& car : session.cars) {
        car.reset();
    }
    session.carCount = 0;
    session.track.reset();
    session.camera.reset();
    if (session.minimap) {
        // The bank number is read from the minimap, so this runs before the reset; -1 means there
        // is no bank.
        if (session.app != nullptr && session.minimap->spriteBank >= 0) {
            core::needBanks(*session.app, {session.minimap->spriteBank}, false);
            core::loadBanks(*session.app);
        }
        session.minimap.reset();
    }
    session.startRecord = nullptr;
    session.startGrid.fill(nullptr);
    session.startGridCount = 0;
    session.raceScript.destroy();
    // The trail belongs to the application's pool, so it is given back, not deleted; the null
    // afterwards keeps a second run from returning it twice.
    if (session.guideTrail != nullptr && session.app != nullptr) {
        scene::giveBackSkidMarkTrail(session.app->skidMarkPools[scene::kGuideTrailPool], session.guideTrail);
    }
    session.guideTrail = nullptr;
}

void setRacePhase(RaceSession& session, int32_t phase) {
    session.view.phase = phase;
    if (session.app != nullptr) {
        session.app->audio.soundEffects.racePhase = phase;
    }
}

sim::Car* playerCar(const RaceSession& session) {
    return sim::playerCarOf(session.view);
}

void refreshRaceSettings(RaceSession& session) {
    const core::GameSettings& s = core::getSettings();
    sim::DrivingSettings& d = session.view.settings;
    d.controlScheme = static_cast<uint8_t>(s.controlScheme);
    d.assistPreset = static_cast<uint16_t>(s.assistPreset);
    d.assistSlide = s.assistFlags[1];
    d.assistBrake = s.assistFlags[2];
    d.brakeScaleOption = s.extraAssistFlag;
    d.topSpeedCap = s.assistPercent;
    // False while there is no particle field, so a field made later shows here only after another
    // call.
    session.view.fieldDense = session.particleField && isFieldDense(*session.particleField);
    session.surroundings.slideMarksOff = s.assistFlags[2] != 0;  // braking assist: a braking wheel leaves no mark
    session.surroundings.lightX = session.scene.lightDirection[0];
    session.surroundings.lightY = session.scene.lightDirection[1];
}

}  // namespace race
