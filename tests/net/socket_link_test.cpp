/*
 * Drives net::SocketLink over real loopback sockets, with links that take in probes, connections
 * and messages when a test pumps their updates. The fixture installs link settings before each
 * test and keeps a copy, from which raw test sockets take the ports the links use. The usual path
 * is makeHost, makeJoiner and meet: the joiner finds the host by datagram, connects, and the host
 * then stops listening so that both sides are ready to exchange messages. Tests of refusals and
 * odd input replace one side with a raw socket, or call takeReply directly, to choose the exact
 * bytes. Results are read from the links' public fields.
 */
#include "net/socket_link.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link_pump.h"
#include "platform/link_settings.h"
#include "platform/platform.h"

namespace {

using link_test::drain;
using link_test::Message;
using link_test::pumpFor;
using link_test::pumpUntil;
using platform::kNoSocket;

// Opens a probe and its answer alike: the replies expected or built below start with a copy of
// these four bytes.
const Message kProbe = {0x11, 0xDD, 0x99, 0xAA};

// Two games on loopback: ports of their own, probes broadcast to
// 127.255.255.255.
class SocketLinkTest : public ::testing::Test {
protected:
    // Runs before the test body, so links built there find these settings in place.
    void SetUp() override {
        platform::LinkSettings s;
        s.gamePort = link_test::freePort();
        s.discoveryPort = link_test::freePort();
        s.discoveryAddress = "127.255.255.255";
        // The dots matter: a link that was given no name reports the part before the first one,
        // here "machine".
        s.deviceName = "machine.example.org";
        platform::setLinkSettings(s);
        // Kept so that tests can aim raw sockets at the ports, or change one field and install the
        // rest unchanged.
        settings = s;
    }
    // The settings belong to the whole process. A link that is local to a test body is already
    // destroyed when this runs.
    void TearDown() override { platform::resetLinkSettings(); }

    // The checks are EXPECT because ASSERT needs a function returning void; a failure is recorded
    // and the link is still returned.
    std::unique_ptr<net::SocketLink> makeHost(const char* name = "Host") {
        auto host = std::make_unique<net::SocketLink>();
        host->setName(name);
        EXPECT_EQ(host->startHost(), 1);
        EXPECT_EQ(host->state, net::kSocketHosting);
        return host;
    }
    std::unique_ptr<net::SocketLink> makeJoiner(const char* name = "Joiner") {
        auto joiner = std::make_unique<net::SocketLink>();
        joiner->setName(name);
        joiner->setClientMode();
        EXPECT_EQ(joiner->startSearch(), 1);
        EXPECT_EQ(joiner->state, net::kSocketSearching);
        return joiner;
    }
    // Host and joiner found each other, connected and the host stopped listening.
    void meet(net::SocketLink& host, net::SocketLink& joiner) {
        // Both links are pumped because the host has to answer the probe before the joiner can
        // list it.
        ASSERT_TRUE(pumpUntil({&host, &joiner}, [&] { return joiner.peerCount == 1; }));
        ASSERT_EQ(joiner.connect(0), 1);
        // The joiner's side is complete when connect returns 1. The host still has to accept and
        // read the name, so it alone is pumped.
        ASSERT_TRUE(pumpUntil({&host}, [&] { return host.connected; }));
        host.stopListening();
    }
    // A datagram from a socket of the test's own; the answer, if any.
    Message probeHost(net::SocketLink& host, const Message& datagram) {
        const int32_t s = platform::openDatagramSocket();
        EXPECT_EQ(
            platform::sendDatagram(s, datagram.data(), datagram.size(), {platform::kLoopback, settings.discoveryPort}),
            static_cast<int32_t>(datagram.size()));
        std::array<uint8_t, 512> buffer{};
        platform::Ipv4Endpoint from;
        int32_t n = -1;
        // The result is ignored because silence is a valid outcome: n then stays -1 and the caller
        // gets an empty message.
        pumpUntil(
            {&host}, [&] { return (n = platform::receiveDatagram(s, buffer.data(), buffer.size(), from)) >= 0; }, 300);
        platform::closeSocket(s);
        return n >= 0 ? Message(buffer.begin(), buffer.begin() + n) : Message();
    }

