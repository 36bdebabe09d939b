// The headless backend's wave-out: devices are taken at real-time pace and
// heard by no one, or, once a test asks for it, only when the test hands
// their buffers back.

#include <atomic>

#include "platform/headless.h"
#include "platform/internal/wave_devices.h"

namespace platform {
namespace {

std::atomic<bool>& manualWaveOut() {
    static std::atomic<bool> manual{false};
    return manual;
}

}  // namespace

namespace wave {

Consumer consumerForNewDevice() {
    return manualWaveOut() ? Consumer::Manual : Consumer::Paced;
}

void streamDevicesClosed() {}

}  // namespace wave

namespace headless {

void resetWaveOut() {
    manualWaveOut() = false;
    wave::setDeviceCount(1);
}

void useManualWaveOut(bool manual) {
    manualWaveOut() = manual;
}

void setWaveOutDeviceCount(uint32_t count) {
    wave::setDeviceCount(count);
}

uint32_t openWaveDevices() {
    return wave::openDevices();
}

bool viewWaveDevice(const WaveDevice* device, WaveDeviceView& out) {
    wave::DeviceView view;
    if (!wave::viewDevice(device, view)) {
        return false;
    }
    out = {view.format, view.volume, view.paused, view.queued};
    return true;
}

bool handBackWaveBuffer(WaveDevice* device, HandedBackBuffer& out, uint32_t timeoutMs) {
    wave::HandedBack back;
    if (!wave::handBack(device, back, timeoutMs)) {
        return false;
    }
    out = {back.data, back.length, back.flags, back.loops, std::move(back.bytes)};
    return true;
}

}  // namespace headless
}  // namespace platform
