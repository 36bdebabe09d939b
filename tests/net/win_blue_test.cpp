/*
 * Drives net::CWinBlue over radios that find each other through entries in one shared folder. A
 * host publishes a service entry; a joiner searches step by step until the search is over, then
 * connects to one of the devices listed. The host's update accepts the connection and takes the
 * first receive as the joiner's name, after which stopListening makes the link ready for messages.
 * Raw RFCOMM sockets stand in for a joiner where a test needs exact bytes or silence. The last
 * test leaves links aside and checks how the service class text is parsed.
 */
#include "net/win_blue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "link_pump.h"
#include "platform/internal/bluetooth_sockets.h"
#include "support/temp_folder.h"

namespace {

using link_test::drain;
using link_test::Message;
using link_test::pumpFor;
using link_test::pumpUntil;
using platform::kNoSocket;

// Handsets side by side in one program: each a radio of its own over one
// rendezvous folder, searches that take a few milliseconds a step.
class WinBlueTest : public ::testing::Test {
protected:
    // Radios made by one test share a folder, which is what lets them find each other. delayMs is
    // how long a search step takes, and one test raises it to a minute to keep a step blocked.
    std::shared_ptr<platform::BluetoothRadio> radio(const std::string& name,
                                                    uint32_t mode = platform::kRadioDiscoverable,
                                                    uint32_t delayMs = 5) {
        return platform::openRadio({folder(), name, mode, delayMs});
    }
    // This is just a path, and nothing is created here. One test puts a plain file in its place,
    // and another writes entries there once a link has made the folder.
    std::string folder() const { return temp.path() + "rendezvous"; }

    // The device name belongs to the radio and is what a joiner lists; the other name is set on
    // the link itself.
    std::unique_ptr<net::CWinBlue> makeHost(const std::string& device, const char* name = "Host") {
        auto host = std::make_unique<net::CWinBlue>(radio(device));
        host->setName(name);
        EXPECT_EQ(host->startHost(), 1);
        EXPECT_EQ(host->state, net::kBlueListening);
        return host;
    }
    std::unique_ptr<net::CWinBlue> makeJoiner(const char* name = "Joiner") {
        auto joiner = std::make_unique<net::CWinBlue>(radio("joiner device"));
        joiner->setName(name);
        // The client role is set before the search starts, and connect refuses a link that acts as
        // host.
        joiner->setClientMode();
        EXPECT_EQ(joiner->startSearch(), 1);
        EXPECT_EQ(joiner->state, net::kBlueSearching);
        return joiner;
    }
    // The joiner searched to the end; true when it did in time.
    static bool searchToTheEnd(net::CWinBlue& joiner) {
        // The joiner alone is pumped: hosts are found by the entries they published, without an
        // update of their own.
        return pumpUntil({&joiner}, [&] { return joiner.state == net::kBlueSearchOver; });
    }
    // An RFCOMM connection to the host's service from a radio of the test's own.
    int32_t connectRaw(const net::CWinBlue& host, const std::shared_ptr<platform::BluetoothRadio>& from,
                       const std::shared_ptr<platform::BluetoothRadio>& to) {
        platform::ServiceClass c;
        EXPECT_EQ(net::parseServiceUuid(net::kServiceClassText, c), 0);
        // Connects by address and class with no search beforehand. The connection is made before
        // the host accepts it, so callers can send at once and pump the host later. Some callers
        // pass a temporary radio as the source and go on using the socket after it is gone.
        const int32_t s = platform::openRfcommSocket(*from);
        EXPECT_EQ(platform::connectRfcomm(*from, s, platform::radioAddress(*to), c, 2000), 0);
        (void)host;
        return s;
    }

