#pragma once
// Controls of the headless backend, for tests and tools that drive the game
// without a display. Only code that links the headless backend includes this.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::headless {

// Back to a fresh machine: no window, empty queue, display rotation 0, an
// empty registry, the manual clock at 1000 ms, the executable's folder,
// wave-out at real-time pace with one device, the link settings of the
// environment and no radio of its own yet.
void reset();

void setProgramFolder(const std::string& folder);

// Queues a message for the window, to be taken once `frame` frames have
// been presented (0: at once). Messages of one frame keep their order.
void scheduleMessage(uint32_t frame, const Message& message);

// Main-loop passes since the last reset that presented a frame or kept the
// last one (presentFrame and keepLastFrame).
uint32_t presentedFrames();
// Of those, the passes that brought a new picture (presentFrame).
uint32_t newPictures();

// Called at every pass with what the window shows (pixels, width, height):
// the new frame, or the last one again when it was kept (null, 0, 0 when
// nothing was ever presented).
using PresentHook = std::function<void(const uint16_t*, int, int)>;
void setPresentHook(PresentHook hook);

// Makes the next createWindow fail, to exercise a failed start-up.
void failNextWindow();

bool windowOpen();
int windowWidth();
int windowHeight();

// ---- Wave-out ------------------------------------------------------------

// Devices opened from now on play only as a test hands their buffers back
// (manual), or at real-time pace, heard by no one (the default).
void useManualWaveOut(bool manual);
// What waveOutDeviceCount reports: 1 after reset; 0 leaves no device.
void setWaveOutDeviceCount(uint32_t count);
// Back to the default pace and one device; reset() does it too.
void resetWaveOut();
uint32_t openWaveDevices();

struct WaveDeviceView {
    WaveFormat format;
    uint32_t volume = 0;
    bool paused = false;
    uint32_t queued = 0;  // buffers the device holds
};
bool viewWaveDevice(const WaveDevice* device, WaveDeviceView& out);

struct HandedBackBuffer {
    const uint8_t* data = nullptr;  // where the buffer's owner keeps it
    uint32_t length = 0;
    uint32_t flags = 0;  // as they were while the device held it
    uint32_t loops = 0;
    std::vector<uint8_t> bytes;  // what the device played
};
// Waits up to timeoutMs until a manual device holds a buffer and is not
// paused, copies the oldest and hands it back to its owner as played
// through, every loop of it. False when none came or the device closed.
bool handBackWaveBuffer(WaveDevice* device, HandedBackBuffer& out, uint32_t timeoutMs = 5000);

}  // namespace platform::headless
