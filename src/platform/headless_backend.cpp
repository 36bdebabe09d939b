// The headless backend: a window that exists only as a size and a last
// frame, messages from a script, an in-memory registry and a manual clock
// that advances a fifteenth of a second per presented frame, so that runs
// are repeatable and animations move as they would on the handset.

#include <deque>
#include <iterator>
#include <map>
#include <vector>

#include "platform/headless.h"
#include "platform/internal/bluetooth_sockets.h"
#include "platform/internal/posix_support.h"
#include "platform/link_settings.h"

namespace platform {
namespace {

constexpr uint32_t kFramesPerSecond = 15;

struct ScheduledMessage {
    uint32_t frame;
    Message message;
};

struct HeadlessState {
    uint32_t rotation = 0;
    bool windowOpen = false;
    bool failNextWindow = false;
    int width = 0;
    int height = 0;
    uint32_t frames = 0;
    uint32_t pictures = 0;
    std::vector<uint16_t> lastFrame;  // what the window shows
    int lastWidth = 0;
    int lastHeight = 0;
    std::deque<ScheduledMessage> queue;
    std::map<std::string, uint32_t> registry;
    std::string folder = posix::executableFolder();
    headless::PresentHook presentHook;
};

HeadlessState& state() {
    static HeadlessState s;
    return s;
}

void queueNow(const Message& message) {
    state().queue.push_back({0, message});
}

// The clock starts manual before anything asks for the time.
[[maybe_unused]] const bool kClockReady = (useManualClock(1000), true);

}  // namespace

uint32_t queryDisplayRotation() {
    return state().rotation;
}

void setDisplayRotation(uint32_t rotation) {
    state().rotation = rotation;
    if (state().windowOpen) {
        queueNow({MessageType::Size, state().width, state().height, 0});
    }
}

bool createWindow(const char*, int width, int height) {
    HeadlessState& s = state();
    if (s.failNextWindow) {
        s.failNextWindow = false;
        return false;
    }
    s.windowOpen = true;
    s.width = width;
    s.height = height;
    queueNow({MessageType::Create, 0, 0, 0});
    return true;
}

void destroyWindow() {
    if (state().windowOpen) {
        state().windowOpen = false;
        queueNow({MessageType::Destroy, 0, 0, 0});
    }
}

void showWindow() {}

namespace {

// One main-loop pass reached the window: the clock moves on by a fifteenth
// of a second and the hook sees what the window shows.
void finishFrame() {
    HeadlessState& s = state();
    ++s.frames;
    if (manualClockActive()) {
        // 1000 / 15 ms per frame without drifting: frame n ends at n * 1000 / 15.
        const uint32_t before = (s.frames - 1) * 1000 / kFramesPerSecond;
        const uint32_t after = s.frames * 1000 / kFramesPerSecond;
        advanceManualClock(after - before);
    }
    if (s.presentHook) {
        s.presentHook(s.lastFrame.empty() ? nullptr : s.lastFrame.data(), s.lastWidth, s.lastHeight);
    }
}

}  // namespace

void presentFrame(const uint16_t* pixels, int width, int height) {
    HeadlessState& s = state();
    if (pixels != nullptr && width > 0 && height > 0) {
        s.lastFrame.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
        s.lastWidth = width;
        s.lastHeight = height;
    }
    ++s.pictures;
    finishFrame();
}

void keepLastFrame() {
    finishFrame();
}

bool peekMessage(Message& out) {
    HeadlessState& s = state();
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (it->frame <= s.frames) {
            out = it->message;
            s.queue.erase(it);
            return true;
        }
    }
    return false;
}

void postQuitMessage(int32_t code) {
    queueNow({MessageType::Quit, 0, 0, code});
}

bool claimSingleInstance(const char*) {
    return true;  // headless runs side by side (tests run in parallel)
}

void releaseSingleInstance() {}

bool registryReadDword(const std::string& keyPath, const std::string& name, uint32_t& value) {
    const auto it = state().registry.find(keyPath + "/" + name);
    if (it == state().registry.end()) {
        return false;
    }
    value = it->second;
    return true;
}

bool registryWriteDword(const std::string& keyPath, const std::string& name, uint32_t value) {
    state().registry[keyPath + "/" + name] = value;
    return true;
}

std::string programFolder() {
    return state().folder;
}

namespace headless {

void reset() {
    state() = HeadlessState{};
    useManualClock(1000);
    resetWaveOut();
    resetLinkSettings();
    bluetooth::dropLocalRadio();
}

void setProgramFolder(const std::string& folder) {
    state().folder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

void scheduleMessage(uint32_t frame, const Message& message) {
    std::deque<ScheduledMessage>& queue = state().queue;
    // Keep the queue ordered by frame, stable within a frame.
    auto it = queue.end();
    while (it != queue.begin() && std::prev(it)->frame > frame) {
        --it;
    }
    queue.insert(it, {frame, message});
}

uint32_t presentedFrames() {
    return state().frames;
}

uint32_t newPictures() {
    return state().pictures;
}

void setPresentHook(PresentHook hook) {
    state().presentHook = std::move(hook);
}

void failNextWindow() {
    state().failNextWindow = true;
}

bool windowOpen() {
    return state().windowOpen;
}

int windowWidth() {
    return state().width;
}

int windowHeight() {
    return state().height;
}

}  // namespace headless
}  // namespace platform
