#pragma once
// The race over the link: the start handshake of a two-player race, which
// holds the race at the countdown's first step until every player has
// loaded, and the messages the race takes from the link. Car states, pause
// and finish messages are still to come: their operations do nothing yet.

#include <cstdint>

namespace core {
class GameApp;
}

namespace race {

class RaceSession;

// Message types of the start handshake.
constexpr uint8_t kPlayerReady = 4;  // {4, player number}: a joining player has loaded
constexpr uint8_t kRaceStart = 5;    // {5}: the host has seen every player ready
constexpr uint8_t kPlayerLeft = 11;  // {11, player number}: a player leaves the race for good
// A joining player says it is ready again this often until the race starts,
// in case a full receive ring dropped its message or the host's answer.
constexpr int32_t kReadyResendTicks = 15;

bool isNetworkRace(const core::GameApp& app);
bool isJoiningPlayer(const core::GameApp& app);

// The start handshake, once the countdown has left step 0: true when the
// race has started and the update goes on, false when this update ends here.
bool runStartHandshake(RaceSession& session);
// Takes every message the link has received: a host marks the players that
// are ready (and answers one that says so after the start), a joining
// player learns that the race has started; other messages are dropped.
void receiveRaceSync(RaceSession& session);
// The cars' states to the other players.
void sendRaceSync(RaceSession& session);
// The host sends the pause message to every player; a client to the host.
void broadcastPause(RaceSession& session, bool paused);
void requestPause(RaceSession& session, bool paused);
// The player leaves the two-player race: the others are told (the host
// tells every player, a joining player the host), the link lets the
// message go and is deleted, and the race is no longer a network race.
void sendLeaveMessage(core::GameApp& app);
// A finish in a two-player race: the host ranks it and sends the ranking,
// a joining player sends its finish to the host.
void insertFinishRanking(RaceSession& session, int32_t player, int32_t value);
void sendRanking(RaceSession& session);
void sendFinishTime(RaceSession& session);

}  // namespace race
