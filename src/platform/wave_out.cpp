// Wave-out devices: each holds the buffers written to it in order and plays
// them through one of three consumers (real-time pace, a test's hand, the
// backend's stream). Finished buffers go back to the owner's queue.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/internal/wave_devices.h"

namespace platform {

struct WaveDevice {
    // Set once in waveOutOpen and passed by playableFormat, so blockAlign is never 0 where frames
    // are counted.
    WaveFormat format;
    // Gets each finished buffer through post; when null, buffers are only marked kWaveDone.
    WaveMessages* owner = nullptr;
    wave::Consumer consumer = wave::Consumer::Paced;
    // Holds bare pointers: a buffer and its data belong to the caller and must stay in place until
    // the buffer is handed back.
    std::deque<WaveBuffer*> queue;  // the head plays
    uint32_t offset = 0;            // bytes of the head buffer played in this pass
    uint32_t plays = 0;             // passes of a looping head buffer already played
    bool paused = false;
    // Left gain in the low 16 bits, right gain in the high 16. Only mixStreamDevices applies it.
    uint32_t volume = 0xFFFFFFFFu;
    uint64_t pacedCredit = 0;  // microsecond-frames not yet played at real-time pace
    // The stream's linear interpolation: the frames either side and how far
    // between them the output stands (16.16).
    int32_t before[2] = {0, 0};
    int32_t after[2] = {0, 0};
    uint32_t between = 0;
};

namespace {

using Clock = std::chrono::steady_clock;

// The pacer's longest sleep. Frames are played by measured time, so a late wake-up delays the end
// of a buffer but does not slow the pace.
constexpr uint32_t kPaceMs = 10;
constexpr uint64_t kMicrosPerSecond = 1000000;

struct Devices {
    std::mutex mutex;                 // guards everything below but the pacer's control
    std::condition_variable changed;  // a write, a restart or a close
    std::vector<std::unique_ptr<WaveDevice>> open;
    uint32_t deviceCount = 1;
    // The real-time pace: one thread while any paced device is open.
    std::mutex pacerControl;  // starts and joins, never held with `mutex` first
    std::thread pacer;
    // Guarded by `mutex` rather than pacerControl, because runPacer tests it while holding
    // `mutex`.
    bool pacerStop = false;
    // The moment up to which paced devices have been played.
    Clock::time_point pacedAt;
};

// Never destroyed: a stream or the pacer may still run while the process
// exits.
Devices& devices() {
    static Devices* d = new Devices();
    return *d;
}

bool commonRate(uint32_t rate) {
    static constexpr uint32_t kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
    return std::find(std::begin(kRates), std::end(kRates), rate) != std::end(kRates);
}

// The derived fields must agree with the basic ones: 16-bit stereo at 44100 needs blockAlign 4 and
// averageBytesPerSecond 176400. An accepted format has a blockAlign of 1 to 4.
bool playableFormat(const WaveFormat& f) {
    if (f.formatTag != 1 || (f.channels != 1 && f.channels != 2) || (f.bitsPerSample != 8 && f.bitsPerSample != 16) ||
        !commonRate(f.samplesPerSecond)) {
        return false;
    }
    const uint32_t align = f.channels * f.bitsPerSample / 8u;
    return f.blockAlign == align && f.averageBytesPerSecond == f.samplesPerSecond * align;
}

// Compares addresses without following the pointer, so a closed handle may be passed in. The
// caller holds the mutex, and the result is good only as long as it does.
WaveDevice* find(Devices& d, const WaveDevice* device) {
    for (const auto& open : d.open) {
        if (open.get() == device) {
            return open.get();
        }
    }
    return nullptr;
}

// Both flags must be set on the same buffer; one of them alone leaves it playing once.
bool looping(const WaveBuffer& b) {
    return (b.flags & (kWaveBeginLoop | kWaveEndLoop)) == (kWaveBeginLoop | kWaveEndLoop);
}

// Needs a non-empty queue and the device mutex. The flags change before the post, so a thread that
// takes the buffer finds it out of the queue and may write it again. post locks the owner's mutex
// inside the device mutex, so code holding a WaveMessages mutex must not call into the devices.
void handBackHead(WaveDevice& device) {
    WaveBuffer* b = device.queue.front();
    device.queue.pop_front();
    device.offset = 0;
    device.plays = 0;
    b->flags = (b->flags & ~kWaveInQueue) | kWaveDone;
    if (device.owner != nullptr) {
        device.owner->post(b);
    }
}

// The head buffer has played one pass: it plays again or goes back.
void endPass(WaveDevice& device) {
    const WaveBuffer& b = *device.queue.front();
    device.offset = 0;
    // `loops` counts all passes: with 3, plays reaches 1 and 2 and the head starts over, then 3
    // ends it. Both 0 and 1 give a single pass.
    if (looping(b) && ++device.plays < b.loops) {
        return;
    }
    handBackHead(device);
}

// Trailing bytes that do not fill a frame are left out: 10 bytes of 16-bit stereo are 2 frames.
uint32_t wholeFrames(const WaveDevice& device, const WaveBuffer& b) {
    return b.length / device.format.blockAlign;
}

// Plays `frames` frames of the queue, or as many as it holds.
void advance(WaveDevice& device, uint64_t frames) {
    while (frames > 0 && !device.queue.empty()) {
        const uint32_t left = wholeFrames(device, *device.queue.front()) - device.offset / device.format.blockAlign;
        // Strictly less, so a pass ends together with its last frame and not at the next call.
        // With 100 frames left and 150 to play, the pass ends and 50 go on to whatever is the head
        // then. Frames beyond the end of the queue are dropped.
        if (frames < left) {
            device.offset += static_cast<uint32_t>(frames) * device.format.blockAlign;
            return;
        }
        frames -= left;
        endPass(device);
    }
}

// The next frame as 16-bit left and right, or false when nothing is queued.
bool readFrame(WaveDevice& device, int32_t frame[2]) {
    const uint16_t align = device.format.blockAlign;
    // bounded: a pass of a buffer too short for one frame ends at once, and
    // a looping one ends after its passes
    while (!device.queue.empty() && device.offset / align >= wholeFrames(device, *device.queue.front())) {
        endPass(device);
    }
    if (device.queue.empty()) {
        return false;
    }
    const uint8_t* at = device.queue.front()->data + device.offset;
    for (uint16_t c = 0; c < 2; ++c) {
        const uint16_t channel = device.format.channels == 2 ? c : 0;
        if (device.format.bitsPerSample == 8) {
            // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            frame[c] = (static_cast<int32_t>(at[channel]) - 128) * 256;
        } else {
            int16_t sample = 0;
            // Copied instead of read through a cast, since the data need not be aligned for 16
            // bits.
            std::memcpy(&sample, at + channel * 2, sizeof sample);
            frame[c] = sample;
        }
    }
    // Must follow the reads above: playing the last frame may hand the buffer back, and its owner
    // may then reuse the data.
    advance(device, 1);
    return true;
}

// Clears the position and the interpolation frames so that nothing of the old sound leaks into the
// next. Pause and volume stay as they are.
void forget(WaveDevice& device) {
    device.offset = 0;
    device.plays = 0;
    device.pacedCredit = 0;
    device.between = 0;
    std::fill(std::begin(device.before), std::end(device.before), 0);
    std::fill(std::begin(device.after), std::end(device.after), 0);
}

uint32_t countOf(const Devices& d, wave::Consumer consumer) {
    return static_cast<uint32_t>(
        std::count_if(d.open.begin(), d.open.end(), [&](const auto& open) { return open->consumer == consumer; }));
}

void runPacer() {
    Devices& d = devices();
    std::unique_lock lock(d.mutex);
    while (!d.pacerStop) {
        // Releases the mutex while asleep. An early or spurious wake-up does no harm, as it only
        // makes `elapsed` shorter.
        d.changed.wait_for(lock, std::chrono::milliseconds(kPaceMs));
        const Clock::time_point now = Clock::now();
        const auto elapsed =
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now - d.pacedAt).count());
        // Moves on even while a device is paused, so a restarted device does not race through the
        // time it stood still.
        d.pacedAt = now;
        for (const auto& device : d.open) {
            if (device->consumer != wave::Consumer::Paced || device->paused) {
                continue;
            }
            // Microseconds times the rate keep the fraction of a frame: 10000 us at 22050 give
            // 220500000, so 220 frames play and 500000 stays. The next 10 ms then give 221.
            device->pacedCredit += elapsed * device->format.samplesPerSecond;
            advance(*device, device->pacedCredit / kMicrosPerSecond);
            device->pacedCredit %= kMicrosPerSecond;
        }
    }
}

