/*
 * Checks entry text, radios, searches and connections of a Bluetooth layer whose radios meet
 * through entry files in a rendezvous folder. The text tests need no folder; the fixture tests
 * open several radios on one temporary folder, so a single process plays both sides. A radio
 * publishes its pid, process start time, address, name, mode and services. A search reads the
 * others' entries, and a connection goes from a device address and service class to the port in
 * the host's entry. Because entries are tied to a live process, the tests that write entries by
 * hand fill in their own pid and start time.
 */
#include "platform/bluetooth.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal/bluetooth_sockets.h"
#include "platform/sockets.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::BluetoothSettings;
using platform::RendezvousEntry;

// Kept in upper case because the output of formatServiceClass is compared with it exactly.
constexpr char kClassText[] = "29F9C0FD-BB6E-4797-9FA9-3EC9A854290C";

// Uses EXPECT_TRUE because the ASSERT macros return without a value and so cannot stand in a
// function that returns one.
platform::ServiceClass gameClass() {
    platform::ServiceClass c;
    EXPECT_TRUE(platform::parseServiceClass(kClassText, c));
    return c;
}

// Passes the length explicitly, so the parser sees exactly the bytes of the string and an empty
// string arrives as size 0.
bool parse(const std::string& text, RendezvousEntry& entry) {
    return platform::parseRendezvousEntry(reinterpret_cast<const uint8_t*>(text.data()), text.size(), entry);
}

uint32_t ownPid() {
    // The first field of this Linux file is the pid of the process that reads it.
    std::ifstream stat("/proc/self/stat");
    uint32_t pid = 0;
    stat >> pid;
    return pid;
}

// A pid that no process can have: the system hands out pids below pid_max.
uint32_t unusedPid() {
    std::ifstream max("/proc/sys/kernel/pid_max");
    uint32_t pid = 0;
    max >> pid;
    return pid;
}

// The iterator throws if the folder is missing, so a radio must have created it first. The order
// of the names is unspecified.
std::vector<std::string> entryFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    return names;
}

// The devices one search lists, step by step, until it has no more.
std::vector<platform::FoundDevice> searchAll(const std::shared_ptr<platform::BluetoothRadio>& radio) {
    std::shared_ptr<platform::DeviceSearch> search;
    // If the search cannot begin, this records a failure and the null check in the loop keeps
    // nextDevice from dereferencing nothing.
    EXPECT_EQ(platform::beginDeviceSearch(radio, search), 0);
    std::vector<platform::FoundDevice> found;
    // The bound keeps a search that never reports its end from hanging the test. It also caps the
    // result at 16 devices, so tests must stay below that.
    for (int step = 0; step < 16 && search != nullptr; ++step) {
        platform::FoundDevice device;
        const int32_t result = platform::nextDevice(*search, device);
        if (result != 0) {
            EXPECT_EQ(result, platform::kSearchNoMore);
            break;
        }
        found.push_back(device);
    }
    return found;
}

// Gives each test its own rendezvous folder, so radios of one test never show up in the searches
// of another.
class BluetoothTest : public ::testing::Test {
protected:
    std::shared_ptr<platform::BluetoothRadio> radio(const std::string& name,
                                                    uint32_t mode = platform::kRadioDiscoverable) {
        // The last setting is the delay of a search step in milliseconds; 1 keeps the searches
        // short.
        return platform::openRadio(BluetoothSettings{folder(), name, mode, 1});
    }
    // The fixture does not create this path. One test makes the folder beforehand with wide
    // permissions, another puts a plain file in its place, and the rest leave it to openRadio.
    std::string folder() const { return temp.path() + "rendezvous"; }

    // Outlives the radios a test holds in local variables, because the fixture is destroyed after
    // the test body has returned.
    testing_support::TempFolder temp;
};

// Lines stand in the order the formatter writes them, with upper case hex digits, since the round
// trip is compared byte for byte.
const char kValidEntry[] =
    "ostravel rendezvous 1\n"
    "process 1234 987654321\n"
    "address 0A000004D201\n"
    "name Handset one\n"
    "radio 2\n"
    "service 29F9C0FD-BB6E-4797-9FA9-3EC9A854290C 1 40000\n"
    "service 00000000-0000-0000-0000-00000000ABCD 30 65535\n";

