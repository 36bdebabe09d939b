#pragma once
// The 24 sound effects and the music, as the rest of the game sees them.
// Sound never fails toward the caller: without a device, file or sample
// the game stays silent.

#include <array>
#include <cstdint>
#include <memory>

#include "audio/music_player.h"

namespace content {
struct PackStream;
struct PackOffsetTable;
}  // namespace content

namespace audio {

class SoundOutput;

constexpr int32_t kEffectCount = 24;

class SoundEffects {
public:
    SoundEffects() = default;
    SoundEffects(const SoundEffects&) = delete;
    SoundEffects& operator=(const SoundEffects&) = delete;
    ~SoundEffects();

    // Opens the output device and starts its thread.
    void initSoundEffects();
    void destroySoundEffects();
    // Loads the next effect from "sounds_wav.bar"; 1 once all 24 are taken.
    // An effect whose entry is missing or damaged stays silent; a pack that
    // does not open leaves every effect silent and every call answers 0.
    int32_t loadNextSoundEffect();

    // Effect numbers outside 0..23 do nothing.
    // Starts the effect unless it is still playing; nothing while a race
    // past its racing phase exists.
    void playEffect(int32_t effect, bool loop);
    void stopEffect(int32_t effect);
    void stopAllEffects();
    // Pitch in thousandths of the recorded pitch.
    void setEffectPitch(int32_t effect, int32_t pitchThousandths);
    // Gain as a fraction of the master volume, 0..255 of 256.
    void setEffectVolume(int32_t effect, int32_t fraction256);
    bool effectPlaying(int32_t effect);
    // The gain that effects start with (256 = their recorded level).
    void setMasterVolume(int32_t gain);

    SoundOutput* output() { return soundOutput; }
    // How many times the effect has been started since the effects were
    // made: a short effect can start and end between two looks at the
    // voices, so tools count starts here rather than watch the mixer.
    uint32_t startCount(int32_t effect) const;

    // The phase of the race under way (0 while it races or when there is
    // none); the application writes it with every change.
    int32_t racePhase = 0;
    uint8_t effectsLevel = 0;  // 0..150, from the last applyVolumes
    int32_t loadedCount = 0;   // effects taken by the loader, 0..24

private:
    bool openEffectsPack();
    void loadEffect(int32_t effect);

    SoundOutput* soundOutput = nullptr;
    std::array<int32_t, kEffectCount> handles{};  // of each effect's voice: -1 none, 0 none was free
    std::array<uint8_t*, kEffectCount> wavBuffers{};
    std::array<uint32_t, kEffectCount> starts{};
    content::PackOffsetTable* packIndex = nullptr;
    content::PackStream* pack = nullptr;  // open while loading
    bool loadStarted = false;
};

// The three volume settings, 0..100 each, where the settings keep them.
struct VolumeSettings {
    int32_t& masterVolume;
    int32_t& effectsVolume;
    int32_t& musicVolume;
};

// The game's sound as the application holds it: the effects, the music
// player with the track it plays, and the sound switch.
struct GameAudio {
    SoundEffects soundEffects;
    std::unique_ptr<MusicPlayer> musicPlayer;  // built with the application object
    int32_t musicTrack = -1;                   // 0..10 playing, -1 none
    bool musicPlaying = false;                 // a track is started (also one that could not play)
    bool soundOn = false;
};

// The effects' and the music's volumes from the settings under `master`;
// settings out of 0..100 are written back clamped.
void applyVolumes(GameAudio& audio, const VolumeSettings& settings, int32_t master);
// Off also sets the master volume setting to 0 and stops every sound.
void setSoundEnabled(GameAudio& audio, const VolumeSettings& settings, bool on);

}  // namespace audio
