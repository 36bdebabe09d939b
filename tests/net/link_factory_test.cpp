/*
 * Checks how a network link is made, replaced and destroyed for both transports, and how a list of
 * player flags is scanned. The fixture resets the headless platform and then gives the links free
 * ports, a loopback broadcast address and a folder of its own, so that real links can listen and
 * search within the test. The create and destroy functions work on the caller's unique_ptr,
 * swapping or clearing what it holds. A WatchedLink put there first reports through a bool when it
 * is destroyed.
 */
#include "net/link_factory.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "link_pump.h"
#include "net/socket_link.h"
#include "net/win_blue.h"
#include "platform/headless.h"
#include "platform/link_settings.h"
#include "platform/platform.h"
#include "support/temp_folder.h"

namespace {

// A link that says when it goes.
class WatchedLink : public net::NetLink {
public:
    explicit WatchedLink(bool& gone) : gone_(gone) {}
    ~WatchedLink() override { gone_ = true; }

private:
    bool& gone_;
};

// This program's own radio and ports, in a folder of the test's.
class LinkFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::headless::reset();
        platform::LinkSettings s;
        s.gamePort = link_test::freePort();
        s.discoveryPort = link_test::freePort();
        s.discoveryAddress = "127.255.255.255";
        s.rendezvousFolder = temp.path() + "rendezvous";
        s.deviceName = "Handset";
        s.searchDelayMs = 5;
        platform::setLinkSettings(s);
    }
    void TearDown() override { platform::headless::reset(); }

    testing_support::TempFolder temp;
};

TEST_F(LinkFactoryTest, EachKindMakesItsTransport) {
    EXPECT_NE(dynamic_cast<net::SocketLink*>(net::newLink(net::kSocketLinkKind).get()), nullptr);
    EXPECT_NE(dynamic_cast<net::CWinBlue*>(net::newLink(net::kWinBlueLinkKind).get()), nullptr);
    // Kind 2 is neither transport, so the factory returns null and callers have to expect that.
    EXPECT_EQ(net::newLink(2), nullptr);
}

TEST_F(LinkFactoryTest, AHostLinkReplacesTheOldOneAndListensAtOnce) {
    for (const uint8_t kind : {net::kSocketLinkKind, net::kWinBlueLinkKind}) {
        // Declared before the link and therefore destroyed after it: the old link's destructor
        // writes to this bool.
        bool oldGone = false;
        std::unique_ptr<net::NetLink> link(new WatchedLink(oldGone));
        uint32_t startTick = 0;
        // Moves the clock on, so that a start tick left at 0 cannot match the clock by chance.
        platform::advanceManualClock(77);
        net::createHostLink(link, kind, startTick);
        // The plus turns the uint8_t into an int, which prints as a number and not as a character.
        EXPECT_TRUE(oldGone) << +kind;
        EXPECT_EQ(startTick, platform::tickCount()) << +kind;
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->isHost);
        EXPECT_STREQ(link->localName.data(), "Handset");
        if (kind == net::kSocketLinkKind) {
            EXPECT_EQ(static_cast<net::SocketLink&>(*link).state, net::kSocketHosting);
        } else {
            EXPECT_EQ(static_cast<net::CWinBlue&>(*link).state, net::kBlueListening);
        }
        // A second host link of the same kind takes the first one's port or channel.
        net::createHostLink(link, kind, startTick);
        EXPECT_TRUE(link->isHost) << +kind;
        if (kind == net::kSocketLinkKind) {
            EXPECT_EQ(static_cast<net::SocketLink&>(*link).state, net::kSocketHosting);
        } else {
            EXPECT_EQ(static_cast<net::CWinBlue&>(*link).state, net::kBlueListening);
            // Channel 1 again: the old link has to give up its channel before the new one asks for
            // it.
            EXPECT_EQ(static_cast<net::CWinBlue&>(*link).publishedRecord()[net::kRecordChannelByte], 1);
        }
    }
    std::unique_ptr<net::NetLink> none;
    uint32_t startTick = 5;
    net::createHostLink(none, 9, startTick);
    EXPECT_EQ(none, nullptr) << "a kind that is neither makes no link";
}

TEST_F(LinkFactoryTest, AJoinLinkSearchesOnlyWhenToldToStart) {
    for (const uint8_t kind : {net::kSocketLinkKind, net::kWinBlueLinkKind}) {
        std::unique_ptr<net::NetLink> link;
        // An arbitrary value that shows whether the call wrote to the tick: it stays when the link
        // is just made and becomes 0 when the search starts.
        uint32_t lastMessageTick = 1234;
        net::createJoinLink(link, kind, false, lastMessageTick);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(lastMessageTick, 1234u) << "only made: the tick stays";
        EXPECT_EQ(link->localName[0], '\0');
        EXPECT_EQ(link->isRadioReady(), 1) << "the settings' radio is discoverable";
        if (kind == net::kSocketLinkKind) {
            EXPECT_EQ(static_cast<net::SocketLink&>(*link).state, net::kSocketIdle);
        } else {
            EXPECT_EQ(static_cast<net::CWinBlue&>(*link).state, net::kBlueIdle);
        }

        // Set by hand, so that the false checked below must come from the second call.
        link->isHost = true;
        net::createJoinLink(link, kind, true, lastMessageTick);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(lastMessageTick, 0u);
        EXPECT_FALSE(link->isHost);
        EXPECT_STREQ(link->localName.data(), "Handset");
        if (kind == net::kSocketLinkKind) {
            EXPECT_EQ(static_cast<net::SocketLink&>(*link).state, net::kSocketSearching);
        } else {
            EXPECT_EQ(static_cast<net::CWinBlue&>(*link).state, net::kBlueSearching);
        }
    }
}

TEST_F(LinkFactoryTest, DestroyingTheLinkEndsTheSession) {
    bool gone = false;
    std::unique_ptr<net::NetLink> link(new WatchedLink(gone));
    bool sessionActive = true;
    net::destroyLink(link, sessionActive);
    EXPECT_TRUE(gone);
    EXPECT_EQ(link, nullptr);
    EXPECT_FALSE(sessionActive);
    // Set again because the first call cleared it. The link is null by now, and the session must
    // end all the same.
    sessionActive = true;
    net::destroyLink(link, sessionActive);
    EXPECT_FALSE(sessionActive) << "with no link too";
}

TEST(AnyPeerFlaggedTest, LooksAtTheJoiningPlayersFlagsOnly) {
    // The first flag set is at index 2, so a count of 2 looks at indexes 0 and 1 and finds
    // nothing, while 3 reaches it. A count of 255 stops at the eight flags there are.
    const std::array<uint8_t, 8> flags = {0, 0, 1, 0, 0, 0, 0, 1};
    const struct {
        uint32_t peerCount;
        bool flagged;
    } cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {8, true}, {255, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(net::anyPeerFlagged(flags.data(), flags.size(), c.peerCount), c.flagged) << c.peerCount;
    }
    const std::array<uint8_t, 8> none{};
    EXPECT_FALSE(net::anyPeerFlagged(none.data(), none.size(), 1000)) << "bounded by the flags there are";
    // With a size of 0 the null pointer must not be read, whatever the peer count says.
    EXPECT_FALSE(net::anyPeerFlagged(nullptr, 0, 3));
}

}  // namespace
