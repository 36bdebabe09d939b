/*
 * Brings two players to the start line together and takes the link down when one leaves.
 * runStartHandshake is called once per update and keeps its progress in app.linkRace: the first
 * call only reports ready, and later calls drain the link through receiveRaceSync. The host,
 * player 0, gathers ready flags and broadcasts the start; a joining player repeats its ready until
 * that start arrives.
 */
#include "race/race_sync.h"

#include <array>

#include "core/game_app.h"
#include "net/net_link.h"
#include "platform/platform.h"
#include "race/race_session.h"

namespace race {
namespace {

constexpr uint32_t kHostPeer = 0;

void send(core::GameApp& app, const uint8_t* message, uint32_t length, uint32_t peer) {
    if (app.link) {
        app.link->send(message, length, peer);
    }
}

void sayReady(core::GameApp& app) {
    const std::array<uint8_t, 2> ready = {kPlayerReady, static_cast<uint8_t>(app.linkRace.localPlayer)};
    send(app, ready.data(), ready.size(), kHostPeer);
}

void announceStart(core::GameApp& app) {
    const uint8_t start = kRaceStart;
    send(app, &start, 1, net::kAllPeers);
}

// The flags are indexed by player number minus one, so the host has none of its own. With a
// peerCount of 0 the loop does not run and the answer is true at once.
bool everyPlayerReady(const core::LinkRace& link) {
    for (int32_t p = 0; p < link.peerCount && p < static_cast<int32_t>(link.readyFlags.size()); ++p) {
        if (link.readyFlags[static_cast<size_t>(p)] == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool isNetworkRace(const core::GameApp& app) {
    return app.raceSetup.twoPlayerRace;
}

bool isJoiningPlayer(const core::GameApp& app) {
    return app.raceSetup.twoPlayerRace && app.linkRace.localPlayer != 0;
}

bool runStartHandshake(RaceSession& session) {
    core::GameApp& app = *session.app;
    core::LinkRace& link = app.linkRace;
    if (!link.raceStarted) {
        if (!link.readySent) {
            link.readySent = true;
            session.readyResendTicks = 0;
            if (isJoiningPlayer(app)) {
                sayReady(app);
            }
            // Nothing is read from the link in this first call; messages already waiting are taken
            // by the next one.
            return false;
        }
        receiveRaceSync(session);
        if (isJoiningPlayer(app)) {
            // bounded: said once, a ready lost on the way would hold both
            // players at the countdown for good.
            if (!link.raceStarted && ++session.readyResendTicks >= kReadyResendTicks) {
                session.readyResendTicks = 0;
                sayReady(app);
            }
            // Even the update that receives the start ends here; the race moves on from the next
            // call, which finds raceStarted set.
            return false;
        }
        if (everyPlayerReady(link)) {
            announceStart(app);
            link.raceStarted = true;
            link.lastMessageTick = 0;
        }
        return false;
    }
    // A false return makes updateRaceSession leave before its own receive, so the link has to be
    // drained here or a paused race would take no messages.
    if (link.racePaused) {
        receiveRaceSync(session);
        return false;
    }
    sendRaceSync(session);
    return true;
}

void receiveRaceSync(RaceSession& session) {
    core::GameApp& app = *session.app;
    if (!app.link) {
        return;
    }
    net::NetLink& net = *app.link;
    net.update();
    core::LinkRace& link = app.linkRace;
    uint32_t length = 0;
    while (const uint8_t* message = net.takeMessage(&length)) {
        link.lastMessageTick = platform::tickCount();
        if (message[0] == kPlayerReady && length >= 2 && !isJoiningPlayer(app)) {
            // Player 1 uses flag 0. A message naming player 0 gives -1 and is dropped by the range
            // test below.
            const int32_t p = message[1] - 1;
            if (p >= 0 && p < link.peerCount && p < static_cast<int32_t>(link.readyFlags.size())) {
                link.readyFlags[static_cast<size_t>(p)] = 1;
                // bounded: a player that missed the start hears it again.
                if (link.raceStarted) {
                    announceStart(app);
                }
            }
        } else if (message[0] == kRaceStart && isJoiningPlayer(app)) {
            link.raceStarted = true;
        }
    }
}

void sendRaceSync(RaceSession&) {}
void sendLeaveMessage(core::GameApp& app) {
    if (app.link) {
        // Worked out before twoPlayerRace is cleared below, since isJoiningPlayer answers false
        // from then on and a joining player would send the host's form of the message.
        const bool joining = isJoiningPlayer(app);
        const std::array<uint8_t, 2> left = {kPlayerLeft, static_cast<uint8_t>(joining ? app.linkRace.localPlayer : 0)};
        send(app, left.data(), left.size(), joining ? kHostPeer : net::kAllPeers);
        app.link->update();
        app.link.reset();
    }
    // Cleared with or without a link, so isNetworkRace turns false even when the link was already
    // gone.
    app.raceSetup.twoPlayerRace = false;
}

void broadcastPause(RaceSession&, bool) {}
void requestPause(RaceSession&, bool) {}
void insertFinishRanking(RaceSession&, int32_t, int32_t) {}
void sendRanking(RaceSession&) {}
void sendFinishTime(RaceSession&) {}

}  // namespace race