TEST(RendezvousEntryTest, AValidEntryReadsWholeAndWritesBackTheSame) {
    RendezvousEntry e;
    ASSERT_TRUE(parse(kValidEntry, e));
    EXPECT_EQ(e.pid, 1234u);
    EXPECT_EQ(e.startTime, 987654321u);
    ASSERT_TRUE(e.hasAddress);
    // The text has the highest byte first and the array the lowest: the final pair 01 becomes byte
    // 0 and the leading 0A byte 5. The last two of the eight bytes stay zero.
    EXPECT_EQ(e.address, (platform::BluetoothAddress{0x01, 0xD2, 0x04, 0x00, 0x00, 0x0A, 0, 0}));
    ASSERT_TRUE(e.hasName);
    EXPECT_EQ(e.name, "Handset one");
    EXPECT_EQ(e.radioMode, platform::kRadioDiscoverable);
    ASSERT_EQ(e.services.size(), 2u);
    EXPECT_EQ(e.services[0].serviceClass, gameClass());
    EXPECT_EQ(e.services[0].channel, 1);
    EXPECT_EQ(e.services[0].port, 40000);
    EXPECT_EQ(e.services[1].channel, 30);
    EXPECT_EQ(platform::formatRendezvousEntry(e), kValidEntry);

    // Name and address may be left out; so may services.
    ASSERT_TRUE(parse("ostravel rendezvous 1\nprocess 5 0\nradio 0\n", e));
    // The same object is parsed into again, so these checks also prove that a successful parse
    // drops the address, name and services of the entry before.
    EXPECT_FALSE(e.hasAddress);
    EXPECT_FALSE(e.hasName);
    EXPECT_TRUE(e.services.empty());
    ASSERT_TRUE(parse("ostravel rendezvous 1\nprocess 5 0\nname \nradio 1\n", e));
    // A name line with nothing after its space counts as a name that is empty, which differs from
    // having no name line.
    EXPECT_TRUE(e.hasName);
    EXPECT_EQ(e.name, "");
}

