#pragma once
// The wave-out devices that both backends share: the open devices with
// their queues, loops, pause and volume, and the three ways a device is
// played. Not part of the game's interface.

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace platform::wave {

enum class Consumer : uint8_t {
    Paced,   // taken at real-time pace by a thread of the platform, unheard
    Manual,  // taken only when a test hands a buffer back
    Stream,  // mixed into the backend's sound stream
};

// Defined by each backend: how a device opened now is played.
Consumer consumerForNewDevice();
// Defined by each backend: the last device of the stream has closed.
void streamDevicesClosed();

// Adds `frames` stereo frames at `rate` Hz of every playing stream device,
// turned to that rate and scaled by its volume, into `mix` (left, right,
// left, ...). Called by the backend's stream.
void mixStreamDevices(int32_t* mix, uint32_t frames, uint32_t rate);

// The number of devices that waveOutDeviceCount reports (1 at start).
void setDeviceCount(uint32_t count);
uint32_t openDevices();

struct DeviceView {
    WaveFormat format;
    uint32_t volume = 0;
    bool paused = false;
    uint32_t queued = 0;
};
bool viewDevice(const WaveDevice* device, DeviceView& out);

struct HandedBack {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t flags = 0;  // as they were while the device held it
    uint32_t loops = 0;
    std::vector<uint8_t> bytes;
};
// Waits up to timeoutMs until the device holds a buffer and is not paused,
// copies the oldest and hands it back as played through, loops and all.
bool handBack(WaveDevice* device, HandedBack& out, uint32_t timeoutMs);

}  // namespace platform::wave
