#include "audio/sound_output.h"

#include <system_error>

#include "base/debug_log.h"

namespace audio {
namespace {

constexpr uint32_t kPollMs = 5;

platform::WaveFormat outputFormat() {
    platform::WaveFormat format;
    format.formatTag = 1;
    format.channels = 1;
    format.samplesPerSecond = kMixRate;
    format.averageBytesPerSecond = kMixRate * 2;
    format.blockAlign = 2;
    format.bitsPerSample = 16;
    format.extraSize = 0;
    return format;
}

}  // namespace

SoundOutput::~SoundOutput() {
    closeSoundOutput();
    releaseRing();
}

bool SoundOutput::openSoundOutput() {
    if (openFlag) {
        return true;
    }
    ring = base::allocArray<int16_t>(kRingSamples);
    if (ring == nullptr) {
        return false;
    }
    chunkIndex = 1;
    currentChunk = ring + kChunkSamples;
    stopFlag = false;
    const platform::WaveFormat format = outputFormat();
    const uint32_t devices = platform::waveOutDeviceCount();
    int32_t opened = platform::kWaveNoDevice;
    for (uint32_t d = 0; d < devices && opened != platform::kWaveOk; ++d) {
        opened = platform::waveOutOpen(device, d, format, &messages);
    }
    if (opened != platform::kWaveOk) {
        base::debugLog("openSoundOutput: no wave-out device takes the output (%d)\n", opened);
        device = nullptr;
        releaseRing();
        return false;
    }
    // The device holds four short silent buffers while it is paused; they
    // come back at once when it restarts and set the refilling going.
    platform::waveOutPause(device);
    for (platform::WaveBuffer& header : headers) {
        header = {};
        header.data = reinterpret_cast<uint8_t*>(ring);
        header.length = kPrimerBytes;
        platform::waveOutPrepare(device, header);
        platform::waveOutWrite(device, header);
    }
    // std::thread reports a thread it cannot make only by throwing.
    try {
        thread = std::thread(&SoundOutput::runOutputThread, this);
    } catch (const std::system_error&) {
        base::debugLog("openSoundOutput: no output thread\n");
        releaseDevice();
        return false;
    }
    platform::waveOutRestart(device);
    openFlag = true;
    return true;
}

void SoundOutput::closeSoundOutput() {
    if (!openFlag) {
        return;
    }
    stopFlag = true;
    messages.wake();
    // The ring, the headers and the mixer stay until the thread has ended.
    thread.join();
    releaseDevice();
    openFlag = false;
}

// With no thread running: every buffer back, the device closed, the ring
// freed.
void SoundOutput::releaseDevice() {
    platform::waveOutReset(device);
    for (platform::WaveBuffer& header : headers) {
        platform::waveOutUnprepare(device, header);
    }
    platform::waveOutClose(device);
    device = nullptr;
    // The buffers the reset handed back went to a thread that has ended,
    // as its queue would have with it.
    platform::WaveBuffer* finished = nullptr;
    while (messages.take(finished)) {
    }
    releaseRing();
}

void SoundOutput::releaseRing() {
    base::freeArray(ring);
    currentChunk = nullptr;
}

void SoundOutput::runOutputThread() {
    while (!stopFlag) {
        platform::WaveBuffer* finished = nullptr;
        while (!stopFlag && messages.take(finished) && finished != nullptr) {
            refill(*finished);
        }
        messages.waitFor(kPollMs);
    }
}

// A buffer came back: it goes out again with the chunk mixed one buffer
// period ago, once the chunk after it is mixed (the device holds three more
// meanwhile), so that a device holding four buffers has nothing being mixed.
void SoundOutput::refill(platform::WaveBuffer& header) {
    platform::waveOutUnprepare(device, header);
    header = {};
    header.data = reinterpret_cast<uint8_t*>(currentChunk);
    header.length = kChunkSamples * 2;
    chunkIndex = chunkIndex == kChunkCount - 1 ? 0 : chunkIndex + 1;
    currentChunk = ring + chunkIndex * kChunkSamples;
    {
        const std::lock_guard guard(lock);
        mixVoices(mixer, currentChunk, kChunkSamples);
    }
    platform::waveOutPrepare(device, header);
    platform::waveOutWrite(device, header);
}

}  // namespace audio
