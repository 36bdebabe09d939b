#pragma once
// The game's whole view of the operating system. Game code includes this and
// nothing of SDL or POSIX; the backend (sdl for the game, headless for tests
// and tools) is chosen by which platform library an executable links.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// ---- Clock ---------------------------------------------------------------

// Milliseconds since an arbitrary start; a 32-bit count that wraps.
uint32_t tickCount();
void sleepMs(uint32_t ms);

// A manual clock replaces the real one until useRealClock(): tickCount()
// answers the manual time, and sleepMs() advances it instead of sleeping.
void useManualClock(uint32_t startMs);
void advanceManualClock(uint32_t ms);
void useRealClock();
bool manualClockActive();

// ---- Window and display --------------------------------------------------

// Display rotation as the handset reports it: 0 none, 1 a quarter turn,
// 2 a half turn, 4 three quarters.
uint32_t queryDisplayRotation();
// Turns the display; the window gets a Size message, as a real turn would.
void setDisplayRotation(uint32_t rotation);

// The one game window, of the given size in window pixels. Queues a Create
// message. False when no window can be made.
bool createWindow(const char* title, int width, int height);
void destroyWindow();
void showWindow();
// Shows a frame of RGB565 pixels, `width` by `height`, rows contiguous.
// The sdl backend lets at most 15 frames a second through.
void presentFrame(const uint16_t* pixels, int width, int height);
// A main-loop pass with nothing new to show (the display reports a half
// turn): the window keeps its last picture, and the pace and the frame
// count go on as for presentFrame.
void keepLastFrame();

// ---- Messages --------------------------------------------------------------

enum class MessageType : uint8_t {
    Create,
    Destroy,  // the window was closed
    Size,     // the display turned; the window keeps its size
    SetFocus,
    KillFocus,
    PenDown,  // x, y in window pixels
    PenMove,
    PenUp,
    Quit,  // code carries the exit code
};

struct Message {
    MessageType type = MessageType::Quit;
    int32_t x = 0;
    int32_t y = 0;
    int32_t code = 0;
};

// Takes the oldest waiting message without blocking.
bool peekMessage(Message& out);
void postQuitMessage(int32_t code);

// ---- Single instance -----------------------------------------------------

// True when this is the only running copy of the game; otherwise the running
// copy is asked to raise its window and the answer is false.
bool claimSingleInstance(const char* name);
void releaseSingleInstance();

// ---- Registry --------------------------------------------------------------

// A small persistent store of 32-bit values under a key path such as
// "ControlPanel/MotionSensor".
bool registryReadDword(const std::string& keyPath, const std::string& name, uint32_t& value);
bool registryWriteDword(const std::string& keyPath, const std::string& name, uint32_t value);

// ---- Files -----------------------------------------------------------------

// The folder of the game executable, ending in '/'.
std::string programFolder();

enum class FileRead : uint8_t {
    Ok,
    Missing,  // no such file
    Failed,   // it exists but cannot be read, or is larger than asked
};

// Reads a whole file of at most maxBytes into `out`. Anything at the path
// that is not a regular file (a named pipe, a device, a folder) is Failed,
// found without waiting on it.
FileRead readFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes);
// Opens a regular file for reading ("rb"); null when it is missing, cannot
// be opened or is not a regular file, which is found without waiting on it.
std::FILE* openRegularFile(const std::string& path);
// Replaces the file at `path` with `size` bytes: they are written to a new
// file beside it ("<path>.XXXXXX"), flushed to the disk and renamed into
// place, so that any failure leaves the old file as it was. New files left
// behind by an earlier replacement that never finished are removed first.
// False on failure.
bool replaceFile(const std::string& path, const void* data, size_t size);

// ---- Wave-out audio -----------------------------------------------------

// A device's PCM format, field by field as a WAV file's format record holds
// it. Devices take PCM (tag 1) of 8 or 16 bits, 1 or 2 channels and a
// common rate (8000, 11025, 16000, 22050, 32000, 44100 or 48000 Hz), with
// the alignment and byte rate that follow from them; they refuse any other.
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;  // bytes of one frame
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;  // ignored for PCM
};

enum WaveBufferFlag : uint32_t {
    kWaveDone = 1,       // handed back by the device
    kWavePrepared = 2,   // ready to be written
    kWaveBeginLoop = 4,  // with kWaveEndLoop: the buffer plays `loops` times
    kWaveEndLoop = 8,
    kWaveInQueue = 16,  // held by the device
};

// One buffer of PCM frames. The owner keeps it and its data in place from
// the write until the device hands it back; the device changes only flags.
struct WaveBuffer {
    uint8_t* data = nullptr;
    uint32_t length = 0;  // bytes; a partial frame at the end is not played
    uint32_t flags = 0;   // WaveBufferFlag bits
    uint32_t loops = 0;   // plays of a looping buffer (0 plays it once)
};

// The message queue of the thread that owns a device: every buffer the
// device has finished, in the order finished.
class WaveMessages {
public:
    // By the device.
    void post(WaveBuffer* finished);
    // The oldest message without waiting; false when there is none.
    bool take(WaveBuffer*& finished);
    // Waits until a message is waiting or wake() was called, at most ms.
    void waitFor(uint32_t ms);
    void wake();

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<WaveBuffer*> queue;
    bool woken = false;
};

struct WaveDevice;  // an open device; its handle

enum WaveResult : int32_t {
    kWaveOk = 0,
    kWaveNoDevice = -1,      // no such device, or a handle that is not open
    kWaveBadFormat = -2,     // a format the device does not play
    kWaveUnprepared = -3,    // a buffer written before it was prepared
    kWaveStillPlaying = -4,  // the device still holds the buffer (or buffers)
};

uint32_t waveOutDeviceCount();
// Opens device `index` (0 up to the count) in `format`; finished buffers
// are posted to `owner`, or only flagged done when it is null. A device
// starts playing (not paused) at full volume.
int32_t waveOutOpen(WaveDevice*& device, uint32_t index, const WaveFormat& format, WaveMessages* owner);
// Refused while buffers are still queued (reset first).
int32_t waveOutClose(WaveDevice* device);
int32_t waveOutPrepare(WaveDevice* device, WaveBuffer& buffer);
int32_t waveOutUnprepare(WaveDevice* device, WaveBuffer& buffer);
// Queues a prepared buffer; buffers play in the order written.
int32_t waveOutWrite(WaveDevice* device, WaveBuffer& buffer);
int32_t waveOutPause(WaveDevice* device);
int32_t waveOutRestart(WaveDevice* device);
// Stops playing and hands back every queued buffer, in order.
int32_t waveOutReset(WaveDevice* device);
// Left channel's gain in the low 16 bits, the right's in the high 16 bits;
// 0xFFFF is full volume.
int32_t waveOutSetVolume(WaveDevice* device, uint32_t volume);

}  // namespace platform
