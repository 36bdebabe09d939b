#pragma once
// What every fuzz harness shares: a private program folder for the files
// the loaders open, the reset that makes each run start from a fresh
// program, and the check that turns a broken promise of a loader into a
// crash that the fuzzer reports and keeps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace core {
class GameApp;
}

namespace fuzz {

// Starts one run: every program-wide record back to its start, and the
// program folder pointed at this process's own folder, emptied. Nothing of
// the previous run survives it.
void beginRun();

// The program folder of this process, ending in '/'. It lives in memory
// where the machine offers that (saves sync their file), and goes at exit.
const std::string& programFolder();

// Writes `name` in the program folder with the bytes given.
void writeProgramFile(const char* name, const uint8_t* data, size_t size);
// Writes `name` as a pack container around `data`: the harness hands the
// fuzzer the decompressed bytes that the loader parses, which compressed
// bytes would hide from it.
void writePackFile(const char* name, const uint8_t* data, size_t size);
// Puts the demo data set into the program folder, every file but `except`,
// so that a harness runs the game's own loads with its input in the place
// of that one file. The set is written once per process, then linked.
void placeDemoDataSet(const char* except);
// Writes the set placeDemoDataSet links from, when it is not written yet.
void writeDemoDataSetOnce();
// The bytes of `name` in the program folder; empty when it is missing.
std::vector<uint8_t> readProgramFile(const char* name);

// The back buffer of a run that draws, for the checks of what a draw
// may touch: filled with one colour, then compared against it, on the
// whole screen or outside a rectangle (right and bottom exclusive).
void fillBackBuffer();
bool backBufferUntouched();
bool backBufferUntouchedOutside(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

[[noreturn]] void fail(const char* file, int line, const char* condition);

// Whether a run draws. With the canvas, the back buffer and the canvas over
// it, for what draws through the canvas alone; with the screen, also the
// blit state and the renderer, built around the application object as the
// program entry builds them and released after it.
enum class Screen { kWithout, kCanvas, kWith };

// The application object of one run, started as the boot starts it and
// ended without the save of a normal exit, so a run writes only what the
// harness asks for.
class AppScope {
public:
    explicit AppScope(Screen screen = Screen::kWithout);
    AppScope(const AppScope&) = delete;
    AppScope& operator=(const AppScope&) = delete;
    ~AppScope();

    core::GameApp& app() { return *app_; }

private:
    Screen screen_;
    core::GameApp* app_ = nullptr;
};

}  // namespace fuzz

// A promise of the code under test; a broken one aborts the run, so the
// fuzzer stores the input as a crash.
#define FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : ::fuzz::fail(__FILE__, __LINE__, #condition))
