// Datagrams that reach a local-network link's discovery socket: replies
// while it searches, probes while it hosts. Checked against a plain model:
// a reply of at least ten bytes that begins with the magic lists its sender
// once, with the host information and the name it carries (cut to 255
// bytes), while the table has room; anything else lists nothing; a probe is
// answered with its magic, six zero bytes and the host's name.
//
// Input: a first byte whose value modulo 100 is the length of the host's
// name, then records {kind byte, length byte, that many bytes}. A kind with
// bit 7 set is a datagram to the host; otherwise its low six bits pick the
// sender (one of 64 addresses and ports).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "fuzz/fuzz_support.h"
#include "net/socket_link.h"

namespace {

platform::Ipv4Endpoint sender(uint8_t kind) {
    return {{10, 0, 0, static_cast<uint8_t>(kind & 15)}, static_cast<uint16_t>(7891 + ((kind >> 4) & 3))};
}

bool beginsWithMagic(const uint8_t* data, size_t length) {
    return length >= net::kProbeBytes && data[0] == 0x11 && data[1] == 0xDD && data[2] == 0x99 && data[3] == 0xAA;
}

void checkReply(net::SocketLink& host, const uint8_t* datagram, size_t length) {
    const size_t n = host.buildReply(datagram, length);
    if (!beginsWithMagic(datagram, length)) {
        FUZZ_CHECK(n == 0);
        return;
    }
    const size_t name = std::strlen(host.localName.data());
    FUZZ_CHECK(n == net::kReplyHeaderBytes + name && n <= host.receiveBuffer.size());
    FUZZ_CHECK(std::memcmp(host.receiveBuffer.data(), datagram, net::kProbeBytes) == 0);
    for (size_t i = net::kProbeBytes; i < net::kReplyHeaderBytes; ++i) {
        FUZZ_CHECK(host.receiveBuffer[i] == 0);
    }
    FUZZ_CHECK(std::memcmp(host.receiveBuffer.data() + net::kReplyHeaderBytes, host.localName.data(), name) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    net::SocketLink host;
    host.setName(std::string(data[0] % 100, 'h').c_str());
    net::SocketLink joiner;
    std::set<std::pair<uint32_t, uint16_t>> listed;
    size_t at = 1;
    while (at + 2 <= size) {
        const uint8_t kind = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const uint8_t* datagram = data + at + 2;
        at += 2 + length;
        if ((kind & 0x80) != 0) {
            checkReply(host, datagram, length);
            continue;
        }
        const platform::Ipv4Endpoint from = sender(kind);
        const uint32_t before = joiner.peerCount;
        joiner.takeReply(datagram, length, from);
        uint32_t key = 0;
        std::memcpy(&key, from.address.data(), 4);
        const bool lists = length >= net::kReplyHeaderBytes && beginsWithMagic(datagram, length) &&
                           !listed.contains({key, from.port}) && before < static_cast<uint32_t>(net::kMaxPeers);
        FUZZ_CHECK(joiner.peerCount == before + (lists ? 1 : 0));
        if (!lists) {
            continue;
        }
        listed.insert({key, from.port});
        const net::LinkPeer& peer = *joiner.peers[before];
        platform::Ipv4Endpoint back;
        FUZZ_CHECK(net::unpackSocketAddress(peer, back) && back == from);
        FUZZ_CHECK(peer.hostInfo == static_cast<uint32_t>(datagram[4] | datagram[5] << 8 | datagram[6] << 16 |
                                                          static_cast<uint32_t>(datagram[7]) << 24));
        FUZZ_CHECK(peer.hostInfoTail == static_cast<uint16_t>(datagram[8] | datagram[9] << 8));
        const size_t kept = std::min<size_t>(length - net::kReplyHeaderBytes, net::kPeerNameBytes - 1);
        FUZZ_CHECK(std::memcmp(peer.name.data(), datagram + net::kReplyHeaderBytes, kept) == 0);
        FUZZ_CHECK(peer.name[kept] == '\0');
    }
    for (uint32_t i = 0; i < joiner.peerCount; ++i) {
        FUZZ_CHECK(joiner.peers[i] != nullptr && joiner.peers[i]->name.back() == '\0');
    }
    FUZZ_CHECK(joiner.state == net::kSocketIdle && host.state == net::kSocketIdle);
    return 0;
}
