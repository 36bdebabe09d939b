/*
 * Feeds byte runs straight into splitLinkMessages, standing in for a transport's receive, and
 * checks what takeMessage then gives back. The split cuts a run by the length each type byte
 * implies, queues whole messages in the link's ring and keeps an unfinished one in the sender's
 * slot until that peer's next run. Later tests cover the state beside that path: ping times, the
 * peer table with its live words, and the connected flag. Many checks read the link's fields
 * directly, so they depend on its slot numbers too.
 */
#include "net/net_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/alloc_hooks.h"
#include "platform/platform.h"

namespace {

using Message = std::vector<uint8_t>;

// A link whose transport only records what it is asked to send.
class RecordingLink : public net::NetLink {
public:
    int32_t send(const uint8_t* data, uint32_t length, uint32_t peer) override {
        sent.push_back({Message(data, data + length), peer});
        return 1;
    }
    std::vector<std::pair<Message, uint32_t>> sent;
};

// Empties the ring oldest first until takeMessage gives null. Each message is copied before the
// next take, so nothing here relies on how long the returned pointer stays good.
std::vector<Message> drain(net::NetLink& link) {
    std::vector<Message> out;
    uint32_t length = 0;
    while (const uint8_t* m = link.takeMessage(&length)) {
        out.emplace_back(m, m + length);
    }
    return out;
}

// A message of type t at its whole length, payload bytes counting up from seed.
Message messageOf(uint8_t type, uint8_t seed = 0) {
    // The type must have a nonzero length, or m[0] would lie outside an empty vector. messageOf(6,
    // 40) gives 23 bytes: 6, then 41 up to 62.
    Message m(net::linkMessageLength(type), 0);
    m[0] = type;
    for (size_t i = 1; i < m.size(); ++i) {
        m[i] = static_cast<uint8_t>(seed + i);
    }
    return m;
}

TEST(NetLinkTest, EachTypeIsFramedAtTheLengthOfItsRow) {
    // type, whole length; 0 for a type that ends the run.
    const uint32_t table[25][2] = {{0, 0},  {1, 4},  {2, 2},  {3, 4},  {4, 2},  {5, 1},  {6, 23}, {7, 0},  {8, 1},
                                   {9, 1},  {10, 0}, {11, 2}, {12, 0}, {13, 0}, {14, 2}, {15, 2}, {16, 2}, {17, 3},
                                   {18, 1}, {19, 0}, {20, 6}, {21, 6}, {22, 1}, {23, 6}, {24, 56}};
    for (const auto& [type, length] : table) {
        RecordingLink link;
        // The message, padded with bytes that would be types, then RaceStart.
        Message run(length == 0 ? 1 : length, 5);
        // For type 6 the run is 6, twenty-two 5s and a closing 5. A length one too short would let
        // a payload 5 out as an extra message, and one too long would swallow the closing one.
        run[0] = static_cast<uint8_t>(type);
        run.push_back(5);
        EXPECT_EQ(link.splitLinkMessages(run.data(), static_cast<uint32_t>(run.size()), 0), 1) << type;
        const std::vector<Message> got = drain(link);
        // The split still answers 1 here, and the valid 5 behind the bad type is lost with it:
        // without a length there is no telling where the next message starts.
        if (length == 0) {
            EXPECT_TRUE(got.empty()) << "type " << type << " ends the run";
        } else if (type == net::kPingMessage) {
            EXPECT_EQ(got, std::vector<Message>{{5}}) << "a ping never waits in the ring";
        } else {
            ASSERT_EQ(got.size(), 2u) << type;
            EXPECT_EQ(got[0].size(), length) << type;
            EXPECT_EQ(got[1], Message{5}) << type;
        }
    }
}

TEST(NetLinkTest, RunsAreCutIntoWholeMessagesUntilATypeIsInvalid) {
    const struct {
        Message run;
        std::vector<Message> queued;
    } cases[] = {
        {{4, 1, 5}, {{4, 1}, {5}}},
        {{0, 4, 1}, {}},
        {{7, 4, 1}, {}},
        {{25, 4, 1}, {}},
        {{5, 19, 5}, {{5}}},
        {{5, 255, 5}, {{5}}},
        {{2, 0, 2, 7, 5}, {{2, 0}, {2, 7}, {5}}},  // a zero payload byte is no type byte
        {{}, {}},
    };
    for (const auto& k : cases) {
        RecordingLink link;
        EXPECT_EQ(link.splitLinkMessages(k.run.data(), static_cast<uint32_t>(k.run.size()), 0), 1);
        EXPECT_EQ(drain(link), k.queued) << k.run.size() << " bytes";
        // Bytes dropped after an invalid type must not be kept as a half message, or they would be
        // glued to the peer's next run.
        EXPECT_EQ(link.partial[0].length, 0u);
    }
}

// Every valid type but the ping, one after another.
Message everyMessage(std::vector<Message>& messages) {
    Message stream;
    for (uint8_t t = 1; t < net::kLinkMessageTypes; ++t) {
        // Types without a length would end the stream early, and a ping is answered instead of
        // queued, so neither could be compared with what drain returns.
        if (net::linkMessageLength(t) != 0 && t != net::kPingMessage) {
            messages.push_back(messageOf(t, t));
            stream.insert(stream.end(), messages.back().begin(), messages.back().end());
        }
    }
    return stream;
}

TEST(NetLinkTest, AMessageCutByTheEndOfAReceiveWaitsForTheRest) {
    std::vector<Message> messages;
    const Message stream = everyMessage(messages);
    // The ring takes 31 messages; with more, a failure below could be a full ring rather than a
    // bad cut.
    ASSERT_LT(messages.size(), 31u);
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        RecordingLink link;
        EXPECT_EQ(link.splitLinkMessages(stream.data(), static_cast<uint32_t>(cut), 3), 1);
        EXPECT_EQ(link.splitLinkMessages(stream.data() + cut, static_cast<uint32_t>(stream.size() - cut), 3), 1);
        EXPECT_EQ(drain(link), messages) << "cut at " << cut;
        EXPECT_EQ(link.partial[3].length, 0u);
    }
    RecordingLink link;
    for (const uint8_t byte : stream) {
        EXPECT_EQ(link.splitLinkMessages(&byte, 1, 3), 1);
    }
    EXPECT_EQ(drain(link), messages) << "one byte a receive";
}