    platform::LinkSettings settings;
};

TEST_F(SocketLinkTest, AHostAndAJoinerFindEachOtherAndTalk) {
    auto host = makeHost();
    auto joiner = makeJoiner();
    ASSERT_TRUE(pumpUntil({host.get(), joiner.get()}, [&] { return joiner->peerCount == 1; }));
    EXPECT_STREQ(joiner->peers[0]->name.data(), "Host");
    // This host was given no information to advertise, so the six bytes between magic and name
    // arrive as zeros.
    EXPECT_EQ(joiner->peers[0]->hostInfo, 0u);
    EXPECT_EQ(joiner->peers[0]->hostInfoTail, 0u);

    ASSERT_EQ(joiner->connect(0), 1);
    EXPECT_EQ(joiner->state, net::kSocketConnected);
    EXPECT_TRUE(joiner->connected);
    EXPECT_EQ(joiner->liveCount, 1u);
    EXPECT_EQ(joiner->live[0], 0) << "live is the host's";
    EXPECT_EQ(joiner->discoverySocket, kNoSocket);
    // The probe went to the discovery port, but the stored address must carry the game port, where
    // the host's listener accepts connections.
    platform::Ipv4Endpoint hostAddress;
    ASSERT_TRUE(net::unpackSocketAddress(*joiner->peers[0], hostAddress));
    EXPECT_EQ(hostAddress.port, settings.gamePort) << "the reply's sender, at the game port";

    ASSERT_TRUE(pumpUntil({host.get()}, [&] { return host->connected; }));
    ASSERT_EQ(host->peerCount, 1u);
    EXPECT_STREQ(host->peers[0]->name.data(), "Joiner");
    EXPECT_EQ(host->live[0], 1);
    EXPECT_EQ(host->liveCount, 1u);
    EXPECT_EQ(host->state, net::kSocketHosting) << "answering probes until the lobby stops it";
    // Accepting a joiner sets connected but leaves the state at hosting. This call moves the state
    // on, and probes go unanswered from here.
    host->stopListening();
    EXPECT_EQ(host->state, net::kSocketConnected);
    EXPECT_TRUE(probeHost(*host, kProbe).empty()) << "no answers once it stopped listening";

    // Messages both ways, framed; a ping is answered and timed.
    const Message ready = {4, 1, 5};
    // One send carries two messages. The receiver splits by the first byte: 4 takes one byte after
    // it and 5 stands alone, so 4 1 5 arrives as {4, 1} and {5}.
    ASSERT_EQ(host->send(ready.data(), ready.size(), net::kAllPeers), 1);
    std::vector<Message> got;
    ASSERT_TRUE(pumpUntil({joiner.get()}, [&] {
        // Drained messages are gathered across updates, since the two need not arrive in the same
        // one.
        for (Message& m : drain(*joiner)) {
            got.push_back(m);
        }
        return got.size() == 2;
    }));
    EXPECT_EQ(got, (std::vector<Message>{{4, 1}, {5}}));
    // A message starting with 6 is 23 bytes long in all, so this one comes back as a single piece.
    Message car(23, 9);
    car[0] = 6;
    ASSERT_EQ(joiner->send(car.data(), car.size(), 0), 1);
    ASSERT_TRUE(pumpUntil({host.get()}, [&] { return !host->ring.empty(); }));
    EXPECT_EQ(drain(*host), std::vector<Message>{car});
    const uint8_t ping = net::kPingMessage;
    // The tick is stored before the ping leaves, as the result is timed from it. Both links are
    // pumped: the joiner answers and the host then fills pingResult.
    host->pingSendTick[0] = platform::tickCount();
    ASSERT_EQ(host->send(&ping, 1, 0), 1);
    ASSERT_TRUE(pumpUntil({host.get(), joiner.get()}, [&] { return host->pingResult[0] >= 0; }));
    EXPECT_TRUE(host->ring.empty() && joiner->ring.empty()) << "pings never wait in a ring";

    // The joining side goes: the host sees the link drop.
    joiner.reset();
    // The host learns of the closed connection in its own update, which also clears the live flag
    // and the count.
    ASSERT_TRUE(pumpUntil({host.get()}, [&] { return !host->connected; }));
    EXPECT_EQ(host->liveCount, 0u);
    EXPECT_EQ(host->live[0], 0);
}

TEST_F(SocketLinkTest, AHostThatGoesDropsTheJoinersLink) {
    auto host = makeHost();
    auto joiner = makeJoiner();
    meet(*host, *joiner);
    host.reset();
    // After the drop, connected is false while the state still reads connected, so the state alone
    // does not tell whether a peer is there.
    ASSERT_TRUE(pumpUntil({joiner.get()}, [&] { return !joiner->connected; }));
    EXPECT_EQ(joiner->liveCount, 0u);
    EXPECT_EQ(joiner->state, net::kSocketConnected) << "the socket stays until the link goes";
}

TEST_F(SocketLinkTest, AProbeIsAnsweredWithTheHostInformationAndName) {
    auto host = makeHost("Somebody");
    // The answer is the magic, six information bytes and the name without a terminator: 4 + 6 + 8
    // = 18 bytes for "Somebody".
    Message expected = kProbe;
    expected.insert(expected.end(), 6, 0);
    expected.insert(expected.end(), {'S', 'o', 'm', 'e', 'b', 'o', 'd', 'y'});
    EXPECT_EQ(probeHost(*host, kProbe), expected);
    Message longer = kProbe;
    longer.push_back(77);
    EXPECT_EQ(probeHost(*host, longer), expected) << "the magic first is enough";
    // Three bytes fall short of the magic and the next probe differs in its last byte. Both meet
    // silence, and the host goes on hosting.
    EXPECT_TRUE(probeHost(*host, {0x11, 0xDD, 0x99}).empty());
    EXPECT_TRUE(probeHost(*host, {0x11, 0xDD, 0x99, 0xAB}).empty());
    EXPECT_EQ(host->state, net::kSocketHosting);
}

TEST_F(SocketLinkTest, RepliesBecomePeersOncePerAddress) {
    net::SocketLink joiner;
    // Builds the layout takeReply reads: magic, four bytes of hostInfo, two of hostInfoTail, then
    // the name up to the end of the datagram.
    const auto reply = [](const std::string& name) {
        Message m = kProbe;
        m.insert(m.end(), {1, 2, 3, 4, 5, 6});
        m.insert(m.end(), name.begin(), name.end());
        return m;
    };
    const auto from = [](uint8_t last, uint16_t port) { return platform::Ipv4Endpoint{{10, 0, 0, last}, port}; };
    const Message whole = reply("x");
    const Message many = reply("many");
    // The cases run in order on one joiner, so peersAfter is a running total. The smallest reply
    // has 4 + 6 = 10 bytes, which the empty name meets exactly and the nine-byte case misses by
    // one.
    const struct {
        Message datagram;
        platform::Ipv4Endpoint sender;
        uint32_t peersAfter;
        const char* why;
    } cases[] = {
        {reply("First"), from(1, 7891), 1, "a reply"},
        {reply("Again"), from(1, 7891), 1, "the same address again"},
        {reply(""), from(2, 7891), 2, "an empty name"},
        {reply("Port"), from(2, 7892), 3, "another port is another address"},
        {Message(whole.begin(), whole.begin() + 9), from(3, 7891), 3, "shorter than a reply"},
        {{0x11, 0xDD, 0x99, 0xAB, 0, 0, 0, 0, 0, 0, 'x'}, from(4, 7891), 3, "not the magic"},
        {reply(std::string(300, 'n')), from(5, 7891), 4, "a long name"},
    };
    for (const auto& c : cases) {
        joiner.takeReply(c.datagram.data(), c.datagram.size(), c.sender);
        EXPECT_EQ(joiner.peerCount, c.peersAfter) << c.why;
    }
    EXPECT_STREQ(joiner.peers[0]->name.data(), "First");
    // The information bytes are read lowest first: 1 2 3 4 gives 0x04030201, and 5 6 gives 0x0605.
    EXPECT_EQ(joiner.peers[0]->hostInfo, 0x04030201u);
    EXPECT_EQ(joiner.peers[0]->hostInfoTail, 0x0605);
    EXPECT_STREQ(joiner.peers[1]->name.data(), "");
    // Index 3 is the fourth accepted reply. Of its 300 characters 255 are kept, followed by the
    // terminator.
    EXPECT_EQ(std::strlen(joiner.peers[3]->name.data()), 255u);
    platform::Ipv4Endpoint back;
    ASSERT_TRUE(net::unpackSocketAddress(*joiner.peers[2], back));
    EXPECT_EQ(back, from(2, 7892));
    EXPECT_EQ(joiner.peers[2]->address[0], 2) << "family, lowest byte first";
    // 7892 is 0x1ED4, so the byte at index 2 is 0x1E, the high half.
    EXPECT_EQ(joiner.peers[2]->address[2], 7892 >> 8) << "port in network order";

    // The table keeps 31; the rest are refused (and freed).
    for (uint8_t i = 10; i < 60; ++i) {
        joiner.takeReply(many.data(), many.size(), from(i, 1));
    }
    EXPECT_EQ(joiner.peerCount, static_cast<uint32_t>(net::kMaxPeers));
}

TEST_F(SocketLinkTest, TheNameIsTheHostNameUpToItsFirstDot) {
    net::SocketLink link;
    EXPECT_STREQ(link.getName(), "machine");
    // A name set by hand is cut to 99 characters.
    link.setName(std::string(150, 'a').c_str());
    EXPECT_EQ(std::strlen(link.getName()), 99u);
}

TEST_F(SocketLinkTest, ConnectIsOnlyForAJoinerThatSearched) {
    auto host = makeHost();
    EXPECT_EQ(host->connect(0), 0);
    EXPECT_EQ(host->state, net::kSocketHosting);
    net::SocketLink idle;
    EXPECT_EQ(idle.connect(0), 0);
    auto joiner = makeJoiner();
    // The joiner was never pumped, so its list is empty and even index 0 names no host. A refused
    // connect leaves the search running with its socket open.
    for (const int32_t peer : {0, -1, 5, 255}) {
        EXPECT_EQ(joiner->connect(peer), 0) << "no such host: " << peer;
    }
    EXPECT_EQ(joiner->state, net::kSocketSearching);
    EXPECT_NE(joiner->discoverySocket, kNoSocket);
}

TEST_F(SocketLinkTest, ASecondJoinerIsTurnedAwayAtOnce) {
    auto host = makeHost();
    const int32_t first = link_test::connectRaw(settings.gamePort);
    // The name is sent straight away because the host takes the first bytes it receives as the
    // joiner's name.
    ASSERT_EQ(platform::sendAll(first, "First", 5, 1000), 0);
    ASSERT_TRUE(pumpUntil({host.get()}, [&] { return host->peerCount == 1; }));
    const int32_t second = link_test::connectRaw(settings.gamePort);
    bool closed = false;
    // The host must be pumped here, since its update is what accepts the second connection and
    // closes it. The outcome is judged by closed afterwards.
    pumpUntil({host.get()}, [&] { return link_test::readRaw(second, closed, 5).empty() && closed; });
    EXPECT_TRUE(closed) << "the second connection is closed";
    EXPECT_EQ(host->peerCount, 1u);
    EXPECT_STREQ(host->peers[0]->name.data(), "First");
    const Message start = {5};
    ASSERT_EQ(host->send(start.data(), 1, 0), 1);
    EXPECT_EQ(link_test::readRaw(first, closed), start) << "peer 0 is still the first joiner";
    platform::closeSocket(first);
    platform::closeSocket(second);
}

TEST_F(SocketLinkTest, TheFirstReceiveIsTheJoinersNameWhole) {
    // The name is whatever the first receive returns, with no terminator looked for. Bytes 4 1
    // would be a message later on, but sent along with "Ann" they are part of the name.
    const struct {
        Message sent;
        std::string name;
    } cases[] = {
        {{'A', 'n', 'n', 4, 1}, std::string("Ann\x04\x01")},  // what came with the name is name
        {Message(300, 'z'), std::string(255, 'z')},
        {{}, ""},  // connected and closed: an empty name
    };
    for (const auto& c : cases) {
        // Each case opens a new host on the same two ports, so the one before must have released
        // them when it was destroyed.
        auto host = makeHost();
        const int32_t raw = link_test::connectRaw(settings.gamePort);
        if (c.sent.empty()) {
            platform::closeSocket(raw);
        } else {
            ASSERT_EQ(platform::sendAll(raw, c.sent.data(), c.sent.size(), 1000), 0);
        }
        ASSERT_TRUE(pumpUntil({host.get()}, [&] { return host->peerCount == 1; }));
        EXPECT_EQ(std::string(host->peers[0]->name.data()), c.name);
        host->stopListening();
        // Pumping on after listening has ended gives leftover bytes the chance to show up as
        // messages; none may.
        pumpFor({host.get()}, 20);
        EXPECT_TRUE(host->ring.empty());
        // The empty case closed its socket above. Closing it again could hit a descriptor that has
        // since been reused.
        if (!c.sent.empty()) {
            platform::closeSocket(raw);
        }
    }
}

TEST_F(SocketLinkTest, AJoinerThatSaysNothingIsNotWaitedOnForEver) {
    auto host = makeHost();
    host->waits.nameMs = 50;
    // The socket stays open to the end, because a closed one would count as a joiner with an empty
    // name.
    const int32_t silent = link_test::connectRaw(settings.gamePort);
    int32_t result = 1;
    // The list of links is empty because the condition calls update itself, to catch the one call
    // that returns 0.
    ASSERT_TRUE(pumpUntil({}, [&] { return (result = host->update()) == 0; }));
    EXPECT_EQ(host->state, net::kSocketIdle);
    EXPECT_FALSE(host->connected);
    EXPECT_EQ(host->peerCount, 0u);
    EXPECT_EQ(host->listenSocket, kNoSocket);
    EXPECT_EQ(host->discoverySocket, kNoSocket);
    EXPECT_EQ(host->deviceSockets[0], kNoSocket);
    platform::closeSocket(silent);
}

TEST_F(SocketLinkTest, ADiscoverySocketThatWouldNotOpenFailsTheFirstUpdateCleanly) {
    // Occupies the discovery port, so that the host cannot open its own socket there while its
    // listener still can.
    const int32_t squatter = platform::openDatagramSocket();
    ASSERT_EQ(platform::bindSocket(squatter, {platform::kAnyAddress.address, settings.discoveryPort}, false), 0);
    net::SocketLink host;
    EXPECT_EQ(host.startHost(), 1) << "the listener opened";
    EXPECT_EQ(host.discoverySocket, kNoSocket);
    // The failure kept back by startHost comes out here, once: the listener is closed, the link
    // turns idle, and later updates return 1.
    EXPECT_EQ(host.update(), 0);
    EXPECT_EQ(host.state, net::kSocketIdle);
    EXPECT_EQ(host.listenSocket, kNoSocket);
    EXPECT_EQ(host.update(), 1) << "idle from then on";
    platform::closeSocket(squatter);

    // A probe that cannot go fails the search the same way.
    platform::LinkSettings s = settings;
    // This is no address a probe can be sent to. The probe goes out within startSearch, so that
    // call fails rather than a later update.
    s.discoveryAddress = "nowhere";
    platform::setLinkSettings(s);
    net::SocketLink joiner;
    EXPECT_EQ(joiner.startSearch(), 0);
    EXPECT_EQ(joiner.state, net::kSocketIdle);
    EXPECT_EQ(joiner.discoverySocket, kNoSocket);
}

TEST_F(SocketLinkTest, SendsGoWholeOrFailWithinTheirWait) {
    auto host = makeHost();
    auto joiner = makeJoiner();
    meet(*host, *joiner);
    // Larger than a socket takes at once, while the host drains its socket.
    std::vector<uint8_t> big(8 << 20, 5);
    size_t arrived = 0;
    // Send returns when the whole block has been handed over, so something must empty the other
    // end meanwhile. The thread reads the host's socket directly, and the host is not updated
    // during that time.
    std::thread reader([&] {
        std::vector<uint8_t> buffer(65536);
        while (arrived < big.size()) {
            const int32_t n = platform::receiveWithin(host->deviceSockets[0], buffer.data(), buffer.size(), 5000);
            // A timeout, error or close ends the thread, so the join below cannot hang when bytes
            // go missing.
            if (n <= 0) {
                return;
            }
            arrived += static_cast<size_t>(n);
        }
    });
    EXPECT_EQ(joiner->send(big.data(), static_cast<uint32_t>(big.size()), 0), 1);
    // Joining first means arrived is no longer being written when it is compared.
    reader.join();
    EXPECT_EQ(arrived, big.size());

    // Nobody reads: the wait runs out and the link closes.
    joiner->waits.sendMs = 30;
    int32_t result = 1;
    // The sockets' buffers may take some data before a send stalls, so the loop repeats until the
    // first failure, at most 64 times.
    for (int i = 0; i < 64 && result == 1; ++i) {
        result = joiner->send(big.data(), static_cast<uint32_t>(big.size()), 0);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(joiner->state, net::kSocketIdle);
    EXPECT_FALSE(joiner->connected);
    EXPECT_EQ(joiner->deviceSockets[0], kNoSocket);
    EXPECT_EQ(joiner->send(big.data(), 1, 0), 0) << "a closed link sends nothing";
}

TEST_F(SocketLinkTest, AFullRingEndsTheUpdateButKeepsTheLink) {
    auto host = makeHost();
    auto joiner = makeJoiner();
    meet(*host, *joiner);
    // Forty one-byte messages are more than the joiner's ring can hold.
    const Message starts(40, 5);
    ASSERT_EQ(host->send(starts.data(), starts.size(), 0), 1);
    int32_t result = 1;
    // A return of 0 here means overflow, not a lost connection; connected tells the two apart. The
    // 31 messages already stored can still be drained.
    ASSERT_TRUE(pumpUntil({}, [&] { return (result = joiner->update()) == 0; }));
    EXPECT_TRUE(joiner->connected);
    EXPECT_EQ(drain(*joiner).size(), 31u);
}

TEST_F(SocketLinkTest, DisconnectClosesEveryConnectionAndForgetsThePeers) {
    auto host = makeHost();
    auto joiner = makeJoiner();
    meet(*host, *joiner);
    joiner->disconnect(0);
    EXPECT_FALSE(joiner->connected);
    EXPECT_EQ(joiner->liveCount, 0u);
    EXPECT_EQ(joiner->peerCount, 0u);
    EXPECT_EQ(joiner->deviceSockets[0], kNoSocket);
    // Unlike a failed send, which turns the link idle, disconnect leaves the state alone. The next
    // update copes with having no connection and returns 1.
    EXPECT_EQ(joiner->state, net::kSocketConnected) << "the state stays";
    EXPECT_EQ(joiner->update(), 1);
    ASSERT_TRUE(pumpUntil({host.get()}, [&] { return !host->connected; }));
}

}  // namespace
