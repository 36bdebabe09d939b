/*
 * Loads effects from a pack one per call, binds them to the mixer's slots and plays, stops and
 * adjusts them by effect number. An effect's number is also its slot, and handles remembers the
 * voice it was last given, so each control call looks that voice up again. The output thread mixes
 * the same voices, so voices and the master gain are touched under lockVoices. initSoundEffects
 * comes before loading, and destroySoundEffects ends the thread before it frees the images. The
 * last functions turn the volume settings into gains.
 */
#include "audio/sound_effects.h"

#include <algorithm>
#include <new>

#include "audio/sound_output.h"
#include "base/debug_log.h"
#include "content/pack_stream.h"

namespace audio {
namespace {

constexpr const char* kEffectsPack = "sounds_wav.bar";
// The longest image a slot takes: 2^20 - 1 samples of 16 bits.
constexpr uint32_t kLargestEffect = kWavHeaderBytes + ((1u << 20) - 1) * 2;

bool validEffect(int32_t effect) {
    return effect >= 0 && effect < kEffectCount;
}

}  // namespace

SoundEffects::~SoundEffects() {
    destroySoundEffects();
}

void SoundEffects::initSoundEffects() {
    if (soundOutput != nullptr) {
        return;
    }
    handles.fill(-1);
    soundOutput = new SoundOutput();
    // The object is kept even when no device opens, so loading still has a mixer whose slots it
    // can bind.
    if (soundOutput != nullptr && !soundOutput->openSoundOutput()) {
        base::debugLog("initSoundEffects: no sound output; the effects stay silent\n");
    }
    loadedCount = 0;
    loadStarted = false;
    packIndex = new (std::nothrow) content::PackOffsetTable();
}

void SoundEffects::destroySoundEffects() {
    content::closePack(pack);
    // The voices go quiet and the output thread ends before the WAV images
    // it reads are freed.
    if (soundOutput != nullptr) {
        {
            // This guard must end with its block: closeSoundOutput waits for the output thread,
            // which takes the voices' lock to mix, and the lock belongs to the object deleted
            // below.
            const auto guard = soundOutput->lockVoices();
            freeAllVoices(soundOutput->mixer);
        }
        soundOutput->closeSoundOutput();
        delete soundOutput;
        soundOutput = nullptr;
    }
    for (uint8_t*& wav : wavBuffers) {
        base::freeArray(wav);
    }
    delete packIndex;
    packIndex = nullptr;
    // The start counts are not cleared here, so they run on through a later initSoundEffects.
    handles.fill(-1);
    loadedCount = 0;
    loadStarted = false;
}

bool SoundEffects::openEffectsPack() {
    if (packIndex == nullptr) {
        return false;
    }
    pack = content::openPack(kEffectsPack);
    if (pack == nullptr) {
        base::debugLog("loadNextSoundEffect: %s does not open; the effects stay silent\n", kEffectsPack);
        return false;
    }
    if (const int32_t read = content::readPackIndex(*packIndex, pack); read != content::kPackOk) {
        base::debugLog("loadNextSoundEffect: the index of %s does not read (%d); the effects stay silent\n",
                       kEffectsPack, read);
        content::closePack(pack);
        return false;
    }
    return true;
}

// Each effect is read at its own offset, so that a damaged entry costs only
// itself.
void SoundEffects::loadEffect(int32_t effect) {
    const auto n = static_cast<uint32_t>(effect);
    const uint32_t size = content::packEntrySize(*packIndex, n);
    if (size == 0 || size > kLargestEffect) {
        base::debugLog("loadNextSoundEffect: effect %d has %u bytes; it stays silent\n", effect, size);
        return;
    }
    uint8_t* wav = base::allocArray<uint8_t>(size);
    if (wav == nullptr) {
        return;
    }
    if (content::seekPack(*pack, packIndex->offset[n]) != content::kPackOk ||
        content::readPack(*pack, wav, static_cast<int32_t>(size)) != content::kPackOk) {
        base::debugLog("loadNextSoundEffect: effect %d does not read; it stays silent\n", effect);
        base::freeArray(wav);
        return;
    }
    if (soundOutput == nullptr) {
        base::freeArray(wav);
        return;
    }
    // No voice plays a slot without a sample, so the slot is bound without
    // the lock.
    SampleSlot& slot = soundOutput->mixer.slots[n];
    // The slot is written only after every check in prepareWaveSample has passed, so on failure it
    // holds no pointer into the image freed here.
    if (const int32_t prepared = prepareWaveSample(slot, wav, size); prepared != kSampleOk) {
        base::debugLog("loadNextSoundEffect: effect %d is not a sample the mixer plays (%d)\n", effect, prepared);
        base::freeArray(wav);
        return;
    }
    wavBuffers[n] = wav;
}

// The first call opens the pack and takes effect 0; the 24th takes effect 23, closes the pack and
// answers 1, as later calls do.
int32_t SoundEffects::loadNextSoundEffect() {
    if (loadedCount == kEffectCount) {
        return 1;
    }
    if (!loadStarted) {
        loadStarted = true;
        if (!openEffectsPack()) {
            return 0;
        }
    }
    // bounded: after the pack failed to open, nothing is read: the effects
    // stay silent and the boot stops asking
    if (pack == nullptr) {
        return 0;
    }
    loadEffect(loadedCount);
    // Counts an effect that failed to load too, so one bad entry cannot hold up the rest.
    ++loadedCount;
    if (loadedCount < kEffectCount) {
        return 0;
    }
    content::closePack(pack);
    return 1;
}

void SoundEffects::playEffect(int32_t effect, bool loop) {
    if (racePhase > 0 || !validEffect(effect) || soundOutput == nullptr) {
        return;
    }
    // Held from the lookup to the start, so the output thread cannot end the voice in between.
    const auto guard = soundOutput->lockVoices();
    int32_t& handle = handles[static_cast<size_t>(effect)];
    // A voice that ran out leaves its old handle here. The lookup then finds nothing, because
    // freeVoice cleared the voice and a new start takes a new number.
    if (handle != -1 && findVoice(soundOutput->mixer, handle) != nullptr) {
        return;  // still playing: not restarted, its loop flag kept
    }
    handle = startVoice(soundOutput->mixer, effect, loop);
    // 0 means that the slot has no sample or all 8 voices are busy; such a start is not counted.
    if (handle > 0) {
        ++starts[static_cast<size_t>(effect)];
    }
}

uint32_t SoundEffects::startCount(int32_t effect) const {
    return validEffect(effect) ? starts[static_cast<size_t>(effect)] : 0;
}

void SoundEffects::stopEffect(int32_t effect) {
    if (!validEffect(effect) || soundOutput == nullptr) {
        return;
    }
    const auto guard = soundOutput->lockVoices();
    int32_t& handle = handles[static_cast<size_t>(effect)];
    if (handle != -1) {
        if (Voice* voice = findVoice(soundOutput->mixer, handle)) {
            freeVoice(*voice);
        }
    }
    handle = -1;
}

void SoundEffects::stopAllEffects() {
    // The lock is taken anew for each effect, so the output may mix a chunk between two stops.
    for (int32_t effect = 0; effect < kEffectCount; ++effect) {
        stopEffect(effect);
    }
}

// Reaches only a voice that is playing now; the next start is back at the recorded pitch. 1500
// gives a rate factor of 6144, one and a half times the speed.
void SoundEffects::setEffectPitch(int32_t effect, int32_t pitchThousandths) {
    if (!validEffect(effect) || soundOutput == nullptr) {
        return;
    }
    const auto guard = soundOutput->lockVoices();
    const int32_t handle = handles[static_cast<size_t>(effect)];
    if (Voice* voice = handle == -1 ? nullptr : findVoice(soundOutput->mixer, handle)) {
        setVoicePitch(*voice, pitchThousandths);
    }
}

void SoundEffects::setEffectVolume(int32_t effect, int32_t fraction256) {
    if (!validEffect(effect) || soundOutput == nullptr) {
        return;
    }
    const auto guard = soundOutput->lockVoices();
    const int32_t handle = handles[static_cast<size_t>(effect)];
    if (Voice* voice = handle == -1 ? nullptr : findVoice(soundOutput->mixer, handle)) {
        // kept: only the low 8 bits count, so 256 gives silence
        voice->volume = (soundOutput->mixer.masterVolume * (fraction256 & 255)) >> 8;
    }
}

bool SoundEffects::effectPlaying(int32_t effect) {
    if (!validEffect(effect) || soundOutput == nullptr) {
        return false;
    }
    const auto guard = soundOutput->lockVoices();
    const int32_t handle = handles[static_cast<size_t>(effect)];
    return handle != -1 && findVoice(soundOutput->mixer, handle) != nullptr;
}

void SoundEffects::setMasterVolume(int32_t gain) {
    if (soundOutput != nullptr) {
        const auto guard = soundOutput->lockVoices();
        soundOutput->mixer.masterVolume = gain;
    }
}

// The settings are references, so clamping them changes the stored values, while master is a copy.
// Effects at 80 under a master of 50 give 40, level 60 and gain 120; full volume gives gain 300,
// above the unity of 256. Music at 80 under 50 gives 40, then 102 of 256.
void applyVolumes(GameAudio& audio, const VolumeSettings& settings, int32_t master) {
    master = std::clamp(master, 0, 100);
    settings.effectsVolume = std::clamp(settings.effectsVolume, 0, 100);
    settings.musicVolume = std::clamp(settings.musicVolume, 0, 100);
    const int32_t effects = std::clamp(settings.effectsVolume * master / 100, 0, 100);
    const int32_t level = effects * 150 / 100;
    audio.soundEffects.effectsLevel = static_cast<uint8_t>(level);
    // Voices already playing keep their gain; later starts take this one.
    audio.soundEffects.setMasterVolume(2 * level);
    const int32_t music = std::clamp(settings.musicVolume * master / 100, 0, 100);
    if (audio.musicPlayer) {
        audio.musicPlayer->setVolume(music * 256 / 100);
    }
}

void setSoundEnabled(GameAudio& audio, const VolumeSettings& settings, bool on) {
    audio.soundOn = on;
    if (on) {
        applyVolumes(audio, settings, settings.masterVolume);
        return;
    }
    // kept: the saved master volume stays 0, so turning sound on again is
    // silent until the volume is set again
    settings.masterVolume = 0;
    applyVolumes(audio, settings, 0);
    // Lowering the gain does not quiet voices already playing, so they are stopped as well.
    // stopMusic forgets the track, so turning sound on again does not bring it back without a new
    // playMusic.
    stopMusic(audio);
    audio.soundEffects.stopAllEffects();
}

}  // namespace audio
