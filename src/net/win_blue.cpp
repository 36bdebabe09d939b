#include "net/win_blue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/debug_log.h"
#include "net/internal/peer_sockets.h"

namespace net {
namespace {

using platform::kNoSocket;

constexpr uint8_t kStoredChannel = 0x1A;
constexpr size_t kRecordClassByte = 8;  // the 16 bytes of the service class, highest first

void closeAndClear(int32_t& socket) {
    platform::closeSocket(socket);
    socket = kNoSocket;
}

platform::ServiceClass classOfRecord(const std::array<uint8_t, kServiceRecordBytes>& record) {
    const uint8_t* c = record.data() + kRecordClassByte;
    platform::ServiceClass s;
    s.data1 =
        static_cast<uint32_t>(c[0]) << 24 | static_cast<uint32_t>(c[1]) << 16 | static_cast<uint32_t>(c[2]) << 8 | c[3];
    s.data2 = static_cast<uint16_t>(c[4] << 8 | c[5]);
    s.data3 = static_cast<uint16_t>(c[6] << 8 | c[7]);
    std::copy_n(c + 8, 8, s.data4.begin());
    return s;
}

}  // namespace

// An SDP data-element sequence of five attributes: service class, protocols
// (L2CAP, then RFCOMM on the channel), language base, profile, name.
// clang-format off
const std::array<uint8_t, kServiceRecordBytes> kServiceRecord = {
    0x35, 0x4D,                                          // a sequence of 77 bytes
    0x09, 0x00, 0x01, 0x35, 0x11, 0x1C,                  // service class ID list: one 128-bit class
    0x29, 0xF9, 0xC0, 0xFD, 0xBB, 0x6E, 0x47, 0x97,
    0x9F, 0xA9, 0x3E, 0xC9, 0xA8, 0x54, 0x29, 0x0C,
    0x09, 0x00, 0x04, 0x35, 0x0C,                        // protocol descriptor list
    0x35, 0x03, 0x19, 0x01, 0x00,                        // L2CAP
    0x35, 0x05, 0x19, 0x00, 0x03, 0x08, kStoredChannel,  // RFCOMM and its channel
    0x09, 0x00, 0x06, 0x35, 0x09,                        // language base attribute ID list
    0x09, 0x65, 0x6E, 0x09, 0x00, 0x6A, 0x09, 0x01, 0x00,  // "en", UTF-8, base 0x0100
    0x09, 0x00, 0x09, 0x35, 0x08,                        // profile descriptor list
    0x35, 0x06, 0x19, 0x11, 0x05, 0x09, 0x01, 0x00,      // profile 0x1105, version 0x0100
    0x09, 0x01, 0x00, 0x25, 0x06,                        // service name
    'S', 'e', 'r', 'i', 'a', 'l',
};
// clang-format on

int32_t parseServiceUuid(const char* text, platform::ServiceClass& guid) {
    if (text == nullptr) {
        return -1;
    }
    // mended: each two-digit field is read into a whole word and then
    // narrowed, never written as a word into one byte.
    unsigned int first = 0;
    unsigned int second = 0;
    unsigned int third = 0;
    unsigned int bytes[8] = {};
    const int read =
        std::sscanf(text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x\n", &first, &second, &third, &bytes[0],
                    &bytes[1], &bytes[2], &bytes[3], &bytes[4], &bytes[5], &bytes[6], &bytes[7]);
    if (read != 11) {
        return -1;
    }
    guid.data1 = first;
    guid.data2 = static_cast<uint16_t>(second);
    guid.data3 = static_cast<uint16_t>(third);
    for (size_t i = 0; i < 8; ++i) {
        guid.data4[i] = static_cast<uint8_t>(bytes[i]);
    }
    return 0;
}

CWinBlue::CWinBlue(std::shared_ptr<platform::BluetoothRadio> r) : radio(std::move(r)) {
    base::debugLog("CWinBlue:: constructor");
    deviceSockets.fill(kNoSocket);
    const int32_t started = platform::socketsStartup();
    if (started != 0) {
        base::debugLog("CWinBlue::CWinBlue: WSAStartup failed: %d\n", started);
    }
}

CWinBlue::~CWinBlue() {
    endSearch();
    while (peerCount > 0) {
        removePeer(static_cast<int32_t>(peerCount) - 1);
    }
    closeWinBlue();
}

void CWinBlue::closeWinBlue() {
    for (int32_t& s : deviceSockets) {
        closeAndClear(s);
    }
    closeAndClear(listenSocket);
    connected = false;
    state = kBlueIdle;
    platform::socketsCleanup();
}

void CWinBlue::endSearch() {
    if (lookupHandle != nullptr) {
        platform::cancelDeviceSearch(*lookupHandle);
    }
    // The step's thread writes this link's result fields; it is waited for
    // (called off, it ends at once) so that it never writes a deleted link.
    if (searchThread.joinable()) {
        searchThread.join();
    }
}

int32_t CWinBlue::isRadioReady() {
    uint32_t mode = platform::kRadioOff;
    if (radio == nullptr || platform::queryRadioMode(*radio, mode) != 0) {
        return 0;
    }
    return mode == platform::kRadioDiscoverable ? 1 : 0;
}

void CWinBlue::enableRadio() {
    if (radio != nullptr) {
        platform::setRadioMode(*radio, platform::kRadioDiscoverable);
    }
}

const char* CWinBlue::getName() {
    if (localName[0] == '\0') {
        internal::copyLocalName(localName, platform::hostName().c_str());
    }
    return localName.data();
}

void CWinBlue::setName(const char* text) {
    internal::copyLocalName(localName, text);
}

int32_t CWinBlue::setClientMode() {
    isHost = false;
    return 1;
}

int32_t CWinBlue::registerSdpRecord(const std::array<uint8_t, kServiceRecordBytes>& record, uint8_t channel) {
    std::array<uint8_t, kServiceRecordBytes> copy = record;
    copy[kRecordChannelByte] = channel;
    if (radio == nullptr || platform::registerService(*radio, classOfRecord(copy), channel) != 0) {
        return radio == nullptr ? -1 : platform::lastSocketError();
    }
    published = copy;
    return 0;
}

int32_t CWinBlue::startHost() {
    isHost = true;
    if (listenSocket != kNoSocket) {
        state = kBlueListening;
        return 1;
    }
    if (radio == nullptr) {
        return 0;
    }
    listenSocket = platform::openRfcommSocket(*radio);
    if (listenSocket == kNoSocket) {
        return 0;
    }
    uint8_t channel = 0;
    if (platform::bindAnyChannel(*radio, listenSocket, channel) != 0 ||
        registerSdpRecord(kServiceRecord, channel) != 0 || platform::listenSocket(listenSocket) != 0) {
        // mended: a socket kept open here would make the next call claim
        // success while nothing listens.
        closeAndClear(listenSocket);
        return 0;
    }
    state = kBlueListening;
    return 1;
}

void CWinBlue::stopListening() {
    closeAndClear(listenSocket);
    state = kBlueConnected;
}

int32_t CWinBlue::startSearch() {
    // bounded: one step at a time, even when a search is begun again.
    endSearch();
    lookupHandle.reset();
    searchCancelled = false;
    const int32_t begun = radio == nullptr ? platform::kSearchFailed : platform::beginDeviceSearch(radio, lookupHandle);
    if (begun != 0) {
        lookupHandle.reset();  // kept: not acted on; the first step fails and ends the search
    }
    state = kBlueSearching;
    lookupResult = -1;
    searchStatus.store(kSearchIdle, std::memory_order_release);
    return 1;
}

int32_t CWinBlue::update() {
    switch (state) {
        case kBlueListening:
            return updateListening();
        case kBlueConnected:
            return receiveStep();
        case kBlueSearching:
            searchStep();
            return 1;
        default:
            return 1;
    }
}

int32_t CWinBlue::updateListening() {
    std::array<uint8_t, 1> readable{};
    if (platform::pollReadable(&listenSocket, 1, readable.data()) != 0) {
        base::debugLog("CWinBlue::update accept: error=%d\n", platform::lastSocketError());
        closeWinBlue();
        return 0;
    }
    if (readable[0] == 0) {
        return 1;
    }
    base::debugLog("CWinBlue::update listen 1\n");
    const int32_t device = platform::acceptSocket(listenSocket, nullptr);
    if (device == kNoSocket) {
        base::debugLog("CWinBlue::update accept: accept %d\n", platform::lastSocketError());
        return 0;
    }
    if (deviceSockets[0] != kNoSocket) {
        // mended: a second device would take the first one's connection.
        platform::closeSocket(device);
        return 1;
    }
    deviceSockets[0] = device;
    std::unique_ptr<LinkPeer> peer(new LinkPeer());
    if (peer == nullptr) {
        closeWinBlue();
        return 0;
    }
    peer->addressSize = kBluetoothAddressBytes;  // not read: the accepted device's address is not kept
    // bounded: a device that connects and says nothing is not waited on for ever.
    const int32_t n = platform::receiveWithin(device, receiveBuffer.data(), receiveBuffer.size(), waits.nameMs);
    if (n < 0) {
        base::debugLog("CWinBlue::DeviceReceive: recv error %d\n", platform::lastSocketError());
        closeWinBlue();
        return 0;
    }
    const size_t kept = std::min<size_t>(static_cast<size_t>(n), kPeerNameBytes - 1);
    std::memcpy(peer->name.data(), receiveBuffer.data(), kept);
    peer->name[kept] = '\0';
    base::debugLog("CWinBlue::update listen 3\n");
    if (isHost) {
        live[0] = 1;
    }
    ++liveCount;
    connected = true;
    addPeer(std::move(peer));
    state = kBlueIdle;  // until the lobby stops listening
    return 1;
}

int32_t CWinBlue::receiveStep() {
    std::array<uint8_t, kPeerSlots> readable{};
    if (internal::pollPeerSockets(deviceSockets, peerCount, readable) != 0) {
        base::debugLog("CWinBlue::DeviceReceive: select error %d\n", platform::lastSocketError());
        closeWinBlue();
        return 0;
    }
    for (uint32_t i = 0; i < peerCount && i < static_cast<uint32_t>(kPeerSlots); ++i) {
        if (readable[i] == 0) {
            continue;
        }
        const int32_t n = platform::receive(deviceSockets[i], receiveBuffer.data(), receiveBuffer.size());
        if (n < 0) {
            base::debugLog("CWinBlue::DeviceReceive: recv error %d\n", platform::lastSocketError());
            closeWinBlue();
            return 0;
        }
        if (n > 0) {
            if (splitLinkMessages(receiveBuffer.data(), static_cast<uint32_t>(n), static_cast<int32_t>(i)) == 0) {
                base::debugLog("CWinBlue::Queue overflow !!!\n");
                return 0;
            }
            continue;
        }
        if (liveCount != 0) {
            --liveCount;
        }
        if (liveCount == 0) {
            connected = false;
        }
        live[i] = 0;
        base::debugLog("CWinBlue:: Connection closed by device %u\n", i);
    }
    return 1;
}

void CWinBlue::startLookupStep() {
    if (searchThread.joinable()) {
        searchThread.join();  // the last step's thread has ended: it stored its status last
    }
    searchResult = platform::FoundDevice{};
    searchStatus.store(kSearchRunning, std::memory_order_relaxed);
    searchThread = std::thread([this, search = lookupHandle] { lookupServiceThread(search.get()); });
}

void CWinBlue::lookupServiceThread(platform::DeviceSearch* search) {
    platform::FoundDevice found;
    const int32_t result = search != nullptr ? platform::nextDevice(*search, found) : platform::kSearchFailed;
    searchResult = std::move(found);
    lookupResult = result;
    // Last: the game thread reads the result only after it sees this.
    int32_t running = kSearchRunning;
    searchStatus.compare_exchange_strong(running, kSearchFinished, std::memory_order_release,
                                         std::memory_order_relaxed);
}

void CWinBlue::searchStep() {
    if (searchStatus.load(std::memory_order_acquire) == kSearchIdle) {
        startLookupStep();
    }
    if (searchCancelled) {
        searchStatus.store(kSearchOver, std::memory_order_relaxed);
        return;
    }
    if (searchStatus.load(std::memory_order_acquire) != kSearchFinished) {
        return;
    }
    searchThread.join();
    const int32_t result = lookupResult;
    lookupResult = -1;
    if (result != 0) {
        searchStatus.store(kSearchOver, std::memory_order_relaxed);
        state = kBlueSearchOver;
        lookupHandle.reset();
        if (result != platform::kSearchNoMore) {
            base::debugLog("another little error");
        }
        return;
    }
    searchStatus.store(kSearchIdle, std::memory_order_relaxed);
    if (!searchResult.hasName) {
        return;
    }
    if (!searchResult.hasAddress) {
        // mended: a device found without an address could never be
        // connected to; it is not listed.
        base::debugLog("CWinBlue::Server without an address\n");
        return;
    }
    std::unique_ptr<LinkPeer> peer(new LinkPeer());
    if (peer == nullptr) {
        return;
    }
    std::copy(searchResult.address.begin(), searchResult.address.end(), peer->address.begin());
    peer->addressSize = kBluetoothAddressBytes;
    const size_t kept = std::min(searchResult.name.size(), kPeerNameBytes - 1);
    std::memcpy(peer->name.data(), searchResult.name.data(), kept);
    peer->name[kept] = '\0';
    base::debugLog("CWinBlue::Server name = %s\n", peer->name.data());
    addPeer(std::move(peer));
}

int32_t CWinBlue::connectWinBlueDevice() {
    platform::ServiceClass serviceClass;
    const LinkPeer* target = connectTarget < peerCount ? peers[connectTarget].get() : nullptr;
    if (radio == nullptr || target == nullptr || target->addressSize != kBluetoothAddressBytes ||
        parseServiceUuid(kServiceClassText, serviceClass) != 0) {
        connectStatus = -1;
        return -1;
    }
    platform::BluetoothAddress address{};
    std::copy_n(target->address.begin(), kBluetoothAddressBytes, address.begin());
    connectStatus =
        platform::connectRfcomm(*radio, deviceSockets[0], address, serviceClass, waits.connectMs) == 0 ? 2 : -1;
    return connectStatus == 2 ? 0 : -1;
}

int32_t CWinBlue::connect(int32_t peer) {
    if (isHost) {
        return 0;
    }
    // bounded: an index that names no found device connects to nothing.
    if (peer < 0 || static_cast<uint32_t>(peer) >= peerCount) {
        return 0;
    }
    // A step under way would only list devices no one looks at any more.
    if (lookupHandle != nullptr) {
        platform::cancelDeviceSearch(*lookupHandle);
    }
    closeAndClear(deviceSockets[0]);
    deviceSockets[0] = radio != nullptr ? platform::openRfcommSocket(*radio) : kNoSocket;
    if (deviceSockets[0] == kNoSocket) {
        searchCancelled = true;
        closeWinBlue();
        return 0;
    }
    connectTarget = static_cast<uint32_t>(peer);
    connectStatus = 1;
    connectWinBlueDevice();
    if (connectStatus == -1) {
        searchCancelled = true;
        closeWinBlue();
        return 0;
    }
    for (int32_t i = static_cast<int32_t>(peerCount) - 1; i >= 0; --i) {
        if (i != 0) {
            closeAndClear(deviceSockets[i]);
        }
        if (i != peer) {
            removePeer(i);
        }
    }
    if (isHost) {
        live[0] = 1;
    }
    ++liveCount;
    connected = true;
    // bounded: the name goes whole within the send wait, or the connect fails.
    if (platform::sendAll(deviceSockets[0], localName.data(), internal::nameLength(localName), waits.sendMs) != 0) {
        searchCancelled = true;
        closeWinBlue();
        return 0;
    }
    state = kBlueConnected;
    return 1;
}

void CWinBlue::disconnect(int32_t) {
    for (uint32_t i = 0; i < peerCount && i < static_cast<uint32_t>(kPeerSlots); ++i) {
        closeAndClear(deviceSockets[i]);
    }
    closeAndClear(listenSocket);
    while (peerCount > 0) {
        removePeer(static_cast<int32_t>(peerCount) - 1);
    }
    // mended: with every connection closed the link is neither connected
    // nor in any state that polls sockets it no longer has.
    live.fill(0);
    liveCount = 0;
    connected = false;
    state = kBlueIdle;
}

int32_t CWinBlue::send(const uint8_t* data, uint32_t length, uint32_t peer) {
    if (peer == kAllPeers) {
        int32_t result = 1;
        for (uint32_t i = 0; i < peerCount; ++i) {
            if (send(data, length, i) == 0) {
                result = 0;
            }
        }
        return result;
    }
    // bounded: a peer index outside the tables names no socket.
    if (peer >= static_cast<uint32_t>(kPeerSlots) || (data == nullptr && length != 0)) {
        base::reportMisuse("CWinBlue::send: no peer %u\n", peer);
        return 0;
    }
    // mended: a send the socket takes in part goes on with the rest, within
    // the bounded wait, or fails.
    if (deviceSockets[peer] == kNoSocket || platform::sendAll(deviceSockets[peer], data, length, waits.sendMs) != 0) {
        closeWinBlue();
        return 0;
    }
    return 1;
}

}  // namespace net
