#pragma once
// The two-player link between handsets: one hosts, the others join, and
// all exchange short messages of fixed length. This is the link every
// transport shares: its peer table, the framing that cuts received bytes
// into messages, the ring where they wait for the game, and the answer to
// a ping. The transports (Bluetooth, local network) fill in the rest.
//
// A message is a type byte 1 to 24 and a fixed number of payload bytes;
// kLinkMessageLengths gives the whole length by type, 0 for a type that is
// not valid. There is no other header, length or checksum.

#include <array>
#include <cstdint>
#include <memory>

#include "base/alloc_hooks.h"

namespace net {

constexpr uint32_t kLinkMessageTypes = 25;
// Whole lengths, type byte included; the types no one reads keep theirs,
// so that they are framed and queued like any other.
constexpr std::array<uint32_t, kLinkMessageTypes> kLinkMessageLengths = {
    0, 4, 2, 4, 2, 1, 23, 0, 1, 1, 0, 2, 0, 0, 2, 2, 2, 3, 1, 0, 6, 6, 1, 6, 56,
};
constexpr uint32_t kLongestLinkMessage = 56;
constexpr uint8_t kPingMessage = 22;

constexpr uint32_t kDiscoveryMagic = 0xAA99DD11;
constexpr uint32_t kAllPeers = 255;  // send's peer argument: every peer
constexpr int32_t kPeerSlots = 32;   // the per-peer tables
constexpr int32_t kMaxPeers = 31;    // peers a link takes
constexpr size_t kLocalNameBytes = 100;
constexpr size_t kPeerNameBytes = 256;

// The whole length of a message of type t; 0 for a type that is not valid.
constexpr uint32_t linkMessageLength(uint32_t type) {
    return type < kLinkMessageTypes ? kLinkMessageLengths[type] : 0;
}

// Received messages waiting for the game: empty when readIndex equals
// writeIndex, full when one more would make them equal, so at most 31 wait.
struct ReceiveRing {
    static constexpr uint32_t kSlots = 32;
    static constexpr uint32_t kSlotBytes = 256;

    std::array<std::array<uint8_t, kSlotBytes>, kSlots> slots{};  // one message each, type byte first
    std::array<uint32_t, kSlots> lengths{};                       // bytes stored in each slot
    uint32_t readIndex = 0;                                       // 0..31: the next slot to take
    uint32_t writeIndex = 0;                                      // 0..31: the next slot to fill

    bool empty() const { return readIndex == writeIndex; }
    bool full() const { return ((writeIndex + 1) & (kSlots - 1)) == readIndex; }
};

// One remote handset known to the link.
struct LinkPeer : base::HookAllocated {
    std::array<char, kPeerNameBytes> name{};  // NUL-terminated
    uint32_t hostInfo = 0;                    // from a discovery reply; not read
    uint16_t hostInfoTail = 0;
    // The transport's address: a 16-byte IPv4 socket address or an 8-byte
    // Bluetooth device address; addressSize 0 when there is none.
    std::array<uint8_t, 16> address{};
    uint8_t addressSize = 0;
};

// A message that the end of a receive cut: its first bytes, kept for the
// rest to come with that peer's next receive.
struct PartialMessage {
    std::array<uint8_t, kLongestLinkMessage> bytes{};
    uint32_t length = 0;  // 0: nothing waits; else below the whole length of bytes[0]'s type
};

class NetLink : public base::HookAllocated {
public:
    // No peers, nothing live, no ping under way, an empty ring and an empty name.
    NetLink();
    NetLink(const NetLink&) = delete;
    NetLink& operator=(const NetLink&) = delete;
    // Frees every peer record.
    virtual ~NetLink();

    // The transport's operations; the defaults answer 1 and do nothing.
    virtual int32_t update() { return 1; }
    virtual int32_t startSearch() { return 1; }
    virtual int32_t startHost() { return 1; }
    virtual void stopListening() {}
    virtual int32_t setClientMode() { return 1; }
    // peer: a peer index, or kAllPeers.
    virtual int32_t send(const uint8_t* /*data*/, uint32_t /*length*/, uint32_t /*peer*/) { return 1; }
    virtual const char* getName() { return localName.data(); }
    virtual void setName(const char*) {}
    virtual int32_t connect(int32_t /*peer*/) { return 1; }
    // The peer is no longer live; connected falls with the last live one.
    // Its cut message, if any, is dropped: the rest will never come.
    virtual void disconnect(int32_t peer);
    virtual int32_t isRadioReady() { return 1; }
    virtual void enableRadio() {}
    // Takes the record when fewer than kMaxPeers are known, else frees it.
    virtual void addPeer(std::unique_ptr<LinkPeer> record);
    // Frees the record at index and moves the peers above it down one
    // place, their per-peer words with them. bounded: an index that names
    // no peer changes nothing.
    virtual void removePeer(int32_t index);

    // Cuts one run of bytes received from a peer into messages, first byte
    // first: pings are answered (or timed, on the host), every other message
    // goes into the ring. A message that the run ends inside waits for the
    // peer's next run; the first byte that is not a valid type ends the run.
    // 1, or 0 when the ring overflowed and dropped a message (or the peer
    // index is outside the tables, which drops the run).
    int32_t splitLinkMessages(const uint8_t* data, uint32_t length, int32_t peer);
    // The oldest waiting message (length in *length when asked), valid until
    // the next update; null when none waits.
    const uint8_t* takeMessage(uint32_t* length = nullptr);
    void emptyRing();

    uint32_t magic = kDiscoveryMagic;
    uint32_t hostInfo = 0;  // placed in discovery replies; nothing sets it
    uint16_t hostInfoTail = 0;
    std::array<std::unique_ptr<LinkPeer>, kPeerSlots> peers;  // 0 .. peerCount - 1 used
    std::array<uint8_t, kPeerSlots> live{};                   // per peer: its connection is up (host side)
    std::array<int32_t, kPeerSlots> pingResult{};             // per peer: last round trip in ms; -1 none
    std::array<uint32_t, kPeerSlots> pingSendTick{};          // per peer: when the host pinged; 0xFFFFFFFF none
    uint32_t peerCount = 0;                                   // at most kMaxPeers
    uint32_t liveCount = 0;
    std::array<char, kLocalNameBytes> localName{};  // NUL-terminated
    bool connected = false;                         // at least one connection is up
    bool isHost = false;
    ReceiveRing ring;
    std::array<PartialMessage, kPeerSlots> partial;  // per peer

private:
    // One whole message: a ping is answered or timed, anything else is
    // queued. False when the ring was full.
    bool deliver(const uint8_t* message, uint32_t length, int32_t peer);
    void clearPeerWords(int32_t index);
};

}  // namespace net
