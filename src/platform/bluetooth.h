#pragma once
// The handset's Bluetooth radio, emulated on this machine's loopback.
//
// Each radio keeps an entry in a rendezvous folder shared by the running
// games (linkSettings().rendezvousFolder): its device address, its name, its
// radio mode, and the services registered on it, each with its RFCOMM
// channel and the TCP port behind that channel. A device search lists the
// other radios' discoverable entries, one more per step, each step taking
// the settings' search delay. An RFCOMM socket is a TCP socket: binding it
// takes a free channel on a port of 127.0.0.1, and connecting to a device's
// service connects to the port behind the channel its entry names. After
// that the sockets are those of platform/sockets.h (listen, accept, send,
// receive, poll, close); closing a bound socket takes its channel and the
// services on it out of the entry.
//
// An entry is written whole and renamed into place, and removed when its
// radio goes (the program's own radio goes when the program ends); the
// entry of a process that is gone is ignored. The folder is made readable
// by its owner alone, and entries are read as outside input.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum RadioMode : uint32_t {
    kRadioOff = 0,
    kRadioConnectable = 1,   // takes connections; searches do not list it
    kRadioDiscoverable = 2,  // also listed by searches
};

// A device address: 48 bits in 8 bytes, the lowest byte first.
using BluetoothAddress = std::array<uint8_t, 8>;

// A service class: a GUID as its four fields.
struct ServiceClass {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};

    bool operator==(const ServiceClass&) const = default;
};

constexpr int32_t kSearchNoMore = 10110;  // a search has listed every device
constexpr int32_t kRadioIsOff = 10050;    // the radio's mode is kRadioOff
constexpr int32_t kSearchFailed = 10022;  // a search that cannot run
constexpr uint8_t kHighestChannel = 30;   // RFCOMM channels are 1 to 30
constexpr size_t kDeviceNameBytes = 248;  // a device name's longest, in bytes

struct BluetoothSettings {
    std::string folder;  // the rendezvous folder
    std::string name;    // the device's name; empty: the machine's host name
    uint32_t radioMode = kRadioDiscoverable;
    uint32_t searchDelayMs = 1000;
};
// The radio part of linkSettings().
BluetoothSettings bluetoothSettings();

class BluetoothRadio;

// This program's radio, opened with bluetoothSettings() at first use.
std::shared_ptr<BluetoothRadio> localRadio();
// A radio of its own, as a second handset in the same program would have
// (tests run two links side by side); its entry goes with the last pointer.
std::shared_ptr<BluetoothRadio> openRadio(const BluetoothSettings& settings);

BluetoothAddress radioAddress(const BluetoothRadio& radio);
// 0, the mode in `mode`.
int32_t queryRadioMode(BluetoothRadio& radio, uint32_t& mode);
// 0, or -1 for a mode that is none of the three or an entry that could not
// be written (the mode is taken either way when it is one of the three).
int32_t setRadioMode(BluetoothRadio& radio, uint32_t mode);

// A stream socket for RFCOMM; kNoSocket while the radio is off.
int32_t openRfcommSocket(BluetoothRadio& radio);
// Binds the socket to the lowest free channel; the channel in `channel`.
// 0 or -1 (no channel free, or the socket would not bind).
int32_t bindAnyChannel(BluetoothRadio& radio, int32_t socket, uint8_t& channel);
// Publishes a service of that class on a channel bound on this radio, in
// place of an earlier one of the same class. 0, or -1 when the channel is
// not bound here or the entry could not be written.
int32_t registerService(BluetoothRadio& radio, const ServiceClass& serviceClass, uint8_t channel);
// Connects the socket to the service of that class on the device with that
// address, waiting at most waitMs. 0, or -1 when the radio is off, no
// running radio has that address, its radio is off, it publishes no such
// service, or the connection failed.
int32_t connectRfcomm(BluetoothRadio& radio, int32_t socket, const BluetoothAddress& device,
                      const ServiceClass& serviceClass, uint32_t waitMs);

// One device a search step found. A device may leave out its name or its
// address, as a real search result can.
struct FoundDevice {
    bool hasName = false;
    std::string name;  // at most kDeviceNameBytes
    bool hasAddress = false;
    BluetoothAddress address{};
};

class DeviceSearch;

// 0 and the search in `search`, or kRadioIsOff.
int32_t beginDeviceSearch(const std::shared_ptr<BluetoothRadio>& radio, std::shared_ptr<DeviceSearch>& search);
// One search step: waits the search delay, then lists one discoverable
// device that this search has not listed yet. 0 and the device,
// kSearchNoMore when there is none, or kRadioIsOff. Blocks: the links call
// it from a thread of their own.
int32_t nextDevice(DeviceSearch& search, FoundDevice& found);
// From any thread: a step under way, and every later one, ends at once
// with kSearchNoMore.
void cancelDeviceSearch(DeviceSearch& search);

// ---- Rendezvous entries ----------------------------------------------------

struct RendezvousService {
    ServiceClass serviceClass;
    uint8_t channel = 0;  // 1 to kHighestChannel
    uint16_t port = 0;    // the TCP port on 127.0.0.1 behind the channel, 1 to 65535
};

struct RendezvousEntry {
    uint32_t pid = 0;        // the process that keeps the entry
    uint64_t startTime = 0;  // when that process started, as the system counts it
    bool hasAddress = false;
    BluetoothAddress address{};
    bool hasName = false;
    std::string name;  // printable bytes, at most kDeviceNameBytes
    uint32_t radioMode = kRadioOff;
    std::vector<RendezvousService> services;  // at most kHighestChannel
};

constexpr size_t kRendezvousEntryBytes = 4096;  // an entry's largest file

// Reads an entry of at most kRendezvousEntryBytes; false, with `entry` in an
// unspecified state, for anything that is not exactly an entry.
bool parseRendezvousEntry(const uint8_t* data, size_t size, RendezvousEntry& entry);
// The entry's text. Control bytes in the name become '?', and the name is
// cut to kDeviceNameBytes; parseRendezvousEntry reads back any entry that it
// took unchanged.
std::string formatRendezvousEntry(const RendezvousEntry& entry);

// "29F9C0FD-BB6E-4797-9FA9-3EC9A854290C", hex digits of either case.
bool parseServiceClass(const std::string& text, ServiceClass& serviceClass);
std::string formatServiceClass(const ServiceClass& serviceClass);

}  // namespace platform
