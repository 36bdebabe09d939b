/*
 * Turns the race's state into sound once per update. The countdown beeps compare the view's step
 * with a counter kept in the session, so a step that lasts many updates sounds once. The engine
 * picks one of three neighbouring samples by the car's revs, starts it looped, then sets the
 * volumes and pitches of the loops around it. Crash, finish and the sound switch are tested before
 * any of that.
 */
#include "race/race_audio.h"

#include <algorithm>
#include <cstdlib>

#include "audio/music_player.h"
#include "core/game_app.h"
#include "menus/career_tables.h"
#include "race/race_session.h"
#include "sim/car.h"

namespace race {
namespace {

constexpr int32_t kFirstBeepStep = 3;
constexpr int32_t kBeepsArmed = 4;

// The engine's first sample of a car (1 for every car of the table).
int32_t engineBase(int32_t carId) {
    const auto& table = menus::carInfoTable();
    if (carId < 0 || carId >= static_cast<int32_t>(table.size())) {
        return kEngineLowBand;  // bounded: a car outside the table sounds like every other
    }
    return table[static_cast<size_t>(carId)][menus::kCarEngineSample];
}

// The loops fade into each other over 1000..2000 and 4000..6000 rpm (open
// ranges); outside them every loop keeps the volume it had.
void crossFade(audio::SoundEffects& effects, int32_t base, int32_t rpm) {
    // The loop being left fades linearly and its neighbour takes the rest of 100. At 1500 rpm, 500
    // * 95 / 1000 gives 47 for the first loop and 53 for the second; at 1001 rpm it is 94 and 6.
    if (rpm > 1000 && rpm < 2000) {
        const int32_t v = std::min(std::abs(2000 - rpm) * 95 / 1000, 100);
        effects.setEffectVolume(base, v);
        effects.setEffectVolume(base + 1, 100 - v);
    } else if (rpm > 4000 && rpm < 6000) {
        const int32_t v = std::min(std::abs(6000 - rpm) * 95 / 2000, 100);
        effects.setEffectVolume(base + 1, v);
        effects.setEffectVolume(base + 2, 100 - v);
    }
}

void setPitches(audio::SoundEffects& effects, int32_t base, int32_t rpm) {
    // The ranges overlap so that both loops of a cross-fade follow the revs: 1800 rpm sets the
    // first and second, 5000 rpm the second and third.
    if (rpm >= 1000 && rpm <= 2000) {
        effects.setEffectPitch(base, engineSoundPitch(rpm, 0));
    }
    if (rpm >= 1500 && rpm <= 6000) {
        effects.setEffectPitch(base + 1, engineSoundPitch(rpm, 1));
    }
    if (rpm >= 3000 && rpm <= 7500) {
        effects.setEffectPitch(base + 2, engineSoundPitch(rpm, 2));
    }
}

}  // namespace

void playCountdownBeeps(RaceSession& session) {
    const int32_t step = session.view.countdownStep;
    if (step == 0) {
        session.countdownSoundStep = kBeepsArmed;
        return;
    }
    // Step 3 plays beep 20 while 4 are armed, step 4 beep 21 while 3 are...
    const int32_t left = kBeepsArmed - (step - kFirstBeepStep) - 1;
    // Storing what is left makes the next update of the same step compare equal and stay silent.
    // Steps 1 and 2 fail the first test, and only step 0 arms the beeps again.
    if (step >= kFirstBeepStep && session.countdownSoundStep > left) {
        session.countdownSoundStep = left;
        session.app->audio.soundEffects.playEffect(kFirstCountdownBeep + step - kFirstBeepStep, false);
    }
}

void updateEngineSounds(RaceSession& session, int32_t carId, uint32_t) {
    sim::Car* car = playerCar(session);
    core::GameApp& app = *session.app;
    if (car == nullptr || !app.audio.soundOn || car->finished != 0) {
        return;
    }
    audio::SoundEffects& effects = app.audio.soundEffects;
    const int32_t rpm = car->soundRpm;
    const int32_t base = engineBase(carId);
    // The limits belong to the lower band: 1500 rpm still picks the first sample and 4000 the
    // second.
    const int32_t band = rpm <= 1500 ? base : (rpm <= 4000 ? base + 1 : base + 2);
    // A crash returns before the gear test, so previousGear stands still and a gear that differs
    // afterwards is heard on the first tick without a crash.
    if (car->crashFrame != -1) {
        effects.stopEffect(band);
        return;
    }
    if (car->gear != car->previousGear) {
        effects.playEffect(kGearChangeEffect, false);
        effects.setEffectVolume(kGearChangeEffect, kGearChangeVolume);
        car->previousGear = car->gear;
    }
    effects.playEffect(band, true);
    crossFade(effects, base, rpm);
    setPitches(effects, base, rpm);
}

// Each band rises in straight pieces that meet at their ends. Band 1 runs from 8000 at 1500 rpm
// through 16000 at 3000 to 28000 at 6000; band 2 from 8000 at 3000 through 16000 at 6000 to 20000
// at 7500. Band 0 climbs from 16000 to 24000 between 1000 and 2000 rpm.
int32_t engineSoundPitch(int32_t r, int32_t band) {
    switch (band) {
        case 0:
            return r >= 1000 && r <= 2000 ? 24000 + (r - 2000) * 8000 / 1000 : 24000;
        case 1:
            if (r < 1500) {
                return 8000;
            }
            if (r < 3000) {
                return 16000 + (r - 3000) * 8000 / 1500;
            }
            return r < 6000 ? 28000 + (r - 6000) * 12000 / 3000 : 28000;
        case 2:
            if (r < 3000) {
                return 8000;
            }
            if (r < 6000) {
                return 16000 + (r - 6000) * 8000 / 3000;
            }
            return r < 7500 ? 20000 + (r - 7500) * 4000 / 1500 : 20000;
        default:
            return -1;
    }
}

void stopRaceAudio(RaceSession& session) {
    if (session.app == nullptr) {
        return;
    }
    session.app->audio.soundEffects.stopAllEffects();
    audio::stopMusic(session.app->audio);
}

}  // namespace race
