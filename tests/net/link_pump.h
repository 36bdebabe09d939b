#pragma once
// Running links side by side in one test program: their updates turned
// until something holds, the messages they received, and ports no other
// program on the machine holds.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <thread>
#include <vector>

#include "net/net_link.h"
#include "platform/sockets.h"

namespace link_test {

using Message = std::vector<uint8_t>;

// Updates every link (skipping nulls) until done() holds; false when it
// did not within a few seconds.
template <typename Done>
bool pumpUntil(std::initializer_list<net::NetLink*> links, Done done, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (net::NetLink* link : links) {
            if (link != nullptr) {
                link->update();
            }
        }
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Updates the links for a while whatever happens.
inline void pumpFor(std::initializer_list<net::NetLink*> links, int ms) {
    pumpUntil(
        links, [] { return false; }, ms);
}

inline std::vector<Message> drain(net::NetLink& link) {
    std::vector<Message> out;
    uint32_t length = 0;
    while (const uint8_t* m = link.takeMessage(&length)) {
        out.emplace_back(m, m + length);
    }
    return out;
}

// A port that is free for both TCP and UDP on every address just now.
inline uint16_t freePort() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int32_t tcp = platform::openStreamSocket();
        platform::Ipv4Endpoint bound;
        if (platform::bindSocket(tcp, platform::kAnyAddress, false) != 0 || platform::socketName(tcp, bound) != 0) {
            platform::closeSocket(tcp);
            continue;
        }
        const int32_t udp = platform::openDatagramSocket();
        const bool free = platform::bindSocket(udp, {platform::kAnyAddress.address, bound.port}, false) == 0;
        platform::closeSocket(udp);
        platform::closeSocket(tcp);
        if (free) {
            return bound.port;
        }
    }
    ADD_FAILURE() << "no free port";
    return 0;
}

// A raw connection to a port on loopback, standing for a peer's game.
inline int32_t connectRaw(uint16_t port) {
    const int32_t s = platform::openStreamSocket();
    EXPECT_EQ(platform::connectSocket(s, {platform::kLoopback, port}, 2000), 0);
    return s;
}

// What waits on a raw socket within a while: the bytes, empty for nothing,
// and closed set when the other side closed.
inline Message readRaw(int32_t socket, bool& closed, int waitMs = 2000) {
    uint8_t buffer[512];
    const int32_t n = platform::receiveWithin(socket, buffer, sizeof buffer, static_cast<uint32_t>(waitMs));
    closed = n == 0;
    return n > 0 ? Message(buffer, buffer + n) : Message();
}

}  // namespace link_test
