// The sdl backend: the game's window on a desktop. The window shows the
// handset screen as a person holding it would see it; the mouse is the stylus.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/internal/posix_support.h"
#include "platform/platform.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The handset's display paced the game at 15 frames a second; race time
// counts ticks on that pace.
constexpr auto kFrameInterval = std::chrono::microseconds(1000000 / 15);

struct SdlState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    int width = 0;
    int height = 0;
    bool penDown = false;
    uint32_t rotation = initialRotation();
    SteadyClock::time_point lastPresent{};
    std::deque<Message> queue;

    static uint32_t initialRotation() {
        // A desktop screen lies on its side compared with the handset held
        // upright, so the window starts as the landscape 800 by 480.
        const char* env = std::getenv("OSTRAVEL_ROTATION");
        if (env == nullptr) {
            return 1;
        }
        const long value = std::strtol(env, nullptr, 10);
        return (value == 0 || value == 1 || value == 2 || value == 4) ? static_cast<uint32_t>(value) : 1;
    }
};

SdlState& state() {
    static SdlState s;
    return s;
}

void queue(MessageType type, int32_t x = 0, int32_t y = 0, int32_t code = 0) {
    state().queue.push_back({type, x, y, code});
}

void raiseWindow() {
    if (state().window != nullptr) {
        SDL_RestoreWindow(state().window);
        SDL_RaiseWindow(state().window);
    }
}

void translateEvent(const SDL_Event& event) {
    SdlState& s = state();
    switch (event.type) {
        case SDL_QUIT:
            destroyWindow();
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                destroyWindow();
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                queue(MessageType::SetFocus);
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                queue(MessageType::KillFocus);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                s.penDown = true;
                queue(MessageType::PenDown, event.button.x, event.button.y);
            }
            break;
        case SDL_MOUSEMOTION:
            if (s.penDown) {
                queue(MessageType::PenMove, event.motion.x, event.motion.y);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && s.penDown) {
                s.penDown = false;
                queue(MessageType::PenUp, event.button.x, event.button.y);
            }
            break;
        default:
            break;
    }
}

std::string registryPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config != nullptr && config[0] != '\0') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home != nullptr ? home : ".") + "/.config";
    }
    return folder + "/ostravel/registry";
}

std::map<std::string, uint32_t> readRegistry() {
    std::map<std::string, uint32_t> values;
    std::ifstream in(registryPath());
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        char* end = nullptr;
        const unsigned long value = std::strtoul(line.c_str() + eq + 1, &end, 10);
        if (end != line.c_str() + eq + 1) {
            values[line.substr(0, eq)] = static_cast<uint32_t>(value);
        }
    }
    return values;
}

}  // namespace

uint32_t queryDisplayRotation() {
    return state().rotation;
}

void setDisplayRotation(uint32_t rotation) {
    state().rotation = rotation;
    if (state().window != nullptr) {
        queue(MessageType::Size, state().width, state().height);
    }
}

bool createWindow(const char* title, int width, int height) {
    SdlState& s = state();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Ostravel: no display (%s)\n", SDL_GetError());
        return false;
    }
    s.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (s.window != nullptr) {
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
        if (s.renderer == nullptr) {
            s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (s.window == nullptr || s.renderer == nullptr) {
        std::fprintf(stderr, "Ostravel: cannot open the window (%s)\n", SDL_GetError());
        destroyWindow();
        s.queue.clear();
        return false;
    }
    // Mouse positions arrive in window pixels even if a desktop scales it.
    SDL_RenderSetLogicalSize(s.renderer, width, height);
    s.width = width;
    s.height = height;
    queue(MessageType::Create);
    return true;
}

void destroyWindow() {
    SdlState& s = state();
    if (s.window == nullptr) {
        return;
    }
    if (s.texture != nullptr) {
        SDL_DestroyTexture(s.texture);
    }
    if (s.renderer != nullptr) {
        SDL_DestroyRenderer(s.renderer);
    }
    SDL_DestroyWindow(s.window);
    s.texture = nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    queue(MessageType::Destroy);
}

void showWindow() {
    if (state().window != nullptr) {
        SDL_ShowWindow(state().window);
        raiseWindow();
    }
}

namespace {

// Shows the texture (the last frame) at the handset's pace.
void showAtPace() {
    SdlState& s = state();
    SDL_RenderClear(s.renderer);
    if (s.texture != nullptr) {
        SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    }
    const auto due = s.lastPresent + kFrameInterval;
    const auto now = SteadyClock::now();
    if (now < due) {
        std::this_thread::sleep_until(due);
    }
    SDL_RenderPresent(s.renderer);
    s.lastPresent = std::max(due, now);
}

}  // namespace

void presentFrame(const uint16_t* pixels, int width, int height) {
    SdlState& s = state();
    if (s.renderer == nullptr) {
        return;
    }
    if (s.texture == nullptr || s.textureWidth != width || s.textureHeight != height) {
        if (s.texture != nullptr) {
            SDL_DestroyTexture(s.texture);
        }
        s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
        s.textureWidth = width;
        s.textureHeight = height;
    }
    if (s.texture != nullptr) {
        SDL_UpdateTexture(s.texture, nullptr, pixels, width * 2);
    }
    showAtPace();
}

void keepLastFrame() {
    if (state().renderer != nullptr) {
        showAtPace();
    }
}

bool peekMessage(Message& out) {
    SdlState& s = state();
    if (posix::takeRaiseRequest()) {
        raiseWindow();
    }
    if (s.window != nullptr) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            translateEvent(event);
        }
    }
    if (s.queue.empty()) {
        return false;
    }
    out = s.queue.front();
    s.queue.pop_front();
    return true;
}

void postQuitMessage(int32_t code) {
    queue(MessageType::Quit, 0, 0, code);
}

bool claimSingleInstance(const char* name) {
    return posix::claimInstance(name);
}

void releaseSingleInstance() {
    posix::releaseInstance();
}

bool registryReadDword(const std::string& keyPath, const std::string& name, uint32_t& value) {
    const auto values = readRegistry();
    const auto it = values.find(keyPath + "/" + name);
    if (it == values.end()) {
        return false;
    }
    value = it->second;
    return true;
}

bool registryWriteDword(const std::string& keyPath, const std::string& name, uint32_t value) {
    auto values = readRegistry();
    values[keyPath + "/" + name] = value;
    const std::string path = registryPath();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ostringstream text;
    for (const auto& [key, v] : values) {
        text << key << '=' << v << '\n';
    }
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        if (!out) {
            return false;
        }
        out << text.str();
        if (!out.flush()) {
            return false;
        }
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

std::string programFolder() {
    return posix::executableFolder();
}

}  // namespace platform
