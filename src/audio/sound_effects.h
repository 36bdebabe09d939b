#pragma once
// The 24 sound effects and the music player, as the rest of the game sees
// them. Sound never fails toward the caller: without a device, file or
// sample the game stays silent.

#include <cstdint>
#include <string>

namespace core {
class GameApp;
}

namespace audio {

constexpr int32_t kEffectCount = 24;

class SoundEffects {
public:
    // Opens the output device and starts its thread.
    void initSoundEffects();
    void destroySoundEffects();
    // Loads one more effect from "sounds_wav.bar"; 1 once all 24 are loaded.
    int32_t loadNextSoundEffect();
    // Plays nothing while a race past its racing phase exists.
    void playEffect(int32_t effect, bool loop);
    void stopAllEffects();

    // The effect last asked for, -1 none: all that playing leaves behind
    // while the effects are silent.
    int32_t lastEffect = -1;
};

class MusicPlayer {
public:
    // Starts a WAV file looping; false when it cannot be played.
    bool startFile(const std::string& path, int32_t loops);
    void stopMusicPlayer();
    bool playing() const { return isPlaying; }

private:
    bool isPlaying = false;
};

// Music by track number 0 to 10, kept in GameApp's musicTrack.
void playMusic(core::GameApp& app, int32_t track);
void stopMusic(core::GameApp& app);
void setSoundEnabled(core::GameApp& app, bool on);

}  // namespace audio
