#pragma once
// The Bluetooth link that the lobby builds. The host opens an RFCOMM socket
// on any free channel, publishes a service record naming that channel under
// the game's service class, and listens; the joining handset searches for
// devices one step at a time on a short-lived thread, lists what it finds,
// and connects to the chosen device's service. The joining side's first
// bytes on the connection are its name; link messages follow. The link also
// answers whether the radio is discoverable and can make it so.
//
// Any socket failure closes every socket of the link (state idle); such a
// link is not used again.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "net/link_waits.h"
#include "net/net_link.h"
#include "platform/bluetooth.h"
#include "platform/sockets.h"

namespace net {

enum WinBlueState : int32_t {
    kBlueIdle = 0,
    kBlueListening = 1,  // the host, until a device joins
    kBlueConnected = 2,
    kBlueSearching = 3,    // the joining side
    kBlueSearchOver = -1,  // no further search steps; the found peers stay
};

// Shared with the search thread.
enum SearchStatus : int32_t {
    kSearchIdle = 0,      // the next update starts a step
    kSearchRunning = 1,   // a step is under way
    kSearchFinished = 2,  // its result waits in lookupResult and searchResult
    kSearchOver = -1,
};

// The game's service class, as text.
inline constexpr char kServiceClassText[] = "29F9C0FD-BB6E-4797-9FA9-3EC9A854290C";

constexpr size_t kServiceRecordBytes = 79;
constexpr size_t kRecordChannelByte = 40;
constexpr size_t kBluetoothAddressBytes = 8;
// The service record as the game keeps it (channel 0x1A); registration
// puts the channel in byte 40.
extern const std::array<uint8_t, kServiceRecordBytes> kServiceRecord;

// Reads "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x" into the class's
// fields. 0, or -1 unless all eleven were read.
int32_t parseServiceUuid(const char* text, platform::ServiceClass& guid);

class CWinBlue : public NetLink {
public:
    // On the given radio (this program's own unless told otherwise).
    explicit CWinBlue(std::shared_ptr<platform::BluetoothRadio> radio = platform::localRadio());
    // A search step under way is called off and waited for.
    ~CWinBlue() override;

    int32_t update() override;
    // Begins a device search; its steps run from update.
    int32_t startSearch() override;
    // Opens an RFCOMM socket on any channel, publishes the record on it and
    // listens. 0 when any of it failed (the socket is closed again).
    int32_t startHost() override;
    // Closes the listening socket: no more devices; messages flow.
    void stopListening() override;
    int32_t setClientMode() override;
    int32_t send(const uint8_t* data, uint32_t length, uint32_t peer) override;
    // The host name, once; then whatever was set.
    const char* getName() override;
    void setName(const char* text) override;
    // The joining side: connects to that device's service, keeps only it
    // (as peer 0) and sends the local name.
    int32_t connect(int32_t peer) override;
    // Closes every connection and forgets every peer: the link is idle.
    void disconnect(int32_t peer) override;
    // 1 while the radio is discoverable.
    int32_t isRadioReady() override;
    void enableRadio() override;

    // Closes every socket: idle, not connected.
    void closeWinBlue();
    // Publishes the record with the channel in its channel byte. 0, or the
    // socket error.
    int32_t registerSdpRecord(const std::array<uint8_t, kServiceRecordBytes>& record, uint8_t channel);
    // The record as it was last published (all zeros before).
    const std::array<uint8_t, kServiceRecordBytes>& publishedRecord() const { return published; }

    std::array<int32_t, kPeerSlots> deviceSockets;  // per peer index; 0 is the connection
    int32_t listenSocket = platform::kNoSocket;
    std::array<uint8_t, 256> receiveBuffer{};
    int32_t lookupResult = -1;                       // the last step's answer; -1 none
    platform::FoundDevice searchResult;              // what the last step found
    std::atomic<int32_t> searchStatus{kSearchIdle};  // SearchStatus; the thread's last store
    int32_t connectStatus = 0;                       // 1 connecting, 2 connected, -1 failed
    uint32_t connectTarget = 0;                      // the peer index being connected to
    int32_t state = kBlueIdle;
    bool searchCancelled = false;  // a failed connect stopped the search
    LinkWaits waits;

private:
    int32_t updateListening();
    int32_t receiveStep();
    void searchStep();
    void startLookupStep();
    // One step, on the search thread: writes searchResult and lookupResult,
    // then searchStatus, and touches nothing else of the link.
    void lookupServiceThread(platform::DeviceSearch* search);
    int32_t connectWinBlueDevice();
    // Calls off a step under way and waits for its thread.
    void endSearch();

    std::shared_ptr<platform::BluetoothRadio> radio;
    std::shared_ptr<platform::DeviceSearch> lookupHandle;
    std::thread searchThread;
    std::array<uint8_t, kServiceRecordBytes> published{};
};

}  // namespace net
