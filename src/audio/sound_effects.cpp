// Stand-ins until the mixer and the wave-out output are built: the music
// bookkeeping is real, the sound itself is silent.

#include "audio/sound_effects.h"

#include <cstdio>

#include "base/program_folder.h"

namespace audio {

void SoundEffects::initSoundEffects() {}
void SoundEffects::destroySoundEffects() {}

int32_t SoundEffects::loadNextSoundEffect() {
    return 1;
}

void SoundEffects::playEffect(int32_t effect, bool) {
    lastEffect = effect;
}
void SoundEffects::stopAllEffects() {}

bool MusicPlayer::startFile(const std::string&, int32_t) {
    isPlaying = true;
    return true;
}

void MusicPlayer::stopMusicPlayer() {
    isPlaying = false;
}

void playMusic(GameAudio& audio, int32_t track) {
    if (track == audio.musicTrack) {
        return;
    }
    audio.musicTrack = -1;
    if (audio.musicPlayer) {
        audio.musicPlayer->stopMusicPlayer();
    }
    audio.musicPlaying = false;
    if (track < 0 || track > 10 || !audio.musicPlayer) {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "sound/m%d.wav", static_cast<int>(track));
    audio.musicPlayer->startFile(base::programPath(name), 500);
    audio.musicTrack = track;
    audio.musicPlaying = true;
}

void stopMusic(GameAudio& audio) {
    if (!audio.musicPlaying) {
        return;
    }
    audio.musicTrack = -1;
    if (audio.musicPlayer) {
        audio.musicPlayer->stopMusicPlayer();
    }
    audio.musicPlaying = false;
}

void setSoundEnabled(GameAudio& audio, bool on) {
    audio.soundOn = on;
    if (!on) {
        stopMusic(audio);
        audio.soundEffects.stopAllEffects();
    }
}

}  // namespace audio