void startPacer() {
    Devices& d = devices();
    // Held through the whole start, so two devices opened at once share one thread.
    std::lock_guard control(d.pacerControl);
    if (d.pacer.joinable()) {
        return;
    }
    {
        std::lock_guard lock(d.mutex);
        // A pacerStop left true by the last stop would end the new thread at once, and an old
        // pacedAt would count the time without a pacer as played.
        d.pacerStop = false;
        d.pacedAt = Clock::now();
    }
    d.pacer = std::thread(runPacer);
}

void stopPacerWhenIdle() {
    Devices& d = devices();
    std::lock_guard control(d.pacerControl);
    {
        std::lock_guard lock(d.mutex);
        // waveOutOpen lists its device before calling startPacer. Either the device is counted
        // here and the pacer stays, or startPacer waits for pacerControl until the join is done
        // and starts a new thread.
        if (!d.pacer.joinable() || countOf(d, wave::Consumer::Paced) > 0) {
            return;
        }
        d.pacerStop = true;
        d.changed.notify_all();
    }
    // Joined with `mutex` released, because runPacer needs it to wake up and see pacerStop.
    d.pacer.join();
}

// Runs `change` on the open device under the lock; kWaveNoDevice when the
// handle is not open.
template <typename Change>
int32_t withDevice(WaveDevice* device, Change change) {
    Devices& d = devices();
    // Held while `change` runs, so `change` must not call a function that locks the same mutex
    // again.
    std::lock_guard lock(d.mutex);
    WaveDevice* open = find(d, device);
    return open == nullptr ? kWaveNoDevice : change(d, *open);
}

}  // namespace