    // As a member it outlives the links, which are locals of the test bodies, so the folder is
    // still there while they close.
    testing_support::TempFolder temp;
};

TEST_F(WinBlueTest, AHostAndAJoinerFindEachOtherAndTalk) {
    // The radio is held here as well as by the link, because its address is compared with the
    // listed peer below.
    auto hostRadio = radio("Host device");
    net::CWinBlue host(hostRadio);
    host.setName("Host");
    ASSERT_EQ(host.startHost(), 1);
    auto joiner = makeJoiner();
    ASSERT_TRUE(searchToTheEnd(*joiner));
    ASSERT_EQ(joiner->peerCount, 1u);
    EXPECT_STREQ(joiner->peers[0]->name.data(), "Host device") << "the device's name";
    EXPECT_EQ(joiner->peers[0]->addressSize, net::kBluetoothAddressBytes);
    // The peer keeps the radio's address as raw bytes, with its length beside them in addressSize.
    EXPECT_EQ(std::memcmp(joiner->peers[0]->address.data(), platform::radioAddress(*hostRadio).data(), 8), 0);
    EXPECT_EQ(joiner->searchStatus.load(), net::kSearchOver);

    ASSERT_EQ(joiner->connect(0), 1);
    EXPECT_EQ(joiner->state, net::kBlueConnected);
    EXPECT_TRUE(joiner->connected);
    EXPECT_EQ(joiner->liveCount, 1u);
    // The status is 2 after a successful connect and -1 after a failed one, as the failure test
    // below shows.
    EXPECT_EQ(joiner->connectStatus, 2);

    // Connect has already succeeded on the joiner's side. The host's update still has to accept it
    // and read the name before connected turns true.
    ASSERT_TRUE(pumpUntil({&host}, [&] { return host.connected; }));
    ASSERT_EQ(host.peerCount, 1u);
    EXPECT_STREQ(host.peers[0]->name.data(), "Joiner");
    EXPECT_EQ(host.live[0], 1);
    EXPECT_EQ(host.state, net::kBlueIdle) << "idle until the lobby stops listening";
    // Accepting left the state idle with the connection open. This call closes the listening
    // socket and sets the state to connected, which must come before messages are exchanged.
    host.stopListening();
    EXPECT_EQ(host.state, net::kBlueConnected);
    EXPECT_EQ(host.listenSocket, kNoSocket);

    const Message ready = {4, 1, 5};
    // Three bytes hold two messages, split by their first byte: 4 takes one byte after it and 5
    // none.
    ASSERT_EQ(host.send(ready.data(), ready.size(), net::kAllPeers), 1);
    std::vector<Message> got;
    ASSERT_TRUE(pumpUntil({joiner.get()}, [&] {
        for (Message& m : drain(*joiner)) {
            got.push_back(m);
        }
        return got.size() == 2;
    }));
    EXPECT_EQ(got, (std::vector<Message>{{4, 1}, {5}}));
    // A message starting with 17 takes two more bytes, so all three arrive as one.
    const Message pause = {17, 1, 1};
    ASSERT_EQ(joiner->send(pause.data(), pause.size(), 0), 1);
    ASSERT_TRUE(pumpUntil({&host}, [&] { return !host.ring.empty(); }));
    EXPECT_EQ(drain(host), std::vector<Message>{pause});

    // A device that closes its connection: the other side's link drops.
    joiner.reset();
    // The drop shows in the host's next updates, which also clear its live flag and count.
    ASSERT_TRUE(pumpUntil({&host}, [&] { return !host.connected; }));
    EXPECT_EQ(host.liveCount, 0u);
    EXPECT_EQ(host.live[0], 0);
}

TEST_F(WinBlueTest, ASearchThatFindsNothingEndsWithNoPeers) {
    auto joiner = makeJoiner();
    ASSERT_TRUE(searchToTheEnd(*joiner));
    EXPECT_EQ(joiner->peerCount, 0u);
    // Once the search is over, an update has nothing to do and still reports success.
    EXPECT_EQ(joiner->update(), 1) << "no further steps";
}

TEST_F(WinBlueTest, ConnectingToOneOfThreeKeepsOnlyIt) {
    auto a = makeHost("device a");
    auto b = makeHost("device b");
    auto c = makeHost("device c");
    auto joiner = makeJoiner();
    ASSERT_TRUE(searchToTheEnd(*joiner));
    ASSERT_EQ(joiner->peerCount, 3u);
    EXPECT_STREQ(joiner->peers[0]->name.data(), "device a") << "listed in the order of their entries";
    EXPECT_STREQ(joiner->peers[1]->name.data(), "device b");
    // Connecting drops the other entries and moves the chosen one to the front: "device b" goes
    // from index 1 to 0. Indexes taken from the list before the call no longer hold.
    ASSERT_EQ(joiner->connect(1), 1);
    EXPECT_EQ(joiner->peerCount, 1u);
    EXPECT_STREQ(joiner->peers[0]->name.data(), "device b");
    // All three hosts are pumped, so a connection that reached the wrong one would have the chance
    // to show.
    ASSERT_TRUE(pumpUntil({a.get(), b.get(), c.get()}, [&] { return b->connected; }));
    EXPECT_FALSE(a->connected);
    EXPECT_FALSE(c->connected);
}

TEST_F(WinBlueTest, TheRadioIsReadyOnceDiscoverable) {
    const struct {
        uint32_t mode;
        int32_t ready;
    } cases[] = {{platform::kRadioOff, 0}, {platform::kRadioConnectable, 0}, {platform::kRadioDiscoverable, 1}};
    for (const auto& c : cases) {
        // Being connectable is not enough; the radio counts as ready when it can be discovered.
        // enableRadio raises both lower modes to that and leaves a ready radio ready.
        net::CWinBlue link(radio("handset", c.mode));
        EXPECT_EQ(link.isRadioReady(), c.ready) << c.mode;
        link.enableRadio();
        EXPECT_EQ(link.isRadioReady(), 1) << c.mode;
    }
}

TEST_F(WinBlueTest, ThePublishedRecordDiffersFromTheStoredOneInItsChannelAlone) {
    auto host = makeHost("device");
    const auto& published = host->publishedRecord();
    // The host publishes a copy with one byte replaced by the channel it was given. The stored
    // record keeps its 0x1A.
    for (size_t i = 0; i < net::kServiceRecordBytes; ++i) {
        if (i != net::kRecordChannelByte) {
            EXPECT_EQ(published[i], net::kServiceRecord[i]) << i;
        }
    }
    EXPECT_EQ(net::kServiceRecord[net::kRecordChannelByte], 0x1A);
    // No other service has been published in this test's folder, so the first channel is still
    // free.
    EXPECT_EQ(published[net::kRecordChannelByte], 1) << "the first free channel";
    // The record's own bytes: its length, its class and its name.
    EXPECT_EQ(net::kServiceRecord[0], 0x35);
    // The length counts what follows the two leading bytes: 2 + 77 = 79, which is also where
    // "Serial" ends, at 73 + 6.
    EXPECT_EQ(net::kServiceRecord[1], 77);
    // The class stands in the record in the order its text is written: 29F9C0FD becomes 29 F9 C0
    // FD.
    const uint8_t serviceClass[16] = {0x29, 0xF9, 0xC0, 0xFD, 0xBB, 0x6E, 0x47, 0x97,
                                      0x9F, 0xA9, 0x3E, 0xC9, 0xA8, 0x54, 0x29, 0x0C};
    EXPECT_EQ(std::memcmp(net::kServiceRecord.data() + 8, serviceClass, 16), 0);
    EXPECT_EQ(std::memcmp(net::kServiceRecord.data() + 73, "Serial", 6), 0);
}

TEST_F(WinBlueTest, TheHostTakesTheFirstReceiveAsTheNameAndWaitsForItBoundedly) {
    const struct {
        Message sent;
        bool send;
        bool joins;
        std::string name;
    } cases[] = {
        {{'A', 'n', 'n', 5}, true, true, std::string("Ann\x05")},  // what came with it is name, not a message
        {Message(300, 'z'), true, true, std::string(255, 'z')},
        {{}, false, false, ""},  // says nothing: the wait runs out
    };
    for (const auto& c : cases) {
        auto hostRadio = radio("host device");
        net::CWinBlue host(hostRadio);
        // Shortened before hosting starts, so that the silent case runs out in 50 milliseconds.
        host.waits.nameMs = 50;
        ASSERT_EQ(host.startHost(), 1);
        // The socket stays open until the end of the pass, so the silent case tests a peer that
        // says nothing rather than one that has closed.
        const int32_t raw = connectRaw(host, radio("raw"), hostRadio);
        if (c.send) {
            ASSERT_EQ(platform::sendAll(raw, c.sent.data(), c.sent.size(), 1000), 0);
        }
        int32_t result = 1;
        // The condition calls update itself to see its result, and stops at either ending: a
        // failed update or a named peer.
        ASSERT_TRUE(pumpUntil({}, [&] { return (result = host.update()) == 0 || host.peerCount == 1; }));
        if (c.joins) {
            EXPECT_EQ(std::string(host.peers[0]->name.data()), c.name);
            host.stopListening();
            // Leftover bytes of the long name, or the 5 sent with "Ann", must not turn into
            // messages once listening has ended.
            pumpFor({&host}, 20);
            EXPECT_TRUE(host.ring.empty());
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(host.state, net::kBlueIdle);
            EXPECT_FALSE(host.connected);
            // Running out of patience gives up hosting altogether: the listener closes along with
            // the silent connection.
            EXPECT_EQ(host.listenSocket, kNoSocket);
            EXPECT_EQ(host.deviceSockets[0], kNoSocket);
        }
        platform::closeSocket(raw);
    }
}

TEST_F(WinBlueTest, ASecondDeviceIsTurnedAwayAtOnce) {
    auto hostRadio = radio("host device");
    net::CWinBlue host(hostRadio);
    ASSERT_EQ(host.startHost(), 1);
    const int32_t first = connectRaw(host, radio("first"), hostRadio);
    ASSERT_EQ(platform::sendAll(first, "First", 5, 1000), 0);
    ASSERT_TRUE(pumpUntil({&host}, [&] { return host.peerCount == 1; }));
    // Accepting the first device left the host idle. Hosting must be started again for its update
    // to look at the second connection, and the existing peer survives that.
    ASSERT_EQ(host.startHost(), 1) << "listening again on the socket it has";
    const int32_t second = connectRaw(host, radio("second"), hostRadio);
    bool closed = false;
    // The host's update does the refusing, so it is pumped while the raw side is read. The result
    // is judged by closed.
    pumpUntil({&host}, [&] { return link_test::readRaw(second, closed, 5).empty() && closed; });
    EXPECT_TRUE(closed);
    EXPECT_EQ(host.peerCount, 1u);
    host.stopListening();
    const Message start = {5};
    ASSERT_EQ(host.send(start.data(), 1, 0), 1);
    EXPECT_EQ(link_test::readRaw(first, closed), start);
    platform::closeSocket(first);
    platform::closeSocket(second);
}

TEST_F(WinBlueTest, AHostThatCannotPublishClosesItsSocket) {
    // With a plain file where the folder should be, no entry can be written, so publishing fails
    // after the listening socket has been opened.
    testing_support::writeBytes(folder(), {'x'});  // no folder for the entries
    net::CWinBlue host(radio("host device"));
    EXPECT_EQ(host.startHost(), 0);
    EXPECT_EQ(host.listenSocket, kNoSocket);
    EXPECT_EQ(host.startHost(), 0) << "a second try does not claim success";
    EXPECT_NE(host.state, net::kBlueListening);
    net::CWinBlue off(radio("off", platform::kRadioOff));
    EXPECT_EQ(off.startHost(), 0);
}

TEST_F(WinBlueTest, DisconnectLeavesTheLinkIdleAndUnconnected) {
    auto host = makeHost("host device");
    auto joiner = makeJoiner();
    ASSERT_TRUE(searchToTheEnd(*joiner));
    ASSERT_EQ(joiner->connect(0), 1);
    joiner->disconnect(0);
    EXPECT_FALSE(joiner->connected);
    // Here disconnect turns the state idle, whereas the socket link keeps its state.
    EXPECT_EQ(joiner->state, net::kBlueIdle);
    EXPECT_EQ(joiner->liveCount, 0u);
    EXPECT_EQ(joiner->peerCount, 0u);
    EXPECT_EQ(joiner->deviceSockets[0], kNoSocket);
    EXPECT_EQ(joiner->update(), 1);
    // The joiner has already left, but its connection and name were waiting, so the host still
    // accepts it as a peer. The drop shows afterwards, once listening has ended and updates read
    // the connection.
    ASSERT_TRUE(pumpUntil({host.get()}, [&] { return host->peerCount == 1; }));
    host->stopListening();
    ASSERT_TRUE(pumpUntil({host.get()}, [&] { return !host->connected; }));
}

TEST_F(WinBlueTest, AFailedConnectStopsTheSearchAndClosesTheLink) {
    auto host = makeHost("host device");
    auto joiner = makeJoiner();
    ASSERT_TRUE(searchToTheEnd(*joiner));
    ASSERT_EQ(joiner->peerCount, 1u);
    // The joiner's list still holds the device, so connect gets past the index check and fails at
    // the connection itself.
    host.reset();  // gone before the joiner chose it
    EXPECT_EQ(joiner->connect(0), 0);
    EXPECT_TRUE(joiner->searchCancelled);
    EXPECT_EQ(joiner->connectStatus, -1);
    EXPECT_EQ(joiner->state, net::kBlueIdle);
    EXPECT_FALSE(joiner->connected);
    EXPECT_EQ(joiner->deviceSockets[0], kNoSocket);
    // These are indexes outside the list. They are refused with 0, as a failed connection is.
    for (const int32_t peer : {-1, 1, 31}) {
        EXPECT_EQ(joiner->connect(peer), 0) << peer;
    }
    net::CWinBlue hostSide(radio("h"));
    hostSide.startHost();
    EXPECT_EQ(hostSide.connect(0), 0) << "the host connects to no one";
}

TEST_F(WinBlueTest, DevicesFoundWithoutANameOrAnAddressAreNotListed) {
    uint64_t start = 0;
    std::ifstream stat("/proc/self/stat");
    uint32_t pid = 0;
    // The first field of this file is the process's own number. With the start time it ties the
    // entries below to a running process, this one.
    stat >> pid;
    ASSERT_TRUE(platform::bluetooth::processStartTime(pid, start));
    auto joiner = makeJoiner();  // makes the folder
    // The three entries lack an address, lack a name, and are complete, in that order. They are
    // written before the first update, because that is what starts a search step, and each file is
    // closed at the end of its statement.
    std::ofstream(folder() + "/a.entry") << "ostravel rendezvous 1\nprocess " << pid << " " << start
                                         << "\nname No address\nradio 2\n";
    std::ofstream(folder() + "/b.entry") << "ostravel rendezvous 1\nprocess " << pid << " " << start
                                         << "\naddress 0B0000000001\nradio 2\n";
    std::ofstream(folder() + "/c.entry") << "ostravel rendezvous 1\nprocess " << pid << " " << start
                                         << "\naddress 0B0000000002\nname Whole\nradio 2\n";
    ASSERT_TRUE(searchToTheEnd(*joiner));
    ASSERT_EQ(joiner->peerCount, 1u);
    EXPECT_STREQ(joiner->peers[0]->name.data(), "Whole");
}

TEST_F(WinBlueTest, ALinkDeletedWhileAStepBlocksIsLeftAtOnce) {
    auto joiner = std::make_unique<net::CWinBlue>(radio("joiner", platform::kRadioDiscoverable, 60000));
    joiner->setClientMode();
    joiner->startSearch();
    // Update starts the step and returns at once while the step goes on beside it, which is why
    // searchStatus is read through load.
    ASSERT_EQ(joiner->update(), 1);
    EXPECT_EQ(joiner->searchStatus.load(), net::kSearchRunning);
    const auto start = std::chrono::steady_clock::now();
    joiner.reset();
    // The step lasts 60 seconds, so a destructor that waited for it would miss this limit of 30 by
    // far.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "not the minute's step";

    // And a search begun again while a step runs has one step at a time.
    auto again = std::make_unique<net::CWinBlue>(radio("again", platform::kRadioDiscoverable, 60000));
    again->startSearch();
    again->update();
    // Starting again sets the status back to idle even though the first step is still blocked. The
    // next update then begins a step for the new search.
    again->startSearch();
    EXPECT_EQ(again->searchStatus.load(), net::kSearchIdle);
    again->update();
    EXPECT_EQ(again->searchStatus.load(), net::kSearchRunning);
}

TEST_F(WinBlueTest, ASearchOnARadioThatIsOffEndsAtItsFirstStep) {
    net::CWinBlue joiner(radio("off", platform::kRadioOff));
    joiner.startSearch();
    // A radio that is off is no error to the search: it ends in the ordinary way with an empty
    // list.
    ASSERT_TRUE(searchToTheEnd(joiner));
    EXPECT_EQ(joiner.peerCount, 0u);
}

TEST_F(WinBlueTest, AFullRingEndsTheUpdateAndASendNobodyTakesFailsWithinItsWait) {
    auto host = makeHost("host device");
    auto joiner = makeJoiner();
    ASSERT_TRUE(searchToTheEnd(*joiner));
    ASSERT_EQ(joiner->connect(0), 1);
    ASSERT_TRUE(pumpUntil({host.get()}, [&] { return host->connected; }));
    host->stopListening();

    const Message starts(40, 5);
    ASSERT_EQ(host->send(starts.data(), starts.size(), 0), 1);
    int32_t result = 1;
    // Forty messages do not fit the ring, so update returns 0 with 31 stored. The link stays up,
    // so a 0 from update does not by itself mean a lost connection.
    ASSERT_TRUE(pumpUntil({}, [&] { return (result = joiner->update()) == 0; }));
    EXPECT_TRUE(joiner->connected) << "an overflow keeps the link";
    EXPECT_EQ(drain(*joiner).size(), 31u);

    // The host stops reading: the joiner's sends fill its socket, then one
    // runs out of time and the link closes.
    joiner->waits.sendMs = 30;
    const std::vector<uint8_t> block(4 << 20, 5);
    result = 1;
    // The host is not pumped from here on. Early sends may still fit into the sockets' buffers, so
    // the loop goes on until one fails, at most 64 times.
    for (int i = 0; i < 64 && result == 1; ++i) {
        result = joiner->send(block.data(), static_cast<uint32_t>(block.size()), net::kAllPeers);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(joiner->state, net::kBlueIdle);
    EXPECT_FALSE(joiner->connected);
    EXPECT_EQ(joiner->deviceSockets[0], kNoSocket);
}

TEST(ServiceUuidTest, TheClassTextReadsIntoItsFieldsAndNothingBeyond) {
    // The known values on both sides of the class change if the parser writes outside it.
    struct Guarded {
        uint32_t before = 0xA5A5A5A5u;
        platform::ServiceClass guid;
        uint32_t after = 0x5A5A5A5Au;
    };
    // The length of the last field decides the near misses: ending in 290 it still has one digit
    // to read and succeeds, ending in 29 it has none and fails.
    const struct {
        const char* text;
        int32_t result;
    } cases[] = {
        {net::kServiceClassText, 0},
        {"ffffffff-ffff-ffff-ffff-ffffffffffff", 0},
        {"29F9C0FD-BB6E-4797-9FA9-3EC9A854290", 0},  // kept: a one-digit last field still reads
        {"29F9C0FD-BB6E-4797-9FA9-3EC9A85429", -1},
        {"29F9C0FD-BB6E-4797", -1},
        {"not a class", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        // Each text gets fresh guards, and they are checked after failures too, since a partial
        // read may already have written fields.
        Guarded g;
        EXPECT_EQ(net::parseServiceUuid(c.text, g.guid), c.result) << c.text;
        EXPECT_EQ(g.before, 0xA5A5A5A5u) << c.text;
        EXPECT_EQ(g.after, 0x5A5A5A5Au) << c.text;
    }
    Guarded g;
    ASSERT_EQ(net::parseServiceUuid(net::kServiceClassText, g.guid), 0);
    // The platform has a parser of its own. Both must give the same class, or a joiner and a host
    // could look for different services.
    platform::ServiceClass expected;
    ASSERT_TRUE(platform::parseServiceClass(net::kServiceClassText, expected));
    EXPECT_EQ(g.guid, expected);
    // A null text is refused like an unreadable one.
    EXPECT_EQ(net::parseServiceUuid(nullptr, g.guid), -1);
}

}  // namespace
