// A music file, "sound/m1.wav", as the music player reads it: a file that
// fits is played whole and looped in the format its header gives, one the
// device refuses or that ends early plays nothing, and the device closes
// when the music stops.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "audio/sound_effects.h"
#include "fuzz/fuzz_support.h"
#include "platform/headless.h"

namespace {

// The player's buffer is allocated once, as the game allocates it once.
audio::GameAudio& gameAudio() {
    static audio::GameAudio* audio = [] {
        auto* made = new audio::GameAudio();
        made->musicPlayer.reset(new audio::MusicPlayer());
        return made;
    }();
    return *audio;
}

uint32_t readLe32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    platform::headless::useManualWaveOut(true);
    std::filesystem::create_directory(fuzz::programFolder() + "sound");
    fuzz::writeProgramFile("sound/m1.wav", data, size);

    audio::GameAudio& audio = gameAudio();
    audio::MusicPlayer& player = *audio.musicPlayer;
    FUZZ_CHECK(player.capacity == audio::MusicPlayer::kCapacity);
    player.error = false;
    audio::playMusic(audio, 1);
    FUZZ_CHECK(audio.musicTrack == 1 && audio.musicPlaying);
    if (player.device != nullptr) {
        // Only a whole file that fits plays.
        FUZZ_CHECK(size >= 44);
        const uint32_t declared = readLe32(data + 40);
        FUZZ_CHECK(declared == player.dataSize && declared > 0 && declared <= size - 44);
        platform::headless::WaveDeviceView view;
        FUZZ_CHECK(platform::headless::viewWaveDevice(player.device, view));
        FUZZ_CHECK(view.format.formatTag == 1 && view.format.blockAlign > 0);
        FUZZ_CHECK(std::memcmp(&view.format.samplesPerSecond, data + 24, 4) == 0);
        platform::headless::HandedBackBuffer loop;
        FUZZ_CHECK(platform::headless::handBackWaveBuffer(player.device, loop, 1000));
        FUZZ_CHECK(loop.loops == audio::MusicPlayer::kLoops);
        FUZZ_CHECK(loop.bytes.size() == declared && std::memcmp(loop.bytes.data(), data + 44, declared) == 0);
    }
    audio::stopMusic(audio);
    FUZZ_CHECK(player.device == nullptr);
    FUZZ_CHECK(platform::headless::openWaveDevices() == 0);
    return 0;
}