void WaveMessages::post(WaveBuffer* finished) {
    std::lock_guard lock(mutex);
    queue.push_back(finished);
    changed.notify_all();
}

bool WaveMessages::take(WaveBuffer*& finished) {
    std::lock_guard lock(mutex);
    if (queue.empty()) {
        return false;
    }
    finished = queue.front();
    queue.pop_front();
    return true;
}

// Does not tell a buffer, a wake and a timeout apart; the caller learns that from take. `woken`
// stays set until a wait clears it, so a wake that comes just before the wait is not lost.
void WaveMessages::waitFor(uint32_t ms) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return woken || !queue.empty(); });
    woken = false;
}

void WaveMessages::wake() {
    std::lock_guard lock(mutex);
    woken = true;
    changed.notify_all();
}

uint32_t waveOutDeviceCount() {
    Devices& d = devices();
    std::lock_guard lock(d.mutex);
    return d.deviceCount;
}

int32_t waveOutOpen(WaveDevice*& device, uint32_t index, const WaveFormat& format, WaveMessages* owner) {
    device = nullptr;
    if (index >= waveOutDeviceCount()) {
        return kWaveNoDevice;
    }
    if (!playableFormat(format)) {
        return kWaveBadFormat;
    }
    auto opened = std::make_unique<WaveDevice>();
    opened->format = format;
    opened->owner = owner;
    opened->consumer = wave::consumerForNewDevice();
    device = opened.get();
    {
        Devices& d = devices();
        std::lock_guard lock(d.mutex);
        d.open.push_back(std::move(opened));
    }
    // Done after the lock is released, because startPacer takes pacerControl first and `mutex`
    // inside it.
    if (device->consumer == wave::Consumer::Paced) {
        startPacer();
    }
    return kWaveOk;
}

int32_t waveOutClose(WaveDevice* device) {
    Devices& d = devices();
    wave::Consumer consumer = wave::Consumer::Paced;
    uint32_t streamLeft = 0;
    {
        std::lock_guard lock(d.mutex);
        const auto it =
            std::find_if(d.open.begin(), d.open.end(), [&](const auto& open) { return open.get() == device; });
        if (it == d.open.end()) {
            return kWaveNoDevice;
        }
        // A device with buffers still queued stays open; waveOutReset hands them back so that the
        // close can succeed.
        if (!(*it)->queue.empty()) {
            return kWaveStillPlaying;
        }
        consumer = (*it)->consumer;
        d.open.erase(it);
        // Counted under the lock that removed the device, so of two last stream devices closing
        // together only one sees 0.
        streamLeft = countOf(d, wave::Consumer::Stream);
        d.changed.notify_all();
    }
    // Both calls run without the mutex, which the pacer and mixStreamDevices need to finish a
    // round.
    if (consumer == wave::Consumer::Paced) {
        stopPacerWhenIdle();
    } else if (consumer == wave::Consumer::Stream && streamLeft == 0) {
        wave::streamDevicesClosed();
    }
    return kWaveOk;
}

int32_t waveOutPrepare(WaveDevice* device, WaveBuffer& buffer) {
    return withDevice(device, [&](Devices&, WaveDevice&) {
        if (buffer.flags & kWaveInQueue) {
            return kWaveStillPlaying;
        }
        buffer.flags |= kWavePrepared;
        return kWaveOk;
    });
}

int32_t waveOutUnprepare(WaveDevice* device, WaveBuffer& buffer) {
    return withDevice(device, [&](Devices&, WaveDevice&) {
        if (buffer.flags & kWaveInQueue) {
            return kWaveStillPlaying;
        }
        buffer.flags &= ~kWavePrepared;
        return kWaveOk;
    });
}

// A buffer handed back keeps kWavePrepared and can be written again without another prepare.
// kWaveInQueue keeps it from being queued twice, on this device or another.
int32_t waveOutWrite(WaveDevice* device, WaveBuffer& buffer) {
    return withDevice(device, [&](Devices& d, WaveDevice& open) {
        if (!(buffer.flags & kWavePrepared)) {
            return kWaveUnprepared;
        }
        if (buffer.flags & kWaveInQueue) {
            return kWaveStillPlaying;
        }
        buffer.flags = (buffer.flags & ~kWaveDone) | kWaveInQueue;
        open.queue.push_back(&buffer);
        d.changed.notify_all();
        return kWaveOk;
    });
}

