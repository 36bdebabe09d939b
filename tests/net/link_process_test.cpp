// Two games in two processes: this test program starts a second copy of
// itself that hosts over the emulated radio, finds it, talks to it, kills
// it and finds it no more.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link_pump.h"
#include "net/win_blue.h"
#include "support/temp_folder.h"

extern char** environ;

namespace {

using link_test::drain;
using link_test::Message;
using link_test::pumpUntil;

constexpr char kFolderVariable[] = "OSTRAVEL_TEST_HOST_FOLDER";
constexpr char kExitVariable[] = "OSTRAVEL_TEST_RADIO_EXIT";

// A copy of this test program running one test, killed when it goes.
class OtherCopy {
public:
    // With NAME=VALUE variables in its environment besides this one's.
    OtherCopy(const char* test, std::vector<std::string> env) {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::vector<std::string> args = {self, std::string("--gtest_filter=") + test};
        for (char** e = environ; *e != nullptr; ++e) {
            env.emplace_back(*e);
        }
        std::vector<char*> argv;
        std::vector<char*> envp;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        started = posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0;
    }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;
    ~OtherCopy() { kill(); }

    // Ends it at once, as a crash or a flat battery would.
    void kill() {
        if (started) {
            ::kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            started = false;
        }
    }

    // Waits for it to end by itself; its exit status.
    int wait() {
        int status = -1;
        if (started) {
            waitpid(pid, &status, 0);
            started = false;
        }
        return status;
    }

    bool started = false;

private:
    pid_t pid = 0;
};

platform::BluetoothSettings settingsIn(const std::string& folder, const char* name) {
    return {folder, name, platform::kRadioDiscoverable, 5};
}

// The other process's part: host, speak first (as the host does, the
// joining side's name being whatever its first bytes are), answer a
// RaceStart with a PlayerReady, then wait to be killed. Skipped unless the test below started it.
TEST(WinBlueProcessTest, HostForAnotherProcess) {
    const char* folder = std::getenv(kFolderVariable);
    if (folder == nullptr) {
        GTEST_SKIP() << "started by AGameInAnotherProcessIsFoundUntilItsProcessIsGone";
    }
    net::CWinBlue host(platform::openRadio(settingsIn(folder, "Other process")));
    host.setName("Far host");
    ASSERT_EQ(host.startHost(), 1);
    // The radio's entry is listed from the moment the radio opens, before
    // its service is published: say when a connect can find the service.
    std::ofstream(std::string(folder) + ".ready") << "ready\n";
    ASSERT_TRUE(pumpUntil(
        {&host}, [&] { return host.connected; }, 20000));
    host.stopListening();
    const Message hello = {2, 1};
    host.send(hello.data(), hello.size(), net::kAllPeers);
    ASSERT_TRUE(pumpUntil(
        {&host}, [&] { return !host.ring.empty(); }, 20000));
    EXPECT_EQ(drain(host), std::vector<Message>{{5}});
    const Message ready = {4, 1};
    host.send(ready.data(), ready.size(), net::kAllPeers);
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

TEST(WinBlueProcessTest, AGameInAnotherProcessIsFoundUntilItsProcessIsGone) {
    testing_support::TempFolder temp;
    const std::string folder = temp.path() + "rendezvous";
    OtherCopy host("WinBlueProcessTest.HostForAnotherProcess", {std::string(kFolderVariable) + "=" + folder});
    ASSERT_TRUE(host.started);

    for (int wait = 0; wait < 400 && !std::filesystem::exists(folder + ".ready"); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the other copy is still starting
    }
    ASSERT_TRUE(std::filesystem::exists(folder + ".ready"));
    net::CWinBlue joiner(platform::openRadio(settingsIn(folder, "This process")));
    joiner.setName("Near joiner");
    joiner.setClientMode();
    bool found = false;
    for (int attempt = 0; attempt < 200 && !found; ++attempt) {
        joiner.startSearch();
        ASSERT_TRUE(pumpUntil({&joiner}, [&] { return joiner.state == net::kBlueSearchOver; }));
        found = joiner.peerCount == 1;
        if (!found) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the other copy is still starting
        }
    }
    ASSERT_TRUE(found);
    EXPECT_STREQ(joiner.peers[0]->name.data(), "Other process");
    ASSERT_EQ(joiner.connect(0), 1);
    ASSERT_TRUE(pumpUntil(
        {&joiner}, [&] { return !joiner.ring.empty(); }, 20000));
    EXPECT_EQ(drain(joiner), (std::vector<Message>{{2, 1}}));
    const Message start = {5};
    ASSERT_EQ(joiner.send(start.data(), start.size(), 0), 1);
    ASSERT_TRUE(pumpUntil(
        {&joiner}, [&] { return !joiner.ring.empty(); }, 20000));
    EXPECT_EQ(drain(joiner), (std::vector<Message>{{4, 1}}));

    // The other game vanishes without a word: the link drops, and its entry,
    // still in the folder, is no longer listed.
    host.kill();
    ASSERT_TRUE(pumpUntil({&joiner}, [&] { return !joiner.connected; }));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u) << "the killed game's entry is still there";
    net::CWinBlue again(platform::openRadio(settingsIn(folder, "Later")));
    again.setClientMode();
    again.startSearch();
    ASSERT_TRUE(pumpUntil({&again}, [&] { return again.state == net::kBlueSearchOver; }));
    ASSERT_EQ(again.peerCount, 1u) << "only the joiner's radio, not the dead game's";
    EXPECT_STREQ(again.peers[0]->name.data(), "This process");
}

// The other process's part: a game that takes its own radio, as the
// settings name it, and ends normally.
TEST(WinBlueProcessTest, OwnRadioThenExit) {
    if (std::getenv(kExitVariable) == nullptr) {
        GTEST_SKIP() << "started by AGameThatEndsTakesItsEntryWithIt";
    }
    ASSERT_NE(platform::localRadio(), nullptr);
}

TEST(WinBlueProcessTest, AGameThatEndsTakesItsEntryWithIt) {
    testing_support::TempFolder temp;
    const std::string folder = temp.path() + "rendezvous";
    const auto entries = [&] {
        size_t n = 0;
        std::error_code error;
        for (auto it = std::filesystem::directory_iterator(folder, error);
             !error && it != std::filesystem::directory_iterator(); ++it) {
            ++n;
        }
        return n;
    };
    OtherCopy game("WinBlueProcessTest.OwnRadioThenExit",
                   {"OSTRAVEL_BLUETOOTH_FOLDER=" + folder, std::string(kExitVariable) + "=1"});
    ASSERT_TRUE(game.started);
    EXPECT_EQ(game.wait(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << "the radio made its folder";
    EXPECT_EQ(entries(), 0u);
}

}  // namespace
