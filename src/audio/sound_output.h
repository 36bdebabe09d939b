#pragma once
// The sound output: the mixer fed to a wave-out device through a ring of 5
// chunks of 1378 samples (62.5 ms at 22050 Hz), four of them queued at the
// device while an output thread mixes the fifth whenever one comes back.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "audio/mixer.h"
#include "base/alloc_hooks.h"
#include "platform/platform.h"

namespace audio {

class SoundOutput : public base::HookAllocated {
public:
    static constexpr uint32_t kChunkSamples = 1378;
    static constexpr uint32_t kChunkCount = 5;
    static constexpr uint32_t kRingSamples = kChunkSamples * kChunkCount;
    static constexpr uint32_t kHeaderCount = 4;
    static constexpr uint32_t kPrimerBytes = 8;  // four silent samples

    SoundOutput() = default;
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;
    ~SoundOutput();

    // Opens the first device that takes 22050 Hz mono 16-bit and starts the
    // output thread; false when there is no ring, no thread or no device,
    // and then nothing ever plays (the mixer still takes voices).
    bool openSoundOutput();
    // Ends the thread (and waits for it), hands the buffers back and closes
    // the device; nothing when the output is not open.
    void closeSoundOutput();
    bool isOpen() const { return openFlag; }

    // Held for every access to the mixer's voices and handle counter.
    std::unique_lock<std::mutex> lockVoices() { return std::unique_lock(lock); }

    Mixer mixer;
    platform::WaveDevice* device = nullptr;  // null while closed
    int16_t* ring = nullptr;                 // kRingSamples, owned while open

private:
    void runOutputThread();
    void refill(platform::WaveBuffer& header);
    void releaseDevice();
    void releaseRing();

    // The output thread's alone once it runs: the chunk that goes out with
    // the next buffer that comes back, mixed one buffer period before.
    uint32_t chunkIndex = 1;
    int16_t* currentChunk = nullptr;

    std::array<platform::WaveBuffer, kHeaderCount> headers{};
    platform::WaveMessages messages;  // the output thread's queue
    std::thread thread;
    std::mutex lock;
    std::atomic<bool> stopFlag{false};
    bool openFlag = false;
};

}  // namespace audio
