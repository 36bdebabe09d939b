#pragma once
// The race's share of each update of the race state: the two-player start
// handshake, the track's music, the countdown or one race step, and the
// phase machine that ends the race and opens the results.

namespace race {

class RaceSession;

// Once per race-state update.
void updateRaceSession(RaceSession& session);
// One update under the countdown: the countdown's step and a race tick.
void raceCountdown(RaceSession& session);
// The racing-line guide's trail ages a step and the guide is laid again;
// it goes on under the assistance overlay while the race stands.
void updateRacingLineGuide(RaceSession& session);

}  // namespace race
