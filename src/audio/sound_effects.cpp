// Stand-ins until the mixer and the wave-out output are built: the music
// bookkeeping is real, the sound itself is silent.

#include "audio/sound_effects.h"

#include <cstdio>

#include "core/game_app.h"
#include "core/program.h"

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

void playMusic(core::GameApp& app, int32_t track) {
    if (track == app.musicTrack) {
        return;
    }
    app.musicTrack = -1;
    if (app.musicPlayer) {
        app.musicPlayer->stopMusicPlayer();
    }
    app.musicPlaying = false;
    if (track < 0 || track > 10 || !app.musicPlayer) {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "sound/m%d.wav", static_cast<int>(track));
    app.musicPlayer->startFile(core::programPath(name), 500);
    app.musicTrack = track;
    app.musicPlaying = true;
}

void stopMusic(core::GameApp& app) {
    if (!app.musicPlaying) {
        return;
    }
    app.musicTrack = -1;
    if (app.musicPlayer) {
        app.musicPlayer->stopMusicPlayer();
    }
    app.musicPlaying = false;
}

void setSoundEnabled(core::GameApp& app, bool on) {
    app.soundOn = on;
    if (!on) {
        stopMusic(app);
        app.soundEffects.stopAllEffects();
    }
}

}  // namespace audio
