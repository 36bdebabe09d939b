#include "net/net_link.h"

#include <algorithm>

#include "base/debug_log.h"
#include "platform/platform.h"

namespace net {
namespace {

constexpr int32_t kNoPing = -1;
constexpr uint32_t kNoPingSent = 0xFFFFFFFFu;

bool isPeerSlot(int32_t peer) {
    return peer >= 0 && peer < kPeerSlots;
}

}  // namespace

NetLink::NetLink() {
    pingResult.fill(kNoPing);
    pingSendTick.fill(kNoPingSent);
}

NetLink::~NetLink() = default;

void NetLink::disconnect(int32_t peer) {
    if (!isPeerSlot(peer)) {
        base::reportMisuse("NetLink::disconnect: no peer %d\n", peer);
        return;
    }
    live[peer] = 0;
    // kept: the count drops whether or not that peer was live.
    if (liveCount != 0) {
        --liveCount;
    }
    if (liveCount == 0) {
        connected = false;
    }
    partial[peer].length = 0;
}

void NetLink::addPeer(std::unique_ptr<LinkPeer> record) {
    if (record == nullptr) {
        return;
    }
    if (peerCount < static_cast<uint32_t>(kMaxPeers)) {
        peers[peerCount++] = std::move(record);
    }
    // bounded: a record the table has no room for is freed here, since its
    // callers do not look whether it was taken.
}

void NetLink::removePeer(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= peerCount) {
        base::reportMisuse("NetLink::removePeer: no peer %d of %u\n", index, peerCount);
        return;
    }
    // The per-peer words move with their peers, so that each stays with the
    // connection it describes.
    for (uint32_t i = static_cast<uint32_t>(index); i + 1 < peerCount; ++i) {
        peers[i] = std::move(peers[i + 1]);
        live[i] = live[i + 1];
        pingResult[i] = pingResult[i + 1];
        pingSendTick[i] = pingSendTick[i + 1];
        partial[i] = partial[i + 1];
    }
    --peerCount;
    peers[peerCount].reset();
    clearPeerWords(static_cast<int32_t>(peerCount));
}

void NetLink::clearPeerWords(int32_t index) {
    live[index] = 0;
    pingResult[index] = kNoPing;
    pingSendTick[index] = kNoPingSent;
    partial[index].length = 0;
}

int32_t NetLink::splitLinkMessages(const uint8_t* data, uint32_t length, int32_t peer) {
    if (!isPeerSlot(peer) || (data == nullptr && length != 0)) {
        base::reportMisuse("splitLinkMessages: a run from peer %d is dropped\n", peer);
        return 0;
    }
    bool overflowed = false;
    uint32_t p = 0;
    PartialMessage& cut = partial[peer];
    if (cut.length != 0) {
        const uint32_t whole = linkMessageLength(cut.bytes[0]);
        const uint32_t taken = std::min(whole - cut.length, length);
        std::copy_n(data, taken, cut.bytes.begin() + cut.length);
        cut.length += taken;
        p = taken;
        if (cut.length < whole) {
            return 1;
        }
        cut.length = 0;
        overflowed = !deliver(cut.bytes.data(), whole, peer);
    }
    while (p < length) {
        const uint32_t n = linkMessageLength(data[p]);
        if (n == 0) {
            break;  // a byte that is no type ends the run: what follows is lost
        }
        if (n > length - p) {
            // bounded: the rest of this message comes with the peer's next
            // run; nothing is read beyond this one.
            cut.length = length - p;
            std::copy_n(data + p, cut.length, cut.bytes.begin());
            break;
        }
        if (!deliver(data + p, n, peer)) {
            overflowed = true;  // dropped; the messages after it still come
        }
        p += n;
    }
    return overflowed ? 0 : 1;
}

bool NetLink::deliver(const uint8_t* message, uint32_t length, int32_t peer) {
    if (message[0] == kPingMessage) {
        // A ping never waits in the ring: the host times the round trip, a
        // joining handset answers at once.
        if (isHost) {
            pingResult[peer] = static_cast<int32_t>(platform::tickCount() - pingSendTick[peer]);
        } else {
            const uint8_t answer = kPingMessage;
            send(&answer, 1, kAllPeers);
        }
        return true;
    }
    if (ring.full()) {
        return false;
    }
    const uint32_t n = std::min(length, ReceiveRing::kSlotBytes);
    std::copy_n(message, n, ring.slots[ring.writeIndex].begin());
    ring.lengths[ring.writeIndex] = n;
    ring.writeIndex = (ring.writeIndex + 1) & (ReceiveRing::kSlots - 1);
    return true;
}

const uint8_t* NetLink::takeMessage(uint32_t* length) {
    if (ring.empty()) {
        return nullptr;
    }
    const uint32_t slot = ring.readIndex;
    ring.readIndex = (ring.readIndex + 1) & (ReceiveRing::kSlots - 1);
    if (length != nullptr) {
        *length = ring.lengths[slot];
    }
    return ring.slots[slot].data();
}

void NetLink::emptyRing() {
    ring.readIndex = 0;
    ring.writeIndex = 0;
}

}  // namespace net