TEST(NetLinkTest, CutMessagesWaitPerPeerAndGoWithADisconnection) {
    const Message state = messageOf(6, 40);
    RecordingLink link;
    // Ten of the 23 bytes; the other 13 come after peer 1's whole message, which is therefore
    // queued first.
    link.splitLinkMessages(state.data(), 10, 0);
    const Message ready = {4, 1};
    link.splitLinkMessages(ready.data(), 2, 1);
    link.splitLinkMessages(state.data() + 10, static_cast<uint32_t>(state.size() - 10), 0);
    EXPECT_EQ(drain(link), (std::vector<Message>{ready, state}));

    // A peer that goes leaves no half message for the next connection.
    link.splitLinkMessages(state.data(), 10, 2);
    // Without the clearing, the 4 and 1 below would be taken as bytes 11 and 12 of the old message
    // and nothing would come out.
    link.disconnect(2);
    link.splitLinkMessages(ready.data(), 2, 2);
    EXPECT_EQ(drain(link), std::vector<Message>{ready});
}

TEST(NetLinkTest, AFullRingDropsTheNewMessageAndTheSplitAnswersZero) {
    RecordingLink link;
    Message run;
    for (int i = 0; i < 33; ++i) {
        run.insert(run.end(), {2, static_cast<uint8_t>(i)});
    }
    EXPECT_EQ(link.splitLinkMessages(run.data(), 62, 0), 1);  // 31 messages: full
    EXPECT_TRUE(link.ring.full());
    EXPECT_EQ(link.splitLinkMessages(run.data() + 62, 2, 0), 0);
    // Taking message 0 frees one place. Message 31 was already refused and is not retried, so 1 to
    // 30 and then 32 remain.
    const uint8_t* first = link.takeMessage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[1], 0);
    EXPECT_EQ(link.splitLinkMessages(run.data() + 64, 2, 0), 1);
    const std::vector<Message> rest = drain(link);
    ASSERT_EQ(rest.size(), 31u);
    EXPECT_EQ(rest.back(), (Message{2, 32})) << "the 32nd was dropped, the 33rd came after room was made";
    EXPECT_EQ(link.takeMessage(), nullptr);
}

TEST(NetLinkTest, APingIsAnsweredByAJoiningHandsetAndTimedByTheHost) {
    const Message run = {22, 5, 22};
    RecordingLink joining;
    EXPECT_EQ(joining.splitLinkMessages(run.data(), 3, 0), 1);
    // Each of the two pings gets its own one-byte answer, addressed to all peers although the run
    // came from peer 0, while the 5 between them is queued.
    ASSERT_EQ(joining.sent.size(), 2u);
    EXPECT_EQ(joining.sent[0].first, Message{22});
    EXPECT_EQ(joining.sent[0].second, net::kAllPeers);
    EXPECT_EQ(drain(joining), std::vector<Message>{{5}});

    // The clock is shared by the whole program, so it is put back at the end; the checks between
    // are EXPECTs, which do not leave the test before that. 5000 - 4990 gives the 10 below.
    platform::useManualClock(5000);
    RecordingLink host;
    host.isHost = true;
    host.pingSendTick[4] = 4990;
    EXPECT_EQ(host.splitLinkMessages(run.data(), 1, 4), 1);
    EXPECT_EQ(host.pingResult[4], 10);
    // An answering host would be answered by the handset in turn, and the two would ping without
    // end.
    EXPECT_TRUE(host.sent.empty());
    EXPECT_TRUE(host.ring.empty());
    platform::useRealClock();
}

