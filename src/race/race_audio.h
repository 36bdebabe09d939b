#pragma once
// The sounds that belong to the race itself rather than to the
// simulation: the countdown beeps, the player's engine as three looped,
// pitch-shifted bands that cross-fade with the revs, and the gear change.

#include <cstdint>

namespace race {

class RaceSession;

// Effect numbers of the race's own sounds.
constexpr int32_t kEngineLowBand = 1;  // the bands of every car's engine: 1, 2 and 3
constexpr int32_t kGearChangeEffect = 5;
constexpr int32_t kFirstCountdownBeep = 20;  // "3", "2", "1" and the start: 20 to 23
constexpr int32_t kGearChangeVolume = 50;    // of 256

// The beep of a countdown step, once on the first update of steps 3 to 6;
// step 0 arms them.
void playCountdownBeeps(RaceSession& session);
// Once per race tick: the engine of the player's car. carId chooses the
// engine's first sample from the car table; keys are not read.
void updateEngineSounds(RaceSession& session, int32_t carId, uint32_t keys);
// The pitch of a band (0, 1 or 2) at an engine speed in rpm, in
// thousandths of the recorded pitch; -1 for any other band.
int32_t engineSoundPitch(int32_t rpm, int32_t band);
// Every effect and the music stop.
void stopRaceAudio(RaceSession& session);

}  // namespace race