// Each row starts from acceptable text and breaks it, so a parser that grows more lenient fails
// with the row's reason. Limits are tried one step outside: pid 2147483648 is 2^31, start time
// 18446744073709551616 is 2^64, and channels 0 and 31 lie on either side of 1 to 30.
TEST(RendezvousEntryTest, AnythingElseIsRefused) {
    const std::string head = "ostravel rendezvous 1\nprocess 1234 5\n";
    const std::string name248(248, 'n');
    std::string manyServices = head + "radio 2\n";
    for (int c = 1; c <= 31; ++c) {
        // Channels have to stay within 1 to 30, so 31 services cannot all differ: c = 1 gives
        // channel 2, c = 30 gives 1, and c = 31 gives 2 again.
        manyServices += "service 29F9C0FD-BB6E-4797-9FA9-3EC9A854290C " + std::to_string(c % 30 + 1) + " 1\n";
    }
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {"ostravel rendezvous 2\nprocess 1 1\nradio 2\n", "another version"},
        {"ostravel rendezvous 1\nradio 2\n", "no process"},
        {head, "no radio"},
        {head + "radio 2", "no newline at the end"},
        {head + "radio 2\r\n", "a carriage return"},
        {head + "radio 3\n", "radio mode 3"},
        {head + "radio 2\nradio 2\n", "a key twice"},
        {head + "radio 2\nname a\nname b\n", "a name twice"},
        {head + "radio 2\ncolour blue\n", "an unknown key"},
        {head + "radio 2\n\n", "an empty line"},
        {head + "radio  2\n", "two spaces"},
        {head + "radio -2\n", "a sign"},
        {head + "radio +2\n", "a plus"},
        {"ostravel rendezvous 1\nprocess 0 5\nradio 2\n", "pid 0"},
        {"ostravel rendezvous 1\nprocess 2147483648 5\nradio 2\n", "pid past 31 bits"},
        {"ostravel rendezvous 1\nprocess 1 18446744073709551616\nradio 2\n", "start time past 64 bits"},
        {"ostravel rendezvous 1\nprocess 1\nradio 2\n", "no start time"},
        {head + "radio 2\naddress 0A000004D2\n", "a short address"},
        {head + "radio 2\naddress 0A000004D2011\n", "a long address"},
        {head + "radio 2\naddress 0A000004D2G1\n", "not hex"},
        {head + "radio 2\nname tab\there\n", "a control byte in the name"},
        {head + "radio 2\nname " + name248 + "x\n", "a name of 249 bytes"},
        {head + "radio 2\nservice 29F9C0FD-BB6E-4797-9FA9-3EC9A854290C 0 1\n", "channel 0"},
        {head + "radio 2\nservice 29F9C0FD-BB6E-4797-9FA9-3EC9A854290C 31 1\n", "channel 31"},
        {head + "radio 2\nservice 29F9C0FD-BB6E-4797-9FA9-3EC9A854290C 1 0\n", "port 0"},
        {head + "radio 2\nservice 29F9C0FD-BB6E-4797-9FA9-3EC9A854290C 1 65536\n", "port 65536"},
        {head + "radio 2\nservice 29F9C0FD-BB6E-4797-9FA9-3EC9A854290 1 1\n", "a short class"},
        {head + "radio 2\nservice 29F9C0FD+BB6E-4797-9FA9-3EC9A854290C 1 1\n", "a class without its dashes"},
        {head + "radio 2\nservice 29F9C0FD-BB6E-4797-9FA9-3EC9A854290C 1\n", "no port"},
        {head + "radio 2\nservice 29F9C0FD-BB6E-4797-9FA9-3EC9A854290C 1 1\n"
                "service 00000000-0000-0000-0000-000000000000 1 2\n",
         "one channel twice"},
        {manyServices, "31 services"},
        {head + "radio 2\nname " + std::string(4000, 'x') + "\n", "larger than an entry"},
    };
    for (const auto& c : cases) {
        // A fresh entry per row keeps one row's leftovers out of the next.
        RendezvousEntry e;
        EXPECT_FALSE(parse(c.text, e)) << c.why;
    }
    RendezvousEntry e;
    // The accepting side of the length limit; the table holds the same name with one byte more.
    EXPECT_TRUE(parse(head + "radio 2\nname " + name248 + "\n", e)) << "248 bytes is the longest name";
}

TEST(RendezvousEntryTest, ANameIsWrittenPrintableAndCut) {
    RendezvousEntry e;
    // The parser refuses pid 0, so the entry needs another pid to read back.
    e.pid = 7;
    e.hasName = true;
    // The name has 4 + 300 = 304 bytes. The newline and the DEL byte each turn into a question
    // mark, and the cut at 248 bytes leaves 248 - 4 = 244 of the z's.
    e.name = std::string("a\nb\x7F") + std::string(300, 'z');
    RendezvousEntry back;
    ASSERT_TRUE(parse(platform::formatRendezvousEntry(e), back));
    EXPECT_EQ(back.name, "a?b?" + std::string(244, 'z'));
}

