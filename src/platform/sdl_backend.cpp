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
#include <string>
#include <thread>

#include "platform/internal/pixel_formats.h"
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
    // Frames reach the window through the renderer where its drawing is done
    // by a GPU; otherwise (renderer null) the 16-bit frame is converted once
    // into the window's own surface.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool windowSurface = false;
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

namespace {

// True when the renderer's drawing is done by a GPU. An OpenGL renderer on
// Mesa's software rasterisers (llvmpipe, softpipe, swrast: a display with
// no GPU, such as Xvfb) draws on the processor, with threads of its own,
// far more than the frame's conversion into the window's surface costs.
bool drawsOnAGpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_ACCELERATED) == 0) {
        return false;
    }
    const std::string name = info.name != nullptr ? info.name : "";
    if (name.rfind("opengl", 0) != 0) {
        return true;  // no way to ask further: trust the renderer's word
    }
    // The renderer's GL context is current once it is made.
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = getString != nullptr ? getString(kGlRenderer) : nullptr;
    const std::string gl = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (gl.find(software) != std::string::npos) {
            return false;
        }
    }
    return !gl.empty();
}

// The renderer where a GPU draws for it; otherwise the window's surface.
bool chooseHandOver(SdlState& s, int width, int height) {
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
    if (s.renderer != nullptr && drawsOnAGpu(s.renderer)) {
        // Mouse positions arrive in window pixels even if a desktop scales it.
        SDL_RenderSetLogicalSize(s.renderer, width, height);
        return true;
    }
    if (s.renderer != nullptr) {
        SDL_DestroyRenderer(s.renderer);
        s.renderer = nullptr;
    }
    // Left to itself SDL would put the window's surface on a texture of a
    // renderer again: the same software GL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    s.windowSurface = SDL_GetWindowSurface(s.window) != nullptr;
    if (s.windowSurface) {
        return true;
    }
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (s.renderer != nullptr) {
        SDL_RenderSetLogicalSize(s.renderer, width, height);
    }
    return s.renderer != nullptr;
}

}  // namespace

bool createWindow(const char* title, int width, int height) {
    SdlState& s = state();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Ostravel: no display (%s)\n", SDL_GetError());
        return false;
    }
    s.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (s.window == nullptr || !chooseHandOver(s, width, height)) {
        std::fprintf(stderr, "Ostravel: cannot open the window (%s)\n", SDL_GetError());
        destroyWindow();
        s.queue.clear();
        return false;
    }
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
    s.windowSurface = false;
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

// Shows the last frame at the handset's pace: the texture through the
// renderer, or the window's surface as it stands.
void showAtPace() {
    SdlState& s = state();
    if (s.renderer != nullptr) {
        SDL_RenderClear(s.renderer);
        if (s.texture != nullptr) {
            SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
        }
    }
    const auto due = s.lastPresent + kFrameInterval;
    const auto now = SteadyClock::now();
    if (now < due) {
        std::this_thread::sleep_until(due);
    }
    if (s.renderer != nullptr) {
        SDL_RenderPresent(s.renderer);
    } else {
        SDL_UpdateWindowSurface(s.window);
    }
    s.lastPresent = std::max(due, now);
}

// The frame converted into the window's surface; a frame of another size
// than the window (a turn of the display that the window has not followed)
// is stretched over it, as the renderer stretches its texture.
void copyToWindowSurface(const uint16_t* pixels, int width, int height) {
    SDL_Surface* surface = SDL_GetWindowSurface(state().window);
    if (surface == nullptr) {
        return;
    }
    if (width != surface->w || height != surface->h) {
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint16_t*>(pixels), width, height, 16,
                                                                width * 2, SDL_PIXELFORMAT_RGB565);
        if (frame != nullptr) {
            SDL_BlitScaled(frame, nullptr, surface, nullptr);
            SDL_FreeSurface(frame);
        }
        return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return;
    }
    const uint32_t format = surface->format->format;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        // The usual window of 24 or 32 bits: the same words as SDL's
        // conversion, a few times faster.
        for (int y = 0; y < height; ++y) {
            expand565To8888(pixels + y * width,
                            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch),
                            width);
        }
    } else {
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB565, pixels, width * 2, format, surface->pixels,
                          surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
}

}  // namespace

void presentFrame(const uint16_t* pixels, int width, int height) {
    SdlState& s = state();
    if (s.windowSurface) {
        copyToWindowSurface(pixels, width, height);
        showAtPace();
        return;
    }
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
    if (state().renderer != nullptr || state().windowSurface) {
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
