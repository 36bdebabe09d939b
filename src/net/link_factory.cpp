/*
 * Replaces or deletes the one link that the caller holds. Creation destroys the old link, builds
 * the new one through newLink, prepares its ring and name, and only then starts its transport. No
 * state is kept here: all results go out through the references passed in, and a null link ends
 * the work early.
 */
#include "net/link_factory.h"

#include <algorithm>

#include "net/socket_link.h"
#include "net/win_blue.h"
#include "platform/platform.h"

namespace net {

std::unique_ptr<NetLink> newLink(uint8_t linkKind) {
    switch (linkKind) {
        case kSocketLinkKind:
            return std::unique_ptr<NetLink>(new SocketLink());
        case kWinBlueLinkKind:
            return std::unique_ptr<NetLink>(new CWinBlue());
        default:
            return nullptr;
    }
}

void createHostLink(std::unique_ptr<NetLink>& link, uint8_t linkKind, uint32_t& linkStartTick) {
    // The old link goes first: its sockets and channel are free for the new one.
    link.reset();
    // Written before the link is made, so the caller gets a new start tick even when newLink
    // returns null.
    linkStartTick = platform::tickCount();
    link = newLink(linkKind);
    if (link == nullptr) {
        return;
    }
    link->emptyRing();
    link->getName();
    link->startHost();
}

void createJoinLink(std::unique_ptr<NetLink>& link, uint8_t linkKind, bool start, uint32_t& lastMessageTick) {
    link.reset();
    link = newLink(linkKind);
    if (link == nullptr || !start) {
        return;
    }
    link->emptyRing();
    link->getName();
    lastMessageTick = 0;
    link->setClientMode();
    link->startSearch();
}

void destroyLink(std::unique_ptr<NetLink>& link, bool& sessionActive) {
    link.reset();
    sessionActive = false;
}

bool anyPeerFlagged(const uint8_t* pauseFlags, size_t flagCount, uint32_t peerCount) {
    if (pauseFlags == nullptr) {
        return false;
    }
    // With peerCount 5 and flagCount 3, three flags are read; a count of 0 gives false.
    const size_t count = std::min<size_t>(peerCount, flagCount);
    return std::any_of(pauseFlags, pauseFlags + count, [](uint8_t flag) { return flag != 0; });
}

}  // namespace net