TEST_F(BluetoothTest, ARadioKeepsItsEntryInAPrivateFolderUntilItGoes) {
    fs::create_directories(folder());
    fs::permissions(folder(), fs::perms::all);  // opened up by someone
    auto one = radio("one");
    // openRadio has to tighten a folder that already exists, not just one it creates. The mask
    // leaves out the set-id and sticky bits, which are not under test.
    EXPECT_EQ(fs::status(folder()).permissions() & fs::perms::all, fs::perms::owner_all);
    const std::vector<std::string> files = entryFiles(folder());
    // Has to be an ASSERT, because files[0] is read right after it.
    ASSERT_EQ(files.size(), 1u) << "one entry, no file left from writing it";
    std::ifstream in(folder() + "/" + files[0], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RendezvousEntry e;
    ASSERT_TRUE(parse(text, e));
    EXPECT_EQ(e.pid, ownPid());
    EXPECT_EQ(e.name, "one");
    EXPECT_EQ(e.address, platform::radioAddress(*one));
    EXPECT_EQ(e.radioMode, platform::kRadioDiscoverable);

    uint32_t mode = 0;
    ASSERT_EQ(platform::setRadioMode(*one, platform::kRadioConnectable), 0);
    ASSERT_EQ(platform::queryRadioMode(*one, mode), 0);
    EXPECT_EQ(mode, platform::kRadioConnectable);
    // Modes run from 0 to 2, matching the entry parser, which refuses a radio line of 3.
    EXPECT_EQ(platform::setRadioMode(*one, 3), -1);

    // Drops the test's only reference, which ends the radio and takes its entry file away. The
    // folder itself must remain, or listing it would throw.
    one.reset();
    EXPECT_TRUE(entryFiles(folder()).empty());
}

TEST_F(BluetoothTest, ASearchListsTheOtherDiscoverableRadiosOnePerStep) {
    // The radios are kept in variables because an entry disappears with its radio; a temporary
    // would be gone before the search.
    auto self = radio("self");
    auto first = radio("first");
    auto second = radio("second");
    auto hidden = radio("hidden", platform::kRadioConnectable);
    auto off = radio("off", platform::kRadioOff);
    // Two of the five radios qualify: the searcher does not list itself, and the connectable and
    // the switched-off radio are not discoverable.
    std::vector<platform::FoundDevice> found = searchAll(self);
    std::set<std::string> names;
    for (const platform::FoundDevice& d : found) {
        EXPECT_TRUE(d.hasName);
        EXPECT_TRUE(d.hasAddress);
        // A device with any name but first is compared with second; a wrong name is then caught by
        // the set of names below.
        EXPECT_EQ(d.address, platform::radioAddress(*(d.name == "first" ? first : second)));
        names.insert(d.name);
    }
    // Counts the list rather than the set, since the set would hide a device reported twice.
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(names, (std::set<std::string>{"first", "second"}));

    // A radio made discoverable is found by the next search.
    ASSERT_EQ(platform::setRadioMode(*hidden, platform::kRadioDiscoverable), 0);
    // Now first, second and hidden; after first is reset, second and hidden remain.
    EXPECT_EQ(searchAll(self).size(), 3u);
    // One that goes is not.
    first.reset();
    EXPECT_EQ(searchAll(self).size(), 2u);
}

TEST_F(BluetoothTest, EntriesOfProcessesThatAreGoneAreIgnored) {
    // Opening this radio also creates the folder that the files below are written into.
    auto self = radio("self");
    uint64_t ownStart = 0;
    ASSERT_TRUE(platform::bluetooth::processStartTime(ownPid(), ownStart));
    // The failed lookup is handed the same variable, and the entries below rely on ownStart still
    // holding this process's start time.
    EXPECT_FALSE(platform::bluetooth::processStartTime(unusedPid(), ownStart));
    // Uses the file name as the device name, so the search result tells which file was accepted.
    // The stream closes when the lambda returns, which puts the text on disk before the search
    // reads it.
    const auto write = [&](const std::string& file, uint32_t pid, uint64_t start, const std::string& address) {
        std::ofstream out(folder() + "/" + file);
        out << "ostravel rendezvous 1\nprocess " << pid << " " << start << "\naddress " << address << "\nname " << file
            << "\nradio 2\n";
    };
    write("gone.entry", unusedPid(), ownStart, "0B0000000001");
    // A pid alone does not identify a process, because the system reuses pids. A start time off by
    // one is enough to reject the entry.
    write("reused.entry", ownPid(), ownStart + 1, "0B0000000002");  // its pid now names another process
    write("live.entry", ownPid(), ownStart, "0B0000000003");
    write("broken.entry.x", ownPid(), ownStart, "0B0000000004");  // not an entry's file name
    std::vector<platform::FoundDevice> found = searchAll(self);
    // live.entry carries the same pid and start time as the searching radio and is still listed,
    // so a search leaves out its own radio, not its whole process.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "live.entry");
}

TEST_F(BluetoothTest, ADeviceWithoutNameOrAddressIsReportedWithout) {
    auto self = radio("self");
    uint64_t ownStart = 0;
    ASSERT_TRUE(platform::bluetooth::processStartTime(ownPid(), ownStart));
    // The unnamed stream is destroyed at the end of this statement, so the file is complete before
    // the search starts.
    std::ofstream(folder() + "/bare.entry")
        << "ostravel rendezvous 1\nprocess " << ownPid() << " " << ownStart << "\nradio 2\n";
    std::vector<platform::FoundDevice> found = searchAll(self);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].hasName);
    EXPECT_FALSE(found[0].hasAddress);
}

