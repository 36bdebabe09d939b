/*
 * Polls the peers' sockets and handles the fixed-size local name buffer. The poll asks about each
 * distinct socket once and maps the answers back to peer indices.
 */
#include "net/internal/peer_sockets.h"

#include <algorithm>
#include <cstring>

#include "platform/sockets.h"

namespace net::internal {

int32_t pollPeerSockets(const std::array<int32_t, kPeerSlots>& sockets, uint32_t count,
                        std::array<uint8_t, kPeerSlots>& readable) {
    readable.fill(0);
    count = std::min<uint32_t>(count, kPeerSlots);
    std::array<int32_t, kPeerSlots> polled{};
    std::array<uint32_t, kPeerSlots> indexOf{};
    std::array<uint8_t, kPeerSlots> ready{};
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t s = sockets[i];
        // Sockets {5, 5, 7} give polled {5, 7} and indexOf {0, 2}, so index 1 stays 0 in readable.
        if (std::find(polled.begin(), polled.begin() + n, s) == polled.begin() + n) {
            polled[n] = s;
            indexOf[n] = i;
            ++n;
        }
    }
    if (n == 0) {
        return 0;
    }
    if (platform::pollReadable(polled.data(), n, ready.data()) != 0) {
        return -1;
    }
    for (uint32_t k = 0; k < n; ++k) {
        readable[indexOf[k]] = ready[k];
    }
    return 0;
}

uint32_t nameLength(const std::array<char, kLocalNameBytes>& name) {
    // The search leaves out the last byte, so the result is at most 99 even without a NUL.
    return static_cast<uint32_t>(std::find(name.begin(), name.end() - 1, '\0') - name.begin());
}

void copyLocalName(std::array<char, kLocalNameBytes>& name, const char* text) {
    name.fill('\0');
    if (text != nullptr) {
        // The fill above supplies the NUL that strncpy leaves out when text has 99 characters or
        // more.
        std::strncpy(name.data(), text, name.size() - 1);
    }
}

}  // namespace net::internal
