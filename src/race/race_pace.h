#pragma once
// Before each race tick: the player's lap section (0 the start, 1 the race,
// 2 the second half of the last lap) and the opponents' pace states 0 to
// 3, which step toward and away from the player's place over time. The AI
// keeps the states but does not read them: its own target speeds already
// hold the field near the player, so the states add no rubber band.

namespace race {

class RaceSession;

void updateLapSection(RaceSession& session);
// The first car behind the player that is not in pace state 1 takes it.
void promoteCarBehind(RaceSession& session);
// The first car ahead of the player that is not in pace state 0 takes it.
void promoteCarAhead(RaceSession& session);

}  // namespace race
