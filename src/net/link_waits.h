#pragma once
// How long a transport's calls that wait on the game thread may wait, in
// milliseconds. Every other socket call of a link polls without waiting. A
// wait that runs out fails its call like a socket error.

#include <cstdint>

namespace net {

struct LinkWaits {
    // The host, for the joining side's name after accepting its connection:
    // a device that connects and says nothing would otherwise hold the game.
    uint32_t nameMs = 2000;
    // The joining side's connect to the chosen host.
    uint32_t connectMs = 5000;
    // Each send, for the socket to take all of the bytes: while the peer's
    // game does not read, its socket stays full.
    uint32_t sendMs = 2000;
};

}  // namespace net
