#pragma once
// The 24 sound effects and the music player, as the rest of the game sees
// them. Sound never fails toward the caller: without a device, file or
// sample the game stays silent.

#include <cstdint>
#include <memory>
#include <string>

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

// The game's sound as the application holds it: the effects, the music
// player with the track it plays, and the sound switch.
struct GameAudio {
    SoundEffects soundEffects;
    std::unique_ptr<MusicPlayer> musicPlayer;  // built with the application object
    int32_t musicTrack = -1;                   // 0..10 playing, -1 none
    bool musicPlaying = false;                 // a track is started
    bool soundOn = false;
};

// Music by track number 0 to 10, kept in musicTrack.
void playMusic(GameAudio& audio, int32_t track);
void stopMusic(GameAudio& audio);
void setSoundEnabled(GameAudio& audio, bool on);

}  // namespace audio
