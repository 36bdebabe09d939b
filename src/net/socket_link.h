#pragma once
// The link for two handsets on one local IP network. The host listens for
// the game connection on TCP and answers discovery probes on UDP; a joining
// handset broadcasts one probe, lists the hosts that answer and connects to
// the chosen one. The joining side's first bytes on the connection are its
// name; link messages follow in both directions. Ports and the broadcast
// address come from the platform's link settings.
//
// Any socket failure closes every socket of the link and returns it to
// state idle; such a link is not used again.

#include <array>
#include <cstddef>
#include <cstdint>

#include "net/link_waits.h"
#include "net/net_link.h"
#include "platform/sockets.h"

namespace net {

enum SocketState : int32_t {
    kSocketIdle = 0,
    kSocketHosting = 1,    // listening and answering probes
    kSocketSearching = 2,  // a probe went out; replies are collected
    kSocketConnected = 3,
};

constexpr size_t kProbeBytes = 4;          // the magic, lowest byte first
constexpr size_t kReplyHeaderBytes = 10;   // the probe, then the host information
constexpr size_t kLinkReceiveBytes = 256;  // what one receive takes at most

// A peer record's address as the 16-byte IPv4 socket address of the
// handset's library: family 2 (lowest byte first), the port and the address
// in network order, eight zeros.
void packSocketAddress(const platform::Ipv4Endpoint& endpoint, LinkPeer& peer);
// False when the record holds no such address.
bool unpackSocketAddress(const LinkPeer& peer, platform::Ipv4Endpoint& endpoint);

class SocketLink : public NetLink {
public:
    // Ports and broadcast address from platform::linkSettings(); no socket open.
    SocketLink();
    ~SocketLink() override;

    int32_t update() override;
    // Broadcasts one probe; 0 when it could not go (the link closes).
    int32_t startSearch() override;
    // Listens for the game connection and answers probes.
    int32_t startHost() override;
    // Closes the listening and discovery sockets: no more joiners, no more
    // answers; state connected.
    void stopListening() override;
    int32_t setClientMode() override;
    int32_t send(const uint8_t* data, uint32_t length, uint32_t peer) override;
    // The host name up to its first dot, once; then whatever was set.
    const char* getName() override;
    void setName(const char* text) override;
    // The joining side, while searching: keeps only that host (as peer 0),
    // connects to its game port and sends the local name.
    int32_t connect(int32_t peer) override;
    // Closes every connection and forgets every peer; the state stays.
    void disconnect(int32_t peer) override;

    // A datagram on the discovery socket while searching: a reply adds its
    // sender as a peer, once for each address.
    void takeReply(const uint8_t* data, size_t length, const platform::Ipv4Endpoint& from);
    // The reply to a datagram on the host's discovery socket, built in
    // receiveBuffer: its length, or 0 when the datagram is no probe.
    size_t buildReply(const uint8_t* datagram, size_t length);

    std::array<int32_t, kPeerSlots> deviceSockets;  // per peer index; 0 is the game connection
    int32_t listenSocket = platform::kNoSocket;
    int32_t discoverySocket = platform::kNoSocket;
    std::array<uint8_t, kLinkReceiveBytes> receiveBuffer{};
    int32_t state = kSocketIdle;
    uint16_t gamePort = 0;
    uint16_t discoveryPort = 0;
    std::array<uint8_t, 4> broadcastAddress{};
    bool broadcastAddressValid = false;  // the settings' address parsed
    LinkWaits waits;

private:
    int32_t openDiscoverySocket(bool bind);
    void closeSocketLink();
    int32_t updateHosting();
    int32_t acceptJoiner();
    int32_t answerProbe();
    int32_t updateSearching();
    int32_t updateConnected();
    int32_t sendToPeer(const uint8_t* data, uint32_t length, uint32_t peer);
};

}  // namespace net
