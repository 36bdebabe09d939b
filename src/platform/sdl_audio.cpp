// The sdl backend's wave-out: every open device mixed into one SDL audio
// stream, which is open while any device is. Without an SDL audio device
// the devices play at real-time pace, heard by no one.

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/internal/wave_devices.h"

namespace platform {
namespace {

constexpr int kStreamRate = 44100;
constexpr Uint16 kStreamFrames = 1024;  // about 23 ms a callback

struct SdlAudio {
    SDL_AudioDeviceID device = 0;
    bool unavailable = false;  // SDL found no audio device once: stay silent
    uint32_t rate = 0;         // of the stream, set before it starts
    std::vector<int32_t> mix;  // sized before the stream starts; used only by its callback
};

SdlAudio& audio() {
    static SdlAudio* a = new SdlAudio();  // the stream's callback may outlive static destruction
    return *a;
}

void fillStream(void*, Uint8* stream, int length) {
    SdlAudio& a = audio();
    const auto frames = static_cast<uint32_t>(length) / 4;
    const size_t samples = std::min<size_t>(frames * 2, a.mix.size());
    std::fill(a.mix.begin(), a.mix.begin() + static_cast<std::ptrdiff_t>(samples), 0);
    wave::mixStreamDevices(a.mix.data(), static_cast<uint32_t>(samples / 2), a.rate);
    auto* out = reinterpret_cast<Sint16*>(stream);
    for (size_t i = 0; i < samples; ++i) {
        out[i] = static_cast<Sint16>(std::clamp(a.mix[i], -32768, 32767));
    }
    std::fill(out + samples, out + length / 2, Sint16{0});
}

bool openStream() {
    SdlAudio& a = audio();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "Ostravel: no sound (%s)\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kStreamRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kStreamFrames;
    wanted.callback = fillStream;
    SDL_AudioSpec got{};
    // No changes allowed: SDL turns our 16-bit stereo to whatever the
    // hardware takes.
    a.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (a.device == 0) {
        std::fprintf(stderr, "Ostravel: no sound (%s)\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    a.rate = static_cast<uint32_t>(got.freq);
    a.mix.assign(static_cast<size_t>(got.samples) * 2, 0);
    SDL_PauseAudioDevice(a.device, 0);
    return true;
}

}  // namespace

namespace wave {

Consumer consumerForNewDevice() {
    SdlAudio& a = audio();
    if (a.device == 0 && !a.unavailable) {
        a.unavailable = !openStream();
    }
    return a.device != 0 ? Consumer::Stream : Consumer::Paced;
}

void streamDevicesClosed() {
    SdlAudio& a = audio();
    if (a.device != 0) {
        SDL_CloseAudioDevice(a.device);  // waits for a callback under way
        a.device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

}  // namespace wave
}  // namespace platform