int32_t waveOutPause(WaveDevice* device) {
    return withDevice(device, [](Devices&, WaveDevice& open) {
        open.paused = true;
        return kWaveOk;
    });
}

int32_t waveOutRestart(WaveDevice* device) {
    return withDevice(device, [](Devices& d, WaveDevice& open) {
        open.paused = false;
        d.changed.notify_all();
        return kWaveOk;
    });
}

int32_t waveOutReset(WaveDevice* device) {
    return withDevice(device, [](Devices&, WaveDevice& open) {
        // Uses handBackHead and not endPass, so a looping head goes back at once, whatever passes
        // it has left. The owner gets the buffers in the order they were written.
        while (!open.queue.empty()) {
            handBackHead(open);
        }
        forget(open);
        return kWaveOk;
    });
}

int32_t waveOutSetVolume(WaveDevice* device, uint32_t volume) {
    return withDevice(device, [&](Devices&, WaveDevice& open) {
        open.volume = volume;
        return kWaveOk;
    });
}

namespace wave {

// Adds to `mix`, which holds interleaved left and right, and neither clears nor clamps it. A
// paused device keeps its position and adds nothing.
void mixStreamDevices(int32_t* mix, uint32_t frames, uint32_t rate) {
    Devices& d = devices();
    std::lock_guard lock(d.mutex);
    for (const auto& open : d.open) {
        WaveDevice& device = *open;
        if (device.consumer != Consumer::Stream || device.paused || rate == 0) {
            continue;
        }
        // Source frames per output frame in 16.16: 22050 into 44100 gives 32768, so each source
        // frame spans two output frames.
        const uint32_t step = static_cast<uint32_t>((uint64_t{device.format.samplesPerSecond} << 16) / rate);
        const int32_t gain[2] = {static_cast<int32_t>(device.volume & 0xFFFF),
                                 static_cast<int32_t>(device.volume >> 16)};
        for (uint32_t i = 0; i < frames; ++i) {
            for (int c = 0; c < 2; ++c) {
                const int32_t at =
                    device.before[c] +
                    static_cast<int32_t>((int64_t{device.after[c] - device.before[c]} * device.between) >> 16);
                // The full gain 0xFFFF is just under one: a sample of 1000 adds 999.
                mix[2 * i + c] += static_cast<int32_t>((int64_t{at} * gain[c]) >> 16);
            }
            device.between += step;
            // A loop because a fast source can pass several frames in one step: 44100 into 22050
            // takes two each time.
            while (device.between >= 0x10000) {
                device.between -= 0x10000;
                std::copy(std::begin(device.after), std::end(device.after), device.before);
                // An empty queue feeds zeros, so the output slides from the last sample down to
                // silence.
                if (!readFrame(device, device.after)) {
                    std::fill(std::begin(device.after), std::end(device.after), 0);
                }
            }
        }
    }
}

void setDeviceCount(uint32_t count) {
    Devices& d = devices();
    std::lock_guard lock(d.mutex);
    d.deviceCount = count;
}

uint32_t openDevices() {
    Devices& d = devices();
    std::lock_guard lock(d.mutex);
    return static_cast<uint32_t>(d.open.size());
}

bool viewDevice(const WaveDevice* device, DeviceView& out) {
    Devices& d = devices();
    std::lock_guard lock(d.mutex);
    const WaveDevice* open = find(d, device);
    if (open == nullptr) {
        return false;
    }
    out = {open->format, open->volume, open->paused, static_cast<uint32_t>(open->queue.size())};
    return true;
}

// Stands in for a consumer: takes the head buffer whole, without playing its loops, and waits up
// to timeoutMs for one. A paused device hands back nothing.
bool handBack(WaveDevice* device, HandedBack& out, uint32_t timeoutMs) {
    Devices& d = devices();
    std::unique_lock lock(d.mutex);
    WaveDevice* open = nullptr;
    const bool ready = d.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        // Looked up again at each wake-up, because the wait releases the mutex and the device may
        // be closed meanwhile.
        open = find(d, device);
        return open == nullptr || (!open->paused && !open->queue.empty());
    });
    if (!ready || open == nullptr) {
        return false;
    }
    const WaveBuffer& b = *open->queue.front();
    out.data = b.data;
    out.length = b.length;
    out.flags = b.flags;
    out.loops = b.loops;
    // Copied before handBackHead, after which the owner may reuse the memory behind out.data.
    out.bytes.assign(b.data, b.data + b.length);
    handBackHead(*open);
    return true;
}

}  // namespace wave
}  // namespace platform