TEST_F(BluetoothTest, CancellingEndsAStepAtOnce) {
    // A delay of 60000 ms makes an uncancelled step last a minute, far beyond the 30 seconds
    // allowed below.
    auto self = platform::openRadio(BluetoothSettings{folder(), "self", platform::kRadioDiscoverable, 60000});
    std::shared_ptr<platform::DeviceSearch> search;
    ASSERT_EQ(platform::beginDeviceSearch(self, search), 0);
    // Written by the thread and read after join, so it needs no lock.
    int32_t result = 0;
    const auto start = std::chrono::steady_clock::now();
    std::thread step([&] {
        platform::FoundDevice device;
        result = platform::nextDevice(*search, device);
    });
    // Gives the thread time to enter its wait, so that the cancel interrupts a step already under
    // way.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    platform::cancelDeviceSearch(*search);
    step.join();
    EXPECT_EQ(result, platform::kSearchNoMore);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "not the minute's delay";
    platform::FoundDevice device;
    // The cancel stays in force: a step begun afterwards returns at once instead of waiting out
    // the delay.
    EXPECT_EQ(platform::nextDevice(*search, device), platform::kSearchNoMore) << "and every step after";
}

TEST_F(BluetoothTest, AConnectionReachesThePortBehindTheChannelOfTheService) {
    auto host = radio("host");
    auto joiner = radio("joiner");
    const int32_t listener = platform::openRfcommSocket(*host);
    uint8_t channel = 0;
    // Binding picks the channel, 1 on a fresh radio, and has to come before registerService, which
    // refuses a channel that is not bound.
    ASSERT_EQ(platform::bindAnyChannel(*host, listener, channel), 0);
    EXPECT_EQ(channel, 1);
    ASSERT_EQ(platform::registerService(*host, gameClass(), channel), 0);
    ASSERT_EQ(platform::listenSocket(listener), 0);
    EXPECT_EQ(platform::registerService(*host, gameClass(), 2), -1) << "channel 2 is not bound";

    const int32_t client = platform::openRfcommSocket(*joiner);
    // The joiner supplies an address and a class but no channel or port. The call succeeds before
    // acceptSocket has run, because the listening socket queues the connection.
    ASSERT_EQ(platform::connectRfcomm(*joiner, client, platform::radioAddress(*host), gameClass(), 2000), 0);
    ASSERT_EQ(platform::sendAll(client, "hi", 2, 1000), 0);
    int32_t accepted = platform::kNoSocket;
    // acceptSocket returns kNoSocket at once when nothing is queued, so this polls up to 400 times
    // at 5 ms, about two seconds.
    for (int i = 0; i < 400 && accepted == platform::kNoSocket; ++i) {
        accepted = platform::acceptSocket(listener, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(accepted, platform::kNoSocket);
    char buffer[4] = {};
    EXPECT_EQ(platform::receiveWithin(accepted, buffer, sizeof buffer, 2000), 2);
    platform::closeSocket(accepted);
    platform::closeSocket(client);

    // Another class, an unknown device, a host whose radio is off, and a
    // service whose socket has closed are not reached.
    platform::ServiceClass other = gameClass();
    // One changed bit makes a different class, so a match on part of the class would be noticed.
    other.data1 ^= 1;
    platform::BluetoothAddress nowhere = platform::radioAddress(*host);
    nowhere[0] ^= 0x80;
    // Opens a new socket per attempt and closes it whether or not the connection succeeds, so the
    // attempts do not affect each other.
    const auto refused = [&](const platform::BluetoothAddress& device, const platform::ServiceClass& c) {
        const int32_t s = platform::openRfcommSocket(*joiner);
        const int32_t result = platform::connectRfcomm(*joiner, s, device, c, 500);
        platform::closeSocket(s);
        return result == -1;
    };
    EXPECT_TRUE(refused(platform::radioAddress(*host), other));
    EXPECT_TRUE(refused(nowhere, gameClass()));
    ASSERT_EQ(platform::setRadioMode(*host, platform::kRadioOff), 0);
    EXPECT_TRUE(refused(platform::radioAddress(*host), gameClass()));
    // The service is not registered again: the registration survives switching the radio off and
    // on.
    ASSERT_EQ(platform::setRadioMode(*host, platform::kRadioConnectable), 0);
    EXPECT_FALSE(refused(platform::radioAddress(*host), gameClass())) << "connectable is enough";
    // closeSocket is not told about the radio, yet the service must become unreachable and channel
    // 1 available to the next bind.
    platform::closeSocket(listener);
    EXPECT_TRUE(refused(platform::radioAddress(*host), gameClass()));

    // The channel is free again.
    const int32_t again = platform::openRfcommSocket(*host);
    ASSERT_EQ(platform::bindAnyChannel(*host, again, channel), 0);
    EXPECT_EQ(channel, 1);
    platform::closeSocket(again);
}

TEST_F(BluetoothTest, ARadioThatIsOffNeitherSearchesNorOpensSockets) {
    auto off = radio("off", platform::kRadioOff);
    std::shared_ptr<platform::DeviceSearch> search;
    // Has its own result code, so a caller can tell a radio that is off from a search that found
    // nothing.
    EXPECT_EQ(platform::beginDeviceSearch(off, search), platform::kRadioIsOff);
    EXPECT_EQ(platform::openRfcommSocket(*off), platform::kNoSocket);
}

TEST_F(BluetoothTest, AFolderThatCannotHoldEntriesRefusesServices) {
    testing_support::writeBytes(folder(), {'x'});  // a file where the folder should be
    auto host = radio("host");
    const int32_t listener = platform::openRfcommSocket(*host);
    uint8_t channel = 0;
    // Binding a channel works without the folder; it is publishing the service that needs an entry
    // file and fails.
    ASSERT_EQ(platform::bindAnyChannel(*host, listener, channel), 0);
    EXPECT_EQ(platform::registerService(*host, gameClass(), channel), -1);
    platform::closeSocket(listener);
    // searchAll also expects the search to begin with 0, so an unusable folder reads as no devices
    // rather than as an error.
    EXPECT_TRUE(searchAll(radio("joiner")).empty());
}

TEST(ServiceClassTest, TextsParseStrictly) {
    platform::ServiceClass c;
    // Lower case is accepted on reading, while formatting gives upper case.
    ASSERT_TRUE(platform::parseServiceClass("29f9c0fd-bb6e-4797-9fa9-3ec9a854290c", c));
    EXPECT_EQ(c.data1, 0x29F9C0FDu);
    EXPECT_EQ(c.data2, 0xBB6E);
    EXPECT_EQ(c.data3, 0x4797);
    // The first three groups are read as numbers, the last two as eight bytes in the order of the
    // text.
    EXPECT_EQ(c.data4, (std::array<uint8_t, 8>{0x9F, 0xA9, 0x3E, 0xC9, 0xA8, 0x54, 0x29, 0x0C}));
    EXPECT_EQ(platform::formatServiceClass(c), kClassText);
    // One digit too few, one too many, a letter in place of a dash, and a plus sign that
    // strtoul-style number parsing would let through.
    for (const char* bad : {"", "29F9C0FD-BB6E-4797-9FA9-3EC9A854290", "29F9C0FD-BB6E-4797-9FA9-3EC9A854290CC",
                            "29F9C0FDXBB6E-4797-9FA9-3EC9A854290C", "+9F9C0FD-BB6E-4797-9FA9-3EC9A854290C"}) {
        EXPECT_FALSE(platform::parseServiceClass(bad, c)) << bad;
    }
}

}  // namespace
