/*
 * Exercises the socket wrapper with real TCP and UDP sockets on loopback. Stream tests build a
 * connected pair, then send from one end and read from the other, checking results for data,
 * silence, closed peers and expired waits. Plain receive and accept calls return at once, so the
 * tests poll for readiness or use the variants with a time limit in milliseconds.
 */
#include "platform/sockets.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::Ipv4Endpoint;
using platform::kLoopback;
using platform::kNoSocket;

// A listening socket on loopback and a connection to it, accepted.
struct StreamPair {
    // Port 0 lets the system choose a free port, so socketName must read it back before the client
    // can connect. The connection completes from the listener's queue, which is why one thread can
    // connect first and accept afterwards.
    StreamPair() {
        listener = platform::openStreamSocket();
        EXPECT_EQ(platform::bindSocket(listener, {kLoopback, 0}), 0);
        EXPECT_EQ(platform::socketName(listener, where), 0);
        EXPECT_EQ(platform::listenSocket(listener), 0);
        client = platform::openStreamSocket();
        EXPECT_EQ(platform::connectSocket(client, where, 2000), 0);
        Ipv4Endpoint from;
        // Accepting does not wait, so this retries up to 200 times at 5 ms, about a second.
        for (int i = 0; i < 200 && server == kNoSocket; ++i) {
            server = platform::acceptSocket(listener, &from);
            if (server == kNoSocket) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        EXPECT_NE(server, kNoSocket);
        EXPECT_EQ(from.address, kLoopback);
    }
    // A test that closes one of these sockets itself sets the field to kNoSocket, so the number is
    // not closed a second time after the system may have reused it.
    ~StreamPair() {
        platform::closeSocket(client);
        platform::closeSocket(server);
        platform::closeSocket(listener);
    }
    // The listener's address with the port the system chose.
    Ipv4Endpoint where;
    int32_t listener = kNoSocket;
    int32_t client = kNoSocket;
    int32_t server = kNoSocket;
};

// Returns false when the poll fails and also after 400 tries of 5 ms, about two seconds. A peer
// that has closed counts as readable too.
bool waitReadable(int32_t socket) {
    for (int i = 0; i < 400; ++i) {
        uint8_t readable = 0;
        if (platform::pollReadable(&socket, 1, &readable) != 0) {
            return false;
        }
        if (readable != 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(SocketsTest, AStreamCarriesBytesBothWaysAndAClosedSideReadsAsZero) {
    StreamPair pair;
    const std::string hello = "hello";
    ASSERT_EQ(platform::sendAll(pair.client, hello.data(), hello.size(), 1000), 0);
    ASSERT_TRUE(waitReadable(pair.server));
    std::array<char, 16> buffer{};
    ASSERT_EQ(platform::receive(pair.server, buffer.data(), buffer.size()), 5);
    EXPECT_EQ(std::string(buffer.data(), 5), hello);
    EXPECT_EQ(platform::receive(pair.server, buffer.data(), buffer.size()), -1) << "nothing waits: no wait";

    ASSERT_EQ(platform::sendAll(pair.server, "ok", 2, 1000), 0);
    EXPECT_EQ(platform::receiveWithin(pair.client, buffer.data(), buffer.size(), 2000), 2);

    platform::closeSocket(pair.client);
    pair.client = kNoSocket;
    ASSERT_TRUE(waitReadable(pair.server));
    // Zero marks the end of the stream, as opposed to -1 when the stream is open but nothing has
    // arrived.
    EXPECT_EQ(platform::receive(pair.server, buffer.data(), buffer.size()), 0);
}

TEST(SocketsTest, APollRefusesASocketThatIsNotOpen) {
    StreamPair pair;
    const std::array<int32_t, 2> sockets = {pair.server, kNoSocket};
    std::array<uint8_t, 2> readable{};
    // One closed socket fails the entire poll; the next line polls just the open one and succeeds.
    EXPECT_EQ(platform::pollReadable(sockets.data(), sockets.size(), readable.data()), -1);
    EXPECT_EQ(platform::pollReadable(sockets.data(), 1, readable.data()), 0);
}

TEST(SocketsTest, ASendLargerThanTheSocketTakesAtOnceGoesWhole) {
    StreamPair pair;
    std::vector<uint8_t> sent(8 << 20);
    for (size_t i = 0; i < sent.size(); ++i) {
        // The i / 251 term shifts the pattern, so byte 256 is 1 where i * 7 alone would repeat 0.
        // Lost or swapped blocks then show up in the comparison.
        sent[i] = static_cast<uint8_t>(i * 7 + i / 251);
    }
    std::vector<uint8_t> got;
    // Without a reader running alongside, 8 MiB would fill the socket buffers and sendAll would
    // run out of time. The main thread looks at got only after join.
    std::thread reader([&] {
        std::vector<uint8_t> buffer(65536);
        while (got.size() < sent.size()) {
            const int32_t n = platform::receiveWithin(pair.server, buffer.data(), buffer.size(), 5000);
            if (n <= 0) {
                return;
            }
            got.insert(got.end(), buffer.begin(), buffer.begin() + n);
        }
    });
    EXPECT_EQ(platform::sendAll(pair.client, sent.data(), sent.size(), 10000), 0);
    reader.join();
    EXPECT_TRUE(got == sent) << got.size() << " of " << sent.size() << " bytes, in order";
}

TEST(SocketsTest, SendsFailWithoutASignal) {
    // To a side that stops reading: the wait runs out.
    {
        StreamPair pair;
        std::vector<uint8_t> block(4 << 20, 1);
        int32_t result = 0;
        for (int i = 0; i < 64 && result == 0; ++i) {
            // Nobody reads, so the buffers fill after some blocks and the 50 ms run out. The loop
            // offers at most 64 * 4 = 256 MiB.
            result = platform::sendAll(pair.client, block.data(), block.size(), 50);
        }
        EXPECT_EQ(result, -1);
    }
    // To a side that has gone: no SIGPIPE ends the test program.
    {
        StreamPair pair;
        platform::closeSocket(pair.server);
        pair.server = kNoSocket;
        int32_t result = 0;
        // The first sends may succeed, since the system learns that the peer is gone only from its
        // reply. The short pauses give that reply time to arrive.
        for (int i = 0; i < 64 && result == 0; ++i) {
            result = platform::sendAll(pair.client, "x", 1, 500);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(result, -1);
    }
}

TEST(SocketsTest, WaitsAreBounded) {
    StreamPair pair;
    std::array<uint8_t, 4> buffer{};
    EXPECT_EQ(platform::receiveWithin(pair.server, buffer.data(), buffer.size(), 30), -1) << "silence";
    // Nobody listens on the port the listener leaves behind.
    const Ipv4Endpoint gone = pair.where;
    platform::closeSocket(pair.listener);
    pair.listener = kNoSocket;
    const int32_t s = platform::openStreamSocket();
    // The port was in use a moment ago and is now closed, so loopback refuses the connection.
    EXPECT_EQ(platform::connectSocket(s, gone, 2000), -1);
    platform::closeSocket(s);
}

TEST(SocketsTest, ABroadcastOnLoopbackReachesTheBoundPortAndTheReplyComesBack) {
    const int32_t host = platform::openDatagramSocket();
    ASSERT_EQ(platform::bindSocket(host, {platform::kAnyAddress.address, 0}), 0);
    Ipv4Endpoint bound;
    ASSERT_EQ(platform::socketName(host, bound), 0);
    const int32_t searcher = platform::openDatagramSocket();
    // The system refuses to send to a broadcast address until the socket has this option.
    ASSERT_EQ(platform::enableBroadcast(searcher), 0);
    std::array<uint8_t, 4> broadcast{};
    ASSERT_TRUE(platform::parseIpv4("127.255.255.255", broadcast));
    ASSERT_EQ(platform::sendDatagram(searcher, "probe", 5, {broadcast, bound.port}), 5);

    ASSERT_TRUE(waitReadable(host));
    std::array<char, 8> buffer{};
    Ipv4Endpoint from;
    // Room for 3 of the 5 bytes of probe; the rest is discarded, not kept for the next call. The
    // sender's endpoint in from is where the reply goes.
    ASSERT_EQ(platform::receiveDatagram(host, buffer.data(), 3, from), 3) << "a longer datagram is cut";
    EXPECT_EQ(from.address, kLoopback);
    ASSERT_EQ(platform::sendDatagram(host, "reply", 5, from), 5);
    ASSERT_TRUE(waitReadable(searcher));
    EXPECT_EQ(platform::receiveDatagram(searcher, buffer.data(), buffer.size(), from), 5);
    // The reply comes from the host's own port, which is how a searcher learns where to connect.
    EXPECT_EQ(from.port, bound.port);
    EXPECT_EQ(platform::receiveDatagram(searcher, buffer.data(), buffer.size(), from), -1) << "none waits";
    platform::closeSocket(host);
    platform::closeSocket(searcher);
}

// Four full decimal parts are required. The short form 1.2.3, which inet_aton accepts, is refused,
// and so are host names and leading spaces.
TEST(SocketsTest, Ipv4AddressesParse) {
    const struct {
        const char* text;
        bool ok;
        std::array<uint8_t, 4> address;
    } cases[] = {
        {"127.255.255.255", true, {127, 255, 255, 255}},
        {"255.255.255.255", true, {255, 255, 255, 255}},
        {"10.0.0.1", true, {10, 0, 0, 1}},
        {"256.0.0.1", false, {}},
        {"1.2.3", false, {}},
        {"localhost", false, {}},
        {"", false, {}},
        {" 1.2.3.4", false, {}},
    };
    for (const auto& c : cases) {
        std::array<uint8_t, 4> address{};
        EXPECT_EQ(platform::parseIpv4(c.text, address), c.ok) << c.text;
        // The address is compared only after a success; a refused text makes no promise about it.
        if (c.ok) {
            EXPECT_EQ(address, c.address) << c.text;
        }
    }
}

}  // namespace
