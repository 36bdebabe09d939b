// Runs of bytes from a few peers into one link, as a transport's update
// hands them over, checked against a plain model of the framing: each
// peer's bytes are cut into whole messages in order, a message cut by the
// end of a run waits for that peer's next run, the first byte that is no
// type ends a run, a ping is answered (or timed on the host) and never
// queued, and the ring keeps 31 messages, dropping the rest.
//
// Input: a first byte whose bit 0 makes the link the host, then records
// {peer byte, length byte, that many bytes}. Peer bytes 0 to 3 name a
// peer, 4 to 7 one outside the link's tables, and with bit 7 set the peer
// (low two bits) disconnects instead.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "net/net_link.h"

namespace {

using Message = std::vector<uint8_t>;

class CountingLink : public net::NetLink {
public:
    int32_t send(const uint8_t* data, uint32_t length, uint32_t peer) override {
        FUZZ_CHECK(length == 1 && data[0] == net::kPingMessage && peer == net::kAllPeers);
        ++pingAnswers;
        return 1;
    }
    int32_t pingAnswers = 0;
};

constexpr size_t kPeers = 4;
constexpr uint32_t kRingRoom = 31;

// What the framing should make of one run: the queued messages and the
// ping answers, with each peer's waiting bytes carried between runs.
struct FramingModel {
    std::array<Message, kPeers> waiting;

    void run(const uint8_t* data, size_t size, size_t peer, std::vector<Message>& queued, int32_t& pings) {
        Message bytes = waiting[peer];
        bytes.insert(bytes.end(), data, data + size);
        waiting[peer].clear();
        size_t p = 0;
        while (p < bytes.size()) {
            const uint32_t n = net::linkMessageLength(bytes[p]);
            if (n == 0) {
                break;
            }
            if (n > bytes.size() - p) {
                waiting[peer].assign(bytes.begin() + static_cast<std::ptrdiff_t>(p), bytes.end());
                break;
            }
            const Message m(bytes.begin() + static_cast<std::ptrdiff_t>(p),
                            bytes.begin() + static_cast<std::ptrdiff_t>(p + n));
            if (m[0] == net::kPingMessage) {
                ++pings;
            } else {
                queued.push_back(m);
            }
            p += n;
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    CountingLink link;
    link.isHost = (data[0] & 1) != 0;
    FramingModel model;
    size_t at = 1;
    while (at + 2 <= size) {
        const uint8_t peerByte = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const uint8_t* run = data + at + 2;
        at += 2 + length;
        const size_t peer = peerByte & 3;
        if ((peerByte & 0x80) != 0) {
            link.disconnect(static_cast<int32_t>(peer));
            model.waiting[peer].clear();
            continue;
        }
        if ((peerByte & 4) != 0) {
            FUZZ_CHECK(link.splitLinkMessages(run, static_cast<uint32_t>(length), net::kPeerSlots) == 0);
            FUZZ_CHECK(link.ring.empty());
            continue;
        }
        std::vector<Message> expected;
        int32_t pings = 0;
        model.run(run, length, peer, expected, pings);
        const int32_t answersBefore = link.pingAnswers;
        const int32_t result = link.splitLinkMessages(run, static_cast<uint32_t>(length), static_cast<int32_t>(peer));
        FUZZ_CHECK(result == (expected.size() > kRingRoom ? 0 : 1));
        FUZZ_CHECK(link.pingAnswers - answersBefore == (link.isHost ? 0 : pings));
        FUZZ_CHECK(link.partial[peer].length == model.waiting[peer].size());
        if (expected.size() > kRingRoom) {
            expected.resize(kRingRoom);
        }
        std::vector<Message> taken;
        uint32_t n = 0;
        while (const uint8_t* m = link.takeMessage(&n)) {
            FUZZ_CHECK(n == net::linkMessageLength(m[0]) && n <= net::ReceiveRing::kSlotBytes);
            taken.emplace_back(m, m + n);
        }
        FUZZ_CHECK(taken == expected);
        FUZZ_CHECK(link.ring.readIndex < net::ReceiveRing::kSlots && link.ring.writeIndex < net::ReceiveRing::kSlots);
    }
    return 0;
}
