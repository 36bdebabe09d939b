#pragma once
// Making, replacing and deleting the application's one link. The caller
// holds the link and passes the fields these write, so that the link needs
// nothing of the application.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/net_link.h"

namespace net {

// Which transport a new link uses.
enum LinkKind : uint8_t {
    kSocketLinkKind = 0,   // the local network (SocketLink)
    kWinBlueLinkKind = 1,  // Bluetooth (CWinBlue); the lobby's choice
};

// A new link of that kind, nothing begun; null when memory runs out or the
// kind is neither.
std::unique_ptr<NetLink> newLink(uint8_t linkKind);

// Deletes the link held (if any), notes the tick count as the start tick
// (the seed of a two-player race), then makes a link of that kind that
// hosts at once: its ring emptied, its name filled, listening. When no link
// can be made, `link` stays null. The start's result is not looked at.
void createHostLink(std::unique_ptr<NetLink>& link, uint8_t linkKind, uint32_t& linkStartTick);

// Deletes the link held (if any) and makes one of that kind. With start,
// it searches at once: its ring emptied, its name filled, the last-message
// tick 0, client mode. Without, it is only made (to ask about the radio).
void createJoinLink(std::unique_ptr<NetLink>& link, uint8_t linkKind, bool start, uint32_t& lastMessageTick);

// Deletes the link (if any); the two-player session is over.
void destroyLink(std::unique_ptr<NetLink>& link, bool& sessionActive);

// Whether any of the first peerCount joining players' pause flags is set
// (bounded by the flags there are).
bool anyPeerFlagged(const uint8_t* pauseFlags, size_t flagCount, uint32_t peerCount);

}  // namespace net
