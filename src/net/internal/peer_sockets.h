#pragma once
// What both transports do with their per-peer sockets.

#include <array>
#include <cstdint>

#include "net/net_link.h"

namespace net::internal {

// Which of the sockets of peer indices 0 .. count - 1 have something to
// read, without waiting; a socket that two indices share answers for the
// first. 0, or -1 when the poll failed or one of them is not open.
int32_t pollPeerSockets(const std::array<int32_t, kPeerSlots>& sockets, uint32_t count,
                        std::array<uint8_t, kPeerSlots>& readable);

// The local name's characters, without the NUL, and their count.
uint32_t nameLength(const std::array<char, kLocalNameBytes>& name);

// Copies text into the local name: at most kLocalNameBytes - 1 characters
// and the NUL.
void copyLocalName(std::array<char, kLocalNameBytes>& name, const char* text);

}  // namespace net::internal
