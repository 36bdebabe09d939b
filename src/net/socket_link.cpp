/*
 * Runs the link as a state machine: startHost and startSearch open sockets and set the state, and
 * each update polls the sockets that state uses. A joiner goes from startSearch through takeReply,
 * which collects hosts, to connect; a host goes from startHost through acceptJoiner to
 * stopListening, and link messages are read only after that. Datagrams, joiner names and messages
 * share receiveBuffer, so each is dealt with before the next receive. getName or setName must have
 * filled localName before a name goes out, because replies and connect send it as it stands.
 */
#include "net/socket_link.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/debug_log.h"
#include "net/internal/peer_sockets.h"
#include "platform/link_settings.h"

namespace net {
namespace {

using platform::kNoSocket;

constexpr uint8_t kAddressFamilyInet = 2;
constexpr size_t kSocketAddressBytes = 16;

// The handle is replaced at once because several paths close the same sockets; a stale number
// could by then belong to another socket.
void closeAndClear(int32_t& socket) {
    platform::closeSocket(socket);
    socket = kNoSocket;
}

// The length is tested first, so a datagram of fewer than four bytes is never read past its end.
// With magic 0x01020304 the bytes must be 04 03 02 01.
bool beginsWithMagic(const uint8_t* data, size_t length, uint32_t magic) {
    return length >= kProbeBytes && data[0] == static_cast<uint8_t>(magic) &&
           data[1] == static_cast<uint8_t>(magic >> 8) && data[2] == static_cast<uint8_t>(magic >> 16) &&
           data[3] == static_cast<uint8_t>(magic >> 24);
}

}  // namespace

// The port goes high byte first: 5000 is stored as 19, 136.
void packSocketAddress(const platform::Ipv4Endpoint& endpoint, LinkPeer& peer) {
    peer.address.fill(0);
    peer.address[0] = kAddressFamilyInet;
    peer.address[2] = static_cast<uint8_t>(endpoint.port >> 8);
    peer.address[3] = static_cast<uint8_t>(endpoint.port);
    std::copy(endpoint.address.begin(), endpoint.address.end(), peer.address.begin() + 4);
    peer.addressSize = kSocketAddressBytes;
}

bool unpackSocketAddress(const LinkPeer& peer, platform::Ipv4Endpoint& endpoint) {
    // The family takes two bytes, lowest first, so byte 1 has to be zero. The eight trailing bytes
    // are not looked at.
    if (peer.addressSize != kSocketAddressBytes || peer.address[0] != kAddressFamilyInet || peer.address[1] != 0) {
        return false;
    }
    endpoint.port = static_cast<uint16_t>(peer.address[2] << 8 | peer.address[3]);
    std::copy(peer.address.begin() + 4, peer.address.begin() + 8, endpoint.address.begin());
    return true;
}

SocketLink::SocketLink() {
    // The header gives this array no initial value; without the fill, the first close or
    // comparison would read indeterminate handles.
    deviceSockets.fill(kNoSocket);
    const platform::LinkSettings settings = platform::linkSettings();
    gamePort = settings.gamePort;
    discoveryPort = settings.discoveryPort;
    // A bad address does not fail construction. It is remembered in the flag, and startSearch
    // refuses to send.
    broadcastAddressValid = platform::parseIpv4(settings.discoveryAddress, broadcastAddress);
    platform::socketsStartup();
}

SocketLink::~SocketLink() {
    while (peerCount > 0) {
        removePeer(static_cast<int32_t>(peerCount) - 1);
    }
    closeSocketLink();
}

// Peer records, live flags and liveCount stay as they are; only sockets, state and connected
// change. State idle makes later updates do nothing.
void SocketLink::closeSocketLink() {
    for (int32_t& s : deviceSockets) {
        closeAndClear(s);
    }
    closeAndClear(listenSocket);
    closeAndClear(discoverySocket);
    state = kSocketIdle;
    connected = false;
    platform::socketsCleanup();
}

// Only the host binds, since probes are sent to the fixed discovery port; a searcher gets its port
// from the system when it sends, and replies come back to it. Broadcasting has to be enabled
// before a datagram may go to a broadcast address.
int32_t SocketLink::openDiscoverySocket(bool bind) {
    closeAndClear(discoverySocket);
    discoverySocket = platform::openDatagramSocket();
    if (discoverySocket == kNoSocket ||
        (bind && platform::bindSocket(discoverySocket, {platform::kAnyAddress.address, discoveryPort}) != 0) ||
        platform::enableBroadcast(discoverySocket) != 0) {
        closeSocketLink();
        return 0;
    }
    return 1;
}

int32_t SocketLink::startSearch() {
    // kept: a discovery socket that would not open is found by the send,
    // which then closes the link.
    openDiscoverySocket(false);
    const std::array<uint8_t, kProbeBytes> probe = {static_cast<uint8_t>(magic), static_cast<uint8_t>(magic >> 8),
                                                    static_cast<uint8_t>(magic >> 16),
                                                    static_cast<uint8_t>(magic >> 24)};
    if (discoverySocket == kNoSocket || !broadcastAddressValid ||
        platform::sendDatagram(discoverySocket, probe.data(), probe.size(), {broadcastAddress, discoveryPort}) < 0) {
        closeSocketLink();
        return 0;
    }
    state = kSocketSearching;
    return 1;
}

int32_t SocketLink::startHost() {
    isHost = true;
    // kept: a discovery socket that would not open leaves the host without
    // answers; the first update then finds it missing and closes the link.
    openDiscoverySocket(true);
    closeAndClear(listenSocket);
    listenSocket = platform::openStreamSocket();
    if (listenSocket == kNoSocket ||
        platform::bindSocket(listenSocket, {platform::kAnyAddress.address, gamePort}) != 0 ||
        platform::listenSocket(listenSocket) != 0) {
        closeSocketLink();
        return 0;
    }
    // Set last, so update starts polling only once both steps, binding and listening, have
    // succeeded.
    state = kSocketHosting;
    return 1;
}

void SocketLink::stopListening() {
    closeAndClear(listenSocket);
    closeAndClear(discoverySocket);
    // Accepting a joiner does not change the state by itself. Until this line runs, update keeps
    // serving the listening and discovery sockets and leaves the joiner's messages unread.
    state = kSocketConnected;
}

int32_t SocketLink::setClientMode() {
    isHost = false;
    return 1;
}

const char* SocketLink::getName() {
    if (localName[0] == '\0') {
        // Without a dot, find returns npos and substr keeps the whole name; "handset.local"
        // becomes "handset".
        const std::string host = platform::hostName();
        internal::copyLocalName(localName, host.substr(0, host.find('.')).c_str());
    }
    return localName.data();
}

void SocketLink::setName(const char* text) {
    internal::copyLocalName(localName, text);
}

int32_t SocketLink::update() {
    switch (state) {
        case kSocketHosting:
            return updateHosting();
        case kSocketSearching:
            return updateSearching();
        case kSocketConnected:
            return updateConnected();
        default:
            // A closed link is idle and lands here, so a failure shows in the result of the update
            // that met it and not in later ones.
            return 1;
    }
}

int32_t SocketLink::updateHosting() {
    // mended: a discovery socket that never opened is refused by the poll,
    // which fails like any poll and closes the link.
    const std::array<int32_t, 2> sockets = {listenSocket, discoverySocket};
    std::array<uint8_t, 2> readable{};
    if (platform::pollReadable(sockets.data(), sockets.size(), readable.data()) != 0) {
        closeSocketLink();
        return 0;
    }
    // Each update takes at most one joiner and one probe; others wait in their sockets. If
    // accepting fails, the link is already closed, so the probe must not be read.
    if (readable[0] != 0 && acceptJoiner() == 0) {
        return 0;
    }
    if (readable[1] != 0 && answerProbe() == 0) {
        return 0;
    }
    return 1;
}

int32_t SocketLink::acceptJoiner() {
    platform::Ipv4Endpoint from;
    const int32_t joiner = platform::acceptSocket(listenSocket, &from);
    if (joiner == kNoSocket) {
        closeSocketLink();
        return 0;
    }
    if (deviceSockets[0] != kNoSocket) {
        // mended: a second joiner would take the first one's connection
        // from under it; it is turned away at once.
        platform::closeSocket(joiner);
        return 1;
    }
    // Stored before the name is read, so that closeSocketLink also closes this connection if the
    // read fails.
    deviceSockets[0] = joiner;
    std::unique_ptr<LinkPeer> peer(new LinkPeer());
    if (peer == nullptr) {
        closeSocketLink();
        return 0;
    }
    packSocketAddress(from, *peer);
    // bounded: the joining side sends its name right after connecting; one
    // that says nothing is not waited on for ever.
    const int32_t n = platform::receiveWithin(joiner, receiveBuffer.data(), receiveBuffer.size(), waits.nameMs);
    if (n < 0) {
        closeSocketLink();
        return 0;
    }
    // One byte is kept back for the terminating NUL; a longer name is cut, and zero bytes give an
    // empty name.
    const size_t kept = std::min<size_t>(static_cast<size_t>(n), kPeerNameBytes - 1);
    std::memcpy(peer->name.data(), receiveBuffer.data(), kept);
    peer->name[kept] = '\0';
    if (isHost) {
        live[0] = 1;
    }
    ++liveCount;
    connected = true;
    addPeer(std::move(peer));
    return 1;
}

size_t SocketLink::buildReply(const uint8_t* datagram, size_t length) {
    if (datagram == nullptr || !beginsWithMagic(datagram, length, magic)) {
        return 0;
    }
    std::copy_n(datagram, kProbeBytes, receiveBuffer.begin());
    // The reply is laid out as magic in bytes 0 to 3, hostInfo in 4 to 7, hostInfoTail in 8 and 9,
    // then the name without a NUL. A three-character name gives 13 bytes. takeReply reads the same
    // layout, so the two must change together.
    for (size_t i = 0; i < 4; ++i) {
        receiveBuffer[4 + i] = static_cast<uint8_t>(hostInfo >> (8 * i));
    }
    receiveBuffer[8] = static_cast<uint8_t>(hostInfoTail);
    receiveBuffer[9] = static_cast<uint8_t>(hostInfoTail >> 8);
    const uint32_t nameBytes = internal::nameLength(localName);
    std::copy_n(localName.begin(), nameBytes, receiveBuffer.begin() + kReplyHeaderBytes);
    return kReplyHeaderBytes + nameBytes;
}

int32_t SocketLink::answerProbe() {
    platform::Ipv4Endpoint from;
    const int32_t n = platform::receiveDatagram(discoverySocket, receiveBuffer.data(), receiveBuffer.size(), from);
    if (n < 0) {
        closeSocketLink();
        return 0;
    }
    // The reply overwrites the probe in receiveBuffer. A length of 0 means a foreign datagram,
    // which is ignored without closing the link.
    const size_t reply = buildReply(receiveBuffer.data(), static_cast<size_t>(n));
    if (reply != 0 && platform::sendDatagram(discoverySocket, receiveBuffer.data(), reply, from) < 0) {
        closeSocketLink();
        return 0;
    }
    return 1;
}

int32_t SocketLink::updateSearching() {
    std::array<uint8_t, 1> readable{};
    if (platform::pollReadable(&discoverySocket, 1, readable.data()) != 0) {
        closeSocketLink();
        return 0;
    }
    // No reply yet is not a failure; the search goes on until connect is called or a socket fails.
    if (readable[0] == 0) {
        return 1;
    }
    platform::Ipv4Endpoint from;
    const int32_t n = platform::receiveDatagram(discoverySocket, receiveBuffer.data(), receiveBuffer.size(), from);
    if (n < 0) {
        closeSocketLink();
        return 0;
    }
    takeReply(receiveBuffer.data(), static_cast<size_t>(n), from);
    return 1;
}

void SocketLink::takeReply(const uint8_t* data, size_t length, const platform::Ipv4Endpoint& from) {
    if (data == nullptr || length < kReplyHeaderBytes || !beginsWithMagic(data, length, magic)) {
        return;
    }
    // mended: a host that answers twice (or a reply that comes twice) is
    // listed once.
    for (uint32_t i = 0; i < peerCount; ++i) {
        platform::Ipv4Endpoint known;
        if (unpackSocketAddress(*peers[i], known) && known == from) {
            return;
        }
    }
    std::unique_ptr<LinkPeer> peer(new LinkPeer());
    if (peer == nullptr) {
        return;
    }
    packSocketAddress(from, *peer);
    // Byte 7 is widened before its shift, because a value of 128 or more moved up by 24 bits does
    // not fit a signed int.
    peer->hostInfo = static_cast<uint32_t>(data[4] | data[5] << 8 | data[6] << 16) | static_cast<uint32_t>(data[7])
                                                                                         << 24;
    peer->hostInfoTail = static_cast<uint16_t>(data[8] | data[9] << 8);
    // The name has no length field: it is whatever follows the ten header bytes, so a 13-byte
    // reply carries three characters.
    const size_t kept = std::min(length - kReplyHeaderBytes, kPeerNameBytes - 1);
    std::memcpy(peer->name.data(), data + kReplyHeaderBytes, kept);
    peer->name[kept] = '\0';
    addPeer(std::move(peer));  // a record the full table refuses is freed there
}

int32_t SocketLink::updateConnected() {
    std::array<uint8_t, kPeerSlots> readable{};
    if (internal::pollPeerSockets(deviceSockets, peerCount, readable) != 0) {
        closeSocketLink();
        return 0;
    }
    for (uint32_t i = 0; i < peerCount && i < static_cast<uint32_t>(kPeerSlots); ++i) {
        if (readable[i] == 0) {
            continue;
        }
        // A result above zero is data, zero is an orderly close by the other side, and below zero
        // is a failure that ends the whole link.
        const int32_t n = platform::receive(deviceSockets[i], receiveBuffer.data(), receiveBuffer.size());
        if (n < 0) {
            closeSocketLink();
            return 0;
        }
        if (n > 0) {
            if (splitLinkMessages(receiveBuffer.data(), static_cast<uint32_t>(n), static_cast<int32_t>(i)) == 0) {
                return 0;  // the ring overflowed; the rest waits for the next update
            }
            continue;
        }
        // The other side closed its connection.
        if (!isHost || live[i] != 0) {
            if (liveCount != 0) {
                --liveCount;
            }
            if (liveCount == 0) {
                connected = false;
            }
            live[i] = 0;
        }
    }
    return 1;
}

int32_t SocketLink::send(const uint8_t* data, uint32_t length, uint32_t peer) {
    if (peer == kAllPeers) {
        int32_t result = 1;
        // A failure at one peer closes every socket, so the peers after it fail too. With no peers
        // the result is 1.
        for (uint32_t i = 0; i < peerCount; ++i) {
            if (sendToPeer(data, length, i) == 0) {
                result = 0;
            }
        }
        return result;
    }
    return sendToPeer(data, length, peer);
}

int32_t SocketLink::sendToPeer(const uint8_t* data, uint32_t length, uint32_t peer) {
    // bounded: a peer index outside the tables names no socket.
    if (peer >= static_cast<uint32_t>(kPeerSlots) || (data == nullptr && length != 0)) {
        base::reportMisuse("SocketLink::send: no peer %u\n", peer);
        return 0;
    }
    // mended: a send the socket takes in part goes on with the rest, within
    // the bounded wait, or fails.
    if (deviceSockets[peer] == kNoSocket || platform::sendAll(deviceSockets[peer], data, length, waits.sendMs) != 0) {
        closeSocketLink();
        return 0;
    }
    return 1;
}

int32_t SocketLink::connect(int32_t peer) {
    // Refusal here leaves the link as it was. After hosting, setClientMode has to clear isHost
    // first.
    if (state != kSocketSearching || isHost) {
        return 0;
    }
    // bounded: an index that names no found host connects to nothing.
    if (peer < 0 || static_cast<uint32_t>(peer) >= peerCount) {
        return 0;
    }
    // The record holds the port the discovery reply came from; the game listens on another, so
    // only the host's address is kept.
    peers[peer]->address[2] = static_cast<uint8_t>(gamePort >> 8);
    peers[peer]->address[3] = static_cast<uint8_t>(gamePort);
    // Going from the last index down keeps lower indices valid while records go. With three hosts
    // and peer 1 chosen, 2 and then 0 are removed, and the chosen record is peers[0], matching
    // deviceSockets[0].
    for (int32_t i = static_cast<int32_t>(peerCount) - 1; i >= 0; --i) {
        closeAndClear(deviceSockets[i]);
        if (i != peer) {
            removePeer(i);
        }
    }
    closeAndClear(discoverySocket);
    platform::Ipv4Endpoint host;
    deviceSockets[0] = platform::openStreamSocket();
    // The name must be the first thing sent, because acceptJoiner takes the first bytes it
    // receives as the name.
    if (deviceSockets[0] == kNoSocket || !unpackSocketAddress(*peers[0], host) ||
        platform::connectSocket(deviceSockets[0], host, waits.connectMs) != 0 ||
        platform::sendAll(deviceSockets[0], localName.data(), internal::nameLength(localName), waits.sendMs) != 0) {
        closeSocketLink();
        return 0;
    }
    if (isHost) {
        live[0] = 1;
    }
    ++liveCount;
    connected = true;
    state = kSocketConnected;
    return 1;
}

// The argument is ignored: every peer goes. Unlike closeSocketLink, this leaves the state and the
// platform's socket library as they are.
void SocketLink::disconnect(int32_t) {
    for (uint32_t i = 0; i < peerCount && i < static_cast<uint32_t>(kPeerSlots); ++i) {
        live[i] = 0;
        if (liveCount != 0) {
            --liveCount;
        }
        if (liveCount == 0) {
            connected = false;
        }
        closeAndClear(deviceSockets[i]);
    }
    closeAndClear(listenSocket);
    closeAndClear(discoverySocket);
    while (peerCount > 0) {
        removePeer(static_cast<int32_t>(peerCount) - 1);
    }
}

}  // namespace net
