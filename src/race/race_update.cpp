/*
 * Carries the race through one update, from the start handshake to the opening of the results.
 * updateRaceSession takes one of two paths by countdownTicks: raceCountdown, or raceStep followed
 * by updatePhase. Both go through runRaceTick, so the cars are simulated under the countdown as
 * well. The phase leaves racing inside the race tick, when its end rule is met; updatePhase then
 * carries it on through the finish view and the overlay to the results screen.
 */
#include "race/race_update.h"

#include "audio/music_player.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "menus/career.h"
#include "menus/career_tables.h"
#include "menus/results_screen.h"
#include "race/car_poses.h"
#include "race/race_audio.h"
#include "race/race_camera.h"
#include "race/race_objectives.h"
#include "race/race_pace.h"
#include "race/race_session.h"
#include "race/race_sync.h"
#include "race/race_tick.h"
#include "race/racing_line_guide.h"
#include "race/skid_mark_trails.h"
#include "race/speed_streaks.h"
#include "race/timed_icon.h"
#include "scene/skid_marks.h"
#include "sim/car.h"

namespace race {
namespace {

// The lap section, a race tick, and the sounds the simulation asked for in
// it (an effect still playing is not started again).
void runRaceTick(RaceSession& session) {
    updateLapSection(session);
    raceTick(session);
    audio::SoundEffects& effects = session.app->audio.soundEffects;
    const sim::SoundRequests& sounds = session.view.sounds;
    for (int32_t i = 0; i < sounds.count(); ++i) {
        effects.playEffect(sounds[i].effect, sounds[i].looped);
    }
    // Emptied once played, or the next tick would start the same requests again.
    session.view.sounds.clear();
}

void updateCameraWhileDriving(RaceSession& session) {
    if (session.controlsActive) {
        updateRaceCamera(session);
    }
}

void ageAllSkidMarks(RaceSession& session) {
    for (scene::SkidMarkPool& pool : session.app->skidMarkPools) {
        ageSkidMarks(pool);
    }
}

void raceStep(RaceSession& session) {
    // The tick comes first, so that the trigger zones, camera, visuals and checks below work with
    // the cars where this step has left them.
    runRaceTick(session);
    checkTriggerZones(session);
    updateCameraWhileDriving(session);
    updateCarVisuals(session, 1);
    updateCheckpointTiming(session);
    checkMissionObjectives(session);
    ageAllSkidMarks(session);
    tickTimedIcon(session);
    spawnSpeedStreaks(session);
}

void dropTouches(core::GameApp& app) {
    core::clearKeys(app.keyState);
    core::stylus().touchCount = 0;
}

bool tapInsideScreen(const core::GameApp& app) {
    const core::Display& d = core::display();
    // The lower bounds also reject the -1 that endRace stores for no tap; the edges themselves
    // count as inside.
    return app.tap.tapX >= 0 && app.tap.tapX <= d.gameWidth && app.tap.tapY >= 0 && app.tap.tapY <= d.gameHeight;
}

// A score race is won with no higher score than the player's; any other
// in first place.
bool playerWon(const RaceSession& session, const sim::Car& player) {
    if (session.track->gameMode != kScoreRace) {
        return player.racePosition == 1;
    }
    for (int32_t i = 0; i < session.carCount; ++i) {
        const sim::Car* car = session.carList[static_cast<size_t>(i)];
        // Strictly higher, so a tie in points still counts as a win for the player.
        if (car != nullptr && car != &player && car->score > player.score) {
            return false;
        }
    }
    return true;
}

void showResults(RaceSession& session) {
    core::GameApp& app = *session.app;
    // Computed again here because both the results screen and playerWon read the player's
    // racePosition.
    computeStandings(session);
    const sim::Car* player = playerCar(session);
    const bool network = isNetworkRace(app);
    core::GameState* screen = network ? menus::createNetworkRaceEndScreen(app)
                                      : menus::createRaceResultsScreen(app, player != nullptr ? player->bestLapTime : 0,
                                                                       player != nullptr ? player->racePosition : 0);
    // bounded: a screen that cannot be made (or placed) leaves the race as
    // it was, never under the fallback state alone: it tries again at the
    // next update, and the race is counted once it is shown.
    if (screen == nullptr || app.states.pushState(screen) == core::Placement::Refused) {
        return;
    }
    // Network races are left out of the counts of races run and won.
    if (!network) {
        ++app.raceCounters.racesRun;
        if (player != nullptr && playerWon(session, *player)) {
            ++app.raceCounters.racesWon;
        }
    }
    // updatePhase does nothing in this phase, so the screen is opened and the race counted once.
    // After a refusal the phase stays as it was, and that is what brings the next try.
    setRacePhase(session, kPhaseDone);
}

void updatePhase(RaceSession& session) {
    core::GameApp& app = *session.app;
    switch (session.view.phase) {
        case kPhaseRacing:
            // Reset on every racing update, so that the finish view starts its count from zero
            // whenever the race ends.
            session.phaseTicks = 0;
            session.letterboxFrame = 0;
            session.letterboxIntro = true;
            break;
        case kPhaseFinished:
            // A replay goes straight to the results, without waiting for a tap or passing through
            // the overlay.
            if (app.raceSetup.replayPlayback) {
                setRacePhase(session, kPhaseShowResults);
                break;
            }
            ++session.phaseTicks;
            if (app.tap.tapY > 0) {
                setRacePhase(session, kPhaseResultsOverlay);
                session.phaseTicks = 0;
                dropTouches(app);  // so that the tap does not act again
            }
            break;
        case kPhaseResultsOverlay: {
            ++session.phaseTicks;
            const bool missionWithoutResults =
                app.raceSetup.raceMode == kCareerMission && app.career && app.career->selectedEvent == 0;
            // A mission played with event 0 selected has no overlay to wait in and moves on
            // without a tap.
            if (tapInsideScreen(app) || missionWithoutResults) {
                setRacePhase(session, kPhaseShowResults);
                core::stylus().touchCount = 0;
            }
            break;
        }
        case kPhaseShowResults:
            showResults(session);
            break;
        default:
            break;
    }
}

}  // namespace

void updateRaceSession(RaceSession& session) {
    if (session.app == nullptr || !session.track) {
        return;
    }
    core::GameApp& app = *session.app;
    refreshRaceSettings(session);
    // The tests run left to right, so the handshake is called only in a network race whose
    // countdown has left step 0. When it answers false, neither the countdown nor the cars advance
    // in this update.
    if (isNetworkRace(app) && session.view.countdownStep != 0 && !runStartHandshake(session)) {
        return;
    }
    // A track of -1 means that no music is playing. If the race track has none either, the number
    // stays -1 and the question is asked again at the next update.
    if (app.audio.musicTrack == -1) {
        const int32_t music = menus::trackMusic(app.raceSetup.raceTrack);
        if (music >= 0) {
            audio::playMusic(app.audio, music);
        }
    }
    if (session.view.countdownTicks > 0) {
        raceCountdown(session);
    } else {
        raceStep(session);
        updatePhase(session);
    }
    if (isNetworkRace(app)) {
        // Taken after the step, so what arrives here takes effect from the next update on.
        receiveRaceSync(session);
    }
}

void raceCountdown(RaceSession& session) {
    // Comes before the countdown advances, so the beeps go by the step as it stood when the update
    // began.
    playCountdownBeeps(session);
    switch (sim::advanceCountdown(session.view)) {
        case sim::CountdownEvent::NextStep:
            session.countdownStepTicks = 0;
            break;
        case sim::CountdownEvent::Started:
            if (const sim::Car* player = playerCar(session)) {
                session.lapTimeMs = raceMilliseconds(player->raceTime);
            }
            break;
        case sim::CountdownEvent::None:
            break;
    }
    // Only the tick, camera and visuals are shared with raceStep; trigger zones, checkpoint timing
    // and mission objectives wait until the countdown is over.
    runRaceTick(session);
    updateCameraWhileDriving(session);
    updateCarVisuals(session, 1);
    updateRacingLineGuide(session);
}

void updateRacingLineGuide(RaceSession& session) {
    // Ageing first spares the marks laid by the next call from losing a step in the update that
    // draws them.
    ageSkidMarks(session.app->skidMarkPools[scene::kGuideTrailPool]);
    drawRacingLineGuide(session);
}

}  // namespace race
