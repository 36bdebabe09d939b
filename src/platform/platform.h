#pragma once
// The game's whole view of the operating system. Game code includes this and
// nothing of SDL or POSIX; the backend (sdl for the game, headless for tests
// and tools) is chosen by which platform library an executable links.

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

}  // namespace platform
