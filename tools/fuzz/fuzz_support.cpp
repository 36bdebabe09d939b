/*
 * Gives each fuzz run a clean program, a private folder of files and, through AppScope, an
 * application object with or without a screen. A run calls beginRun first, because that empties
 * the folder, then places its files, then makes the AppScope. Folders, the demo data set and the
 * screen buffers outlive a run, since making them each time is slow. The back buffer helpers
 * compare pixels with a known fill. A failure of the setup itself aborts the process, just as a
 * broken check does.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "common/program_reset.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/program.h"
#include "core/render_setup.h"
#include "packbuild/data_set.h"
#include "packbuild/pack_writer.h"
#include "platform/headless.h"
#include "scene/engine3d.h"

namespace fuzz {
namespace {

std::string makeFolder() {
    // Saves sync their file: on a disk that costs milliseconds a run, so
    // memory is the default. libFuzzer may end a timed run without the
    // destructors that remove the folder: the fuzz script points TMPDIR at a
    // folder of its own, which it removes.
    std::error_code error;
    const char* tmpdir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string base = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "";
    if (base.empty()) {
        base = std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
    }
    std::string pattern = base + "/ostravel-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "fuzz: cannot make a program folder under %s\n", base.c_str());
        std::abort();
    }
    // Callers append file names directly, so the slash must stay.
    return pattern + "/";
}

// The folder, removed with everything in it when the process ends.
struct OwnedFolder {
    OwnedFolder() = default;
    // A copy would remove the same folder a second time, while the other object still used it.
    OwnedFolder(const OwnedFolder&) = delete;
    OwnedFolder& operator=(const OwnedFolder&) = delete;
    ~OwnedFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    const std::string path = makeFolder();
};

// The screen buffers, kept between runs: made afresh they cost a run more
// than most harnesses do. A run gets them cleared, as new ones are.
struct ScreenStash {
    std::vector<uint16_t> backBuffer, turnedFrame, uprightFrame, landscapeFrame;

    // Swaps rather than copies, so the allocations move to the display and the stash keeps what
    // the display held. In the first run the stash is still empty and there is nothing to clear.
    void lend() {
        core::Display& d = core::display();
        for (auto [from, to] :
             {std::pair{&backBuffer, &d.backBuffer}, std::pair{&turnedFrame, &d.turnedFrame},
              std::pair{&uprightFrame, &d.uprightFrame}, std::pair{&landscapeFrame, &d.landscapeFrame}}) {
            if (!from->empty()) {
                std::memset(from->data(), 0, from->size() * sizeof(uint16_t));
            }
            to->swap(*from);
        }
    }
    void takeBack() {
        core::Display& d = core::display();
        backBuffer.swap(d.backBuffer);
        turnedFrame.swap(d.turnedFrame);
        uprightFrame.swap(d.uprightFrame);
        landscapeFrame.swap(d.landscapeFrame);
    }
};

ScreenStash& screenStash() {
    static ScreenStash stash;
    return stash;
}

}  // namespace

const std::string& programFolder() {
    static const OwnedFolder folder;
    return folder.path;
}

namespace {

const std::string& demoDataFolder() {
    // A folder apart from programFolder(), so that beginRun's emptying removes the links but not
    // the files behind them.
    static const OwnedFolder demo;
    // The static's initializer runs on the first call alone; later calls just return the path.
    static const bool written = packbuild::writeDemoDataSet(demo.path);
    if (!written) {
        std::fprintf(stderr, "fuzz: cannot write the demo data set\n");
        std::abort();
    }
    return demo.path;
}

}  // namespace

void writeDemoDataSetOnce() {
    demoDataFolder();
}

// Needs a folder that beginRun has emptied: a hard link cannot replace an existing name, and the
// failure aborts. `except` must not be null. A link shares its bytes with the stored set, so
// writing to a linked name would change that file for later runs too; the harness's own file has
// to be the one left out.
void placeDemoDataSet(const char* except) {
    const std::string& demo = demoDataFolder();
    for (const std::string& name : packbuild::demoDataFiles()) {
        std::error_code error;
        if (name != except) {
            const std::filesystem::path link = programFolder() + name;
            std::filesystem::create_directories(link.parent_path(), error);  // the music's folder
            // This call sets the error anew, so a parent folder that could not be made shows up
            // here as a failed link.
            std::filesystem::create_hard_link(demo + name, link, error);
        }
        if (error) {
            std::fprintf(stderr, "fuzz: cannot link %s: %s\n", name.c_str(), error.message().c_str());
            std::abort();
        }
    }
}

void beginRun() {
    // The reset comes before the folder and the module paths are set, so that it cannot undo them.
    tools::resetProgramState();
    std::srand(1);  // the race camera's shake draws from rand()
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(programFolder(), ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
    platform::headless::setProgramFolder(programFolder());
    core::initModulePaths();
}

// Replaces a file of that name. A folder within `name` must already exist, as opening the stream
// makes none.
void writeProgramFile(const char* name, const uint8_t* data, size_t size) {
    const std::string path = programFolder() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Tested after close, so that a failed open, write or final flush is caught alike.
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

void writePackFile(const char* name, const uint8_t* data, size_t size) {
    constexpr int kFastestLevel = 1;  // a pack every run: speed over size
    const packbuild::Bytes container =
        packbuild::writePackContainer(packbuild::Bytes(data, data + size), {0, 0}, kFastestLevel);
    // The file holds the container, so readProgramFile gives back those bytes and not `data`.
    writeProgramFile(name, container.data(), container.size());
}

std::vector<uint8_t> readProgramFile(const char* name) {
    // A stream that did not open yields no bytes, so a missing file and an empty one look alike.
    std::ifstream in(programFolder() + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

// Both bytes alike, so that a byte fill makes it.
constexpr uint8_t kUntouchedByte = 0xA5;

// Whether pixels [first, first + count) of the back buffer hold the fill.
bool untouched(size_t first, size_t count) {
    // One frame of fill, built once; count may not exceed kFramePixels. A draw that writes the
    // fill's own colour, 0xA5A5, goes unnoticed.
    static const std::vector<uint8_t> fill(2 * static_cast<size_t>(core::kFramePixels), kUntouchedByte);
    const std::vector<uint16_t>& pixels = core::display().backBuffer;
    return count == 0 || std::memcmp(pixels.data() + first, fill.data(), count * sizeof(uint16_t)) == 0;
}

}  // namespace

void fillBackBuffer() {
    std::vector<uint16_t>& pixels = core::display().backBuffer;
    std::memset(pixels.data(), kUntouchedByte, pixels.size() * sizeof(uint16_t));
}

bool backBufferUntouched() {
    return untouched(0, core::display().backBuffer.size());
}

// Needs 0 <= x0 <= x1 <= gameWidth, since the casts would turn a negative width into a huge count;
// y0 and y1 may lie off the screen. With a width of 10, x0 = 2 and x1 = 5, row 3 starts at pixel
// 30 and is checked at 30 to 31 and 35 to 39. Rows above and below the rectangle are checked
// whole.
bool backBufferUntouchedOutside(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const core::Display& d = core::display();
    const auto w = static_cast<size_t>(d.gameWidth);
    for (int32_t y = 0; y < d.gameHeight; ++y) {
        const size_t row = static_cast<size_t>(y) * w;
        const bool across = y >= y0 && y < y1;
        if (!(across ? untouched(row, static_cast<size_t>(x0)) && untouched(row + x1, w - static_cast<size_t>(x1))
                     : untouched(row, w))) {
            return false;
        }
    }
    return true;
}

void fail(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, condition);
    std::abort();
}

// Scopes must not overlap, as they share one display, one stash and one application object. The
// buffers come first, then the application, and last the canvas binding and renderer setup that
// need both.
AppScope::AppScope(Screen screen) : screen_(screen) {
    if (screen_ != Screen::kWithout) {
        screenStash().lend();
    }
    if (screen_ == Screen::kWith && !core::createScreenBuffers()) {
        std::fprintf(stderr, "fuzz: the screen buffers and the renderer cannot be made\n");
        std::abort();
    }
    // Buffers lent from an earlier run are already cleared, so only an empty one is allocated.
    if (screen_ == Screen::kCanvas && core::display().backBuffer.empty()) {
        core::display().backBuffer.assign(core::kFramePixels, 0);
    }
    app_ = core::startGameApp();
    if (app_ == nullptr || core::initGameApp(*app_) != 0) {
        std::fprintf(stderr, "fuzz: the application object does not start\n");
        std::abort();
    }
    if (screen_ != Screen::kWithout) {
        core::bindScreenCanvas(*app_);
    }
    if (screen_ == Screen::kWith) {
        core::applyRendererDefaults();
        scene::engine3D()->resetEngine3D();
    }
}

// Undoes the constructor in reverse: application, renderer, then buffers.
AppScope::~AppScope() {
    core::abandonGameApp();
    if (screen_ == Screen::kWith) {
        core::releaseRenderer();
    }
    if (screen_ != Screen::kWithout) {
        // Must precede the release, so that the stash takes the allocations and the next run can
        // reuse them.
        screenStash().takeBack();
        core::releaseScreenBuffers();
    }
}

}  // namespace fuzz