TEST(NetLinkTest, APeerRunOutsideThePeerTablesIsDropped) {
    RecordingLink link;
    const Message run = {5};
    EXPECT_EQ(link.splitLinkMessages(run.data(), 1, net::kPeerSlots), 0);
    EXPECT_EQ(link.splitLinkMessages(run.data(), 1, -1), 0);
    EXPECT_TRUE(link.ring.empty());
}

std::unique_ptr<net::LinkPeer> peerNamed(char c) {
    auto peer = std::unique_ptr<net::LinkPeer>(new net::LinkPeer());
    peer->name[0] = c;
    return peer;
}

TEST(NetLinkTest, RemovingAPeerMovesThoseAboveWithTheirWords) {
    RecordingLink link;
    for (const char c : {'a', 'b', 'c'}) {
        link.addPeer(peerNamed(c));
    }
    // a and c are live, b is not, and c alone has a ping time and a half message, so each word can
    // be traced to its owner after the move.
    link.live = {1, 0, 1};
    link.liveCount = 2;
    link.pingResult[2] = 77;
    const Message state = messageOf(6);
    link.splitLinkMessages(state.data(), 5, 2);

    // b and c move down to 0 and 1. The slot left at 2 must go back to its unused values, or a
    // peer added there later would inherit c's.
    link.removePeer(0);
    ASSERT_EQ(link.peerCount, 2u);
    EXPECT_EQ(link.peers[0]->name[0], 'b');
    EXPECT_EQ(link.peers[1]->name[0], 'c');
    EXPECT_EQ(link.peers[2], nullptr);
    EXPECT_EQ(link.live[0], 0);
    EXPECT_EQ(link.live[1], 1);
    EXPECT_EQ(link.live[2], 0);
    EXPECT_EQ(link.pingResult[1], 77);
    EXPECT_EQ(link.pingResult[2], -1);
    // c's half message is finished by c's next run, under c's new index.
    link.splitLinkMessages(state.data() + 5, static_cast<uint32_t>(state.size() - 5), 1);
    EXPECT_EQ(drain(link), std::vector<Message>{state});

    for (const int32_t index : {-1, 2, 31, 40}) {
        link.removePeer(index);
        EXPECT_EQ(link.peerCount, 2u) << index;
    }
}

// Counts the blocks that the allocation hooks hand out and take back.
struct HookCount {
    // Static because the hooks are plain functions with no object to count in; the test sets it to
    // 0 first.
    static inline int32_t live = 0;
    static void* allocate(size_t size) {
        ++live;
        return base::defaultAlloc(size);
    }
    static void release(void* p) {
        if (p != nullptr) {
            --live;
        }
        base::defaultFree(p);
    }
};

TEST(NetLinkTest, ARecordBeyondThirtyOnePeersIsFreed) {
    RecordingLink link;
    // The link is made before the swap and destroyed after the hooks are restored, so what its
    // destructor frees is not counted.
    const base::AllocHooks saved = base::allocHooks();
    base::allocHooks() = {HookCount::allocate, HookCount::release};
    HookCount::live = 0;
    for (int i = 0; i < 33; ++i) {
        link.addPeer(peerNamed(static_cast<char>('A' + i)));
    }
    EXPECT_EQ(link.peerCount, 31u);
    EXPECT_EQ(HookCount::live, 31) << "the two refused records are freed";
    EXPECT_EQ(link.peers[30]->name[0], 'A' + 30);
    link.removePeer(30);
    EXPECT_EQ(HookCount::live, 30);
    base::allocHooks() = saved;
}

TEST(NetLinkTest, DisconnectingTheLastLivePeerClearsConnected) {
    RecordingLink link;
    link.connected = true;
    link.live[0] = link.live[1] = 1;
    link.liveCount = 2;
    link.disconnect(1);
    EXPECT_TRUE(link.connected);
    EXPECT_EQ(link.live[1], 0);
    link.disconnect(0);
    EXPECT_FALSE(link.connected);
    // A link can be marked connected while its count is 0; the disconnection must clear the flag
    // without taking the count below 0.
    link.connected = true;
    link.disconnect(0);  // with liveCount already 0
    EXPECT_FALSE(link.connected);
    EXPECT_EQ(link.liveCount, 0u);
}

TEST(NetLinkTest, ANewLinkHasNoPeersNoPingAndTheDiscoveryMagic) {
    RecordingLink link;
    EXPECT_EQ(link.magic, 0xAA99DD11u);
    EXPECT_EQ(link.peerCount, 0u);
    EXPECT_FALSE(link.connected);
    EXPECT_FALSE(link.isHost);
    EXPECT_STREQ(link.getName(), "");
    for (int i = 0; i < net::kPeerSlots; ++i) {
        EXPECT_EQ(link.pingResult[i], -1);
        EXPECT_EQ(link.pingSendTick[i], 0xFFFFFFFFu);
    }
    net::NetLink plain;
    EXPECT_EQ(plain.update(), 1);
    EXPECT_EQ(plain.send(nullptr, 0, 0), 1);
}

}  // namespace
