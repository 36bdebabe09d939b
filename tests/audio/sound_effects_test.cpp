// The effect bank: loading "sounds_wav.bar" one effect a call, the rules of
// playing, stopping, pitch and volume, and the volume settings.

#include "audio/sound_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "audio/audio_fixture.h"
#include "audio/sound_output.h"
#include "packbuild/demo_sounds.h"

namespace {

using audio_testing::ManualSoundTest;
using audio_testing::wavImage;
using packbuild::Bytes;

// A long quiet effect at each of a few rates, so that nothing ends while a
// test looks at it.
std::vector<Bytes> plainEffects(int count = audio::kEffectCount) {
    std::vector<Bytes> wavs;
    for (int n = 0; n < count; ++n) {
        // Even numbers get 22050 Hz and odd ones 1378 Hz, while multiples of three get 8 bits and
        // the others 16, so six effects in a row cover all four combinations. Effect 1 is 16 bits
        // at 1378 Hz, which the pitch test relies on.
        wavs.push_back(wavImage(n % 2 == 0 ? 22050 : 1378, n % 3 == 0 ? 8 : 16, std::vector<int16_t>(2000, 100)));
    }
    return wavs;
}

// Works on an effect bank that reads its pack from the test's own folder. A test writes the pack,
// then calls loadAll, and only then plays. TearDown destroys the bank before the folder goes, also
// when a test has destroyed it already or never set it up, so destroySoundEffects has to bear
// both.
class SoundEffectsTest : public ManualSoundTest {
protected:
    void TearDown() override {
        effects.destroySoundEffects();
        ManualSoundTest::TearDown();
    }

    void writePack(const std::vector<Bytes>& wavs) {
        testing_support::writeBytes(folder.file("sounds_wav.bar"), packbuild::writeSoundEffects(wavs));
    }
    // Each call loads one effect, so it takes kEffectCount calls to get through the bank. The pack
    // must have been written before.
    void loadAll() {
        effects.initSoundEffects();
        for (int n = 0; n < audio::kEffectCount; ++n) {
            effects.loadNextSoundEffect();
        }
    }
    // Valid only between initSoundEffects and destroySoundEffects, as it goes through the output
    // of the bank.
    audio::Mixer& mixer() { return effects.output()->mixer; }
    // Effect n lives in slot n, so its voice is found by comparing the slot's address. A null
    // result means that no voice plays the effect.
    audio::Voice* voiceOf(int32_t effect) {
        for (audio::Voice& v : mixer().voices) {
            if (v.sample == &mixer().slots[static_cast<size_t>(effect)]) {
                return &v;
            }
        }
        return nullptr;
    }

    audio::SoundEffects effects;
};

TEST_F(SoundEffectsTest, TheEffectsLoadOnePerCallAndTheLastCallClosesThePack) {
    writePack(packbuild::demoSoundEffects());
    effects.initSoundEffects();
    for (int32_t n = 1; n < audio::kEffectCount; ++n) {
        // 0 says that there is more to load. After call n the slots up to n - 1 are filled and
        // slot n is still empty, which shows that a call loads just one.
        ASSERT_EQ(effects.loadNextSoundEffect(), 0) << n;
        EXPECT_EQ(effects.loadedCount, n);
        EXPECT_NE(mixer().slots[static_cast<size_t>(n - 1)].samples, nullptr) << n - 1;
        EXPECT_EQ(mixer().slots[static_cast<size_t>(n)].samples, nullptr) << n;
    }
    EXPECT_EQ(effects.loadNextSoundEffect(), 1);
    EXPECT_NE(mixer().slots[audio::kEffectCount - 1].samples, nullptr);
    // With the file gone, a further call can only succeed if it no longer needs the pack.
    std::filesystem::remove(folder.file("sounds_wav.bar"));
    EXPECT_EQ(effects.loadNextSoundEffect(), 1) << "done, nothing read again";
}

TEST_F(SoundEffectsTest, EveryDemoEffectBindsAndTheLoopsCloseWithoutAJump) {
    std::vector<Bytes> wavs = packbuild::demoSoundEffects();
    ASSERT_EQ(wavs.size(), static_cast<size_t>(audio::kEffectCount));
    for (int32_t n = 0; n < audio::kEffectCount; ++n) {
        audio::SampleSlot slot;
        Bytes& image = wavs[static_cast<size_t>(n)];
        ASSERT_EQ(audio::prepareWaveSample(slot, image.data(), static_cast<uint32_t>(image.size())), audio::kSampleOk)
            << n;
        // These are the loops; the others play once and have no seam to check.
        if (n != 1 && n != 2 && n != 3 && n != 12 && n != 13) {
            continue;
        }
        // Across the loop's seam the wave moves no more than it does inside.
        int32_t largest = 0;
        int32_t previous = 0;
        // Runs one step past the end, where the index wraps to 0. Steps 1 to length - 1 find the
        // largest move inside the wave, and the last one compares the jump from the final sample
        // to the first with it.
        for (uint32_t i = 0; i <= slot.length; ++i) {
            const uint32_t at = i % slot.length;
            // 8-bit samples are multiplied by 256 so that both widths are measured on the same
            // scale.
            const int32_t sample = slot.sixteenBit ? static_cast<const int16_t*>(slot.samples)[at]
                                                   : static_cast<const int8_t*>(slot.samples)[at] * 256;
            if (i > 0 && i < slot.length) {
                largest = std::max(largest, std::abs(sample - previous));
            } else if (i == slot.length) {
                EXPECT_LE(std::abs(sample - previous), largest) << n;
            }
            previous = sample;
        }
    }
    // Recorded far below their pitch: the race plays them 8 to 28 times faster.
    for (const int32_t engine : {1, 2, 3}) {
        audio::SampleSlot slot;
        Bytes& image = wavs[static_cast<size_t>(engine)];
        // Only the rate is of interest here, and it comes from the header. The data of these
        // images has been through prepareWaveSample once already, so the samples are not looked at
        // again.
        audio::prepareWaveSample(slot, image.data(), static_cast<uint32_t>(image.size()));
        // A pitch of 8 times must still fit the mix rate, which puts the limit at 22050 / 8, or
        // 2756 Hz.
        EXPECT_LE(slot.sampleRate * 8, 22050u) << engine;
    }
}

TEST_F(SoundEffectsTest, DamagedOrMissingEntriesStaySilentAndTheRestLoad) {
    std::vector<Bytes> wavs = plainEffects(20);  // 20 to 23 are missing
    wavs[3].resize(40);                          // a short header
    wavs[5][34] = 12;                            // 12 bits
    // The entry holds 2000 samples of 16 bits, 4000 bytes or 0x0FA0. With 0xFF as the lowest byte
    // the header claims 0x0FFF, 4095 bytes, 95 more than there are.
    wavs[7][40] = 0xFF;                          // data past the entry
    wavs[9].clear();                             // an empty entry
    writePack(wavs);
    effects.initSoundEffects();
    int32_t last = 0;
    for (int n = 0; n < audio::kEffectCount; ++n) {
        last = effects.loadNextSoundEffect();
    }
    // Damaged and missing entries count as done, so the loading still comes to its end.
    EXPECT_EQ(last, 1);
    for (int32_t n = 0; n < audio::kEffectCount; ++n) {
        const bool damaged = n == 3 || n == 5 || n == 7 || n == 9 || n >= 20;
        EXPECT_EQ(mixer().slots[static_cast<size_t>(n)].samples == nullptr, damaged) << n;
        effects.playEffect(n, false);
        EXPECT_EQ(effects.effectPlaying(n), !damaged) << n << ": a silent effect starts nothing";
        // Sixteen effects are healthy but there are only eight voices, so each one is stopped
        // before the next is tried; otherwise the later ones would find no voice.
        effects.stopEffect(n);
    }
}

TEST_F(SoundEffectsTest, APackThatDoesNotOpenOrWhoseIndexDoesNotReadLeavesEverythingSilent) {
    for (const bool present : {false, true}) {
        if (present) {
            // The index claims far more entries than its few bytes can describe, so the pack opens
            // but the index cannot be read.
            testing_support::writeBytes(folder.file("sounds_wav.bar"),
                                        packbuild::writePackContainer(Bytes{0xFF, 0xFF, 1, 2}));  // N = 65535
        }
        effects.initSoundEffects();
        // Twice as many calls as there are effects, to show that a failed pack never reports that
        // it is done.
        for (int n = 0; n < 2 * audio::kEffectCount; ++n) {
            ASSERT_EQ(effects.loadNextSoundEffect(), 0) << present;
        }
        EXPECT_EQ(effects.loadedCount, 0) << "nothing is read after the pack failed";
        // A good pack turns up too late: the bank does not look for it again until it is set up
        // anew.
        writePack(plainEffects());
        EXPECT_EQ(effects.loadNextSoundEffect(), 0) << "given up";
        effects.playEffect(0, true);
        EXPECT_FALSE(effects.effectPlaying(0));
        // The next round sets the bank up again, so it has to start with neither the old state nor
        // the good pack.
        effects.destroySoundEffects();
        std::filesystem::remove(folder.file("sounds_wav.bar"));
    }
}

TEST_F(SoundEffectsTest, APlayingEffectIsNotRestartedAndAStoppedOneStartsAfresh) {
    writePack(plainEffects());
    loadAll();
    effects.playEffect(5, false);
    ASSERT_TRUE(effects.effectPlaying(5));
    // A copy, because the voice itself is freed and used again further down while its first handle
    // is still needed.
    const audio::Voice first = *voiceOf(5);
    effects.playEffect(5, true);
    ASSERT_NE(voiceOf(5), nullptr);
    EXPECT_EQ(voiceOf(5)->handle, first.handle);
    EXPECT_FALSE(voiceOf(5)->loop) << "its loop flag kept";
    effects.stopEffect(5);
    EXPECT_FALSE(effects.effectPlaying(5));
    EXPECT_EQ(voiceOf(5), nullptr);
    effects.playEffect(5, true);
    ASSERT_NE(voiceOf(5), nullptr);
    // A handle one higher shows a new start, and that the refused second call above used up none.
    EXPECT_EQ(voiceOf(5)->handle, first.handle + 1);
    EXPECT_EQ(voiceOf(5)->position, 0u);

    // Fills all eight voices; effect 5 is still playing and keeps the one it has.
    for (int32_t e = 0; e < 8; ++e) {
        effects.playEffect(e, true);
    }
    effects.stopAllEffects();
    for (int32_t e = 0; e < audio::kEffectCount; ++e) {
        EXPECT_FALSE(effects.effectPlaying(e)) << e;
    }
}

TEST_F(SoundEffectsTest, NothingPlaysPastTheRacingPhaseNorForNumbersOutsideTheBank) {
    writePack(plainEffects());
    loadAll();
    // Any phase but 0 is past the racing, and playEffect then starts nothing; back at 0 the same
    // effect plays.
    effects.racePhase = 1;
    effects.playEffect(17, false);
    EXPECT_FALSE(effects.effectPlaying(17));
    effects.racePhase = 0;
    effects.playEffect(17, false);
    EXPECT_TRUE(effects.effectPlaying(17));
    for (const int32_t effect : {-1, audio::kEffectCount, 1000}) {
        effects.playEffect(effect, true);
        effects.setEffectPitch(effect, 2000);
        effects.setEffectVolume(effect, 100);
        effects.stopEffect(effect);
        EXPECT_FALSE(effects.effectPlaying(effect));
    }
    // Only the one start of effect 17 has taken a handle, so none of the refused calls reached the
    // mixer.
    EXPECT_EQ(mixer().handleCounter, 1);
}

TEST_F(SoundEffectsTest, PitchScalesTheStepAndVolumeTakesTheLowEightBitsOfTheFraction) {
    writePack(plainEffects());
    loadAll();
    effects.setMasterVolume(300);
    effects.playEffect(1, true);  // 1378 Hz: a base step of 255
    ASSERT_EQ(mixer().slots[1].baseStep, 255u);
    struct Pitch {
        int32_t pitch;
        int32_t rateFactor;
        uint32_t step;
    };
    // The factor is pitch * 4096 / 1000 and the step 255 * factor / 4096, both rounded toward
    // zero. 500 gives 2048 and 127.5, so 127; 28000 gives 114688 and 28 * 255 = 7140. For -1 the
    // factor is -4.096, so -4, and the step is left unchecked.
    for (const Pitch p : {Pitch{2000, 8192, 510}, Pitch{500, 2048, 127}, Pitch{1000, 4096, 255},
                          Pitch{28000, 114688, 7140}, Pitch{-1, -4, 0}}) {
        effects.setEffectPitch(1, p.pitch);
        EXPECT_EQ(voiceOf(1)->rateFactor, p.rateFactor) << p.pitch;
        if (p.pitch > 0) {
            EXPECT_EQ(voiceOf(1)->step, p.step) << p.pitch;
        }
    }
    struct Volume {
        int32_t fraction;
        int32_t volume;
    };
    // The volume is 300 * (fraction & 255) / 256: 255 gives 298, 50 gives 58, and 384 keeps only
    // its 128 and gives 150. 256 has no low bits left, so it is silence and not full volume.
    for (const Volume v : {Volume{255, 298}, Volume{256, 0}, Volume{50, 58}, Volume{128 + 256, 150}}) {
        effects.setEffectVolume(1, v.fraction);
        EXPECT_EQ(voiceOf(1)->volume, v.volume) << v.fraction;
    }
    effects.stopEffect(1);
    effects.setEffectVolume(1, 100);  // no voice: nothing
    effects.setEffectPitch(1, 3000);
    EXPECT_EQ(voiceOf(1), nullptr);
}

TEST_F(SoundEffectsTest, OnANullDeviceAnEffectPlaysToItsEndInRealTime) {
    // Has to come before loadAll, so that the bank gets a device that plays by the clock instead
    // of waiting for the test to pull.
    platform::headless::useManualWaveOut(false);
    std::vector<Bytes> wavs = plainEffects();
    wavs[0] = wavImage(22050, 16, std::vector<int16_t>(2205, 500));  // 100 ms
    writePack(wavs);
    loadAll();
    effects.playEffect(0, false);
    // The sound lasts 2205 / 22050 of a second, a tenth. The deadline lies far beyond that, so a
    // slow machine passes and a voice that never ends fails the test instead of hanging it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (effects.effectPlaying(0) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(effects.effectPlaying(0)) << "the device takes its buffers back at the pace they play";
}

// ---- The volume settings ---------------------------------------------------

class VolumesTest : public SoundEffectsTest {
protected:
    void SetUp() override {
        SoundEffectsTest::SetUp();
        game.musicPlayer.reset(new audio::MusicPlayer());
        ASSERT_NE(game.musicPlayer, nullptr);
        game.soundEffects.initSoundEffects();
    }
    void TearDown() override {
        game.soundEffects.destroySoundEffects();
        game.musicPlayer.reset();
        SoundEffectsTest::TearDown();
    }
    // Reads what reached the mixer itself, not what the settings say.
    int32_t mixerMaster() { return game.soundEffects.output()->mixer.masterVolume; }

    audio::GameAudio game;
    int32_t master = 60;
    int32_t effectsVolume = 60;
    int32_t musicVolume = 80;
    // Refers to the three values above and must be declared after them. The tests change those
    // values and read the clamped results back from them.
    audio::VolumeSettings settings{master, effectsVolume, musicVolume};
};

TEST_F(VolumesTest, TheSettingsBecomeTheMixersMasterVolumeAndTheMusicVolumeClampedInPlace) {
    struct Case {
        int32_t master, effects, music;
        int32_t mixerMaster, level, musicVolume;
        int32_t effectsAfter, musicAfter;
    };
    const Case cases[] = {
        {100, 50, 50, 150, 75, 128, 50, 50},    {100, 100, 100, 300, 150, 256, 100, 100},
        {50, 100, 100, 150, 75, 128, 100, 100}, {150, 200, -5, 300, 150, 0, 100, 0},
        {-20, 60, 80, 0, 0, 0, 60, 80},         {60, 60, 80, 108, 54, 122, 60, 80},
    };
    // For 60/60/80 the level is 60 * 60 / 100 = 36, then 36 * 150 / 100 = 54, and the mixer gets
    // twice that, 108. The music is 60 * 80 / 100 = 48, then 48 * 256 / 100 = 122. A master of 150
    // counts as 100 and one of -20 as 0. Each division rounds down before the next step, so their
    // order matters.
    for (const Case& c : cases) {
        effectsVolume = c.effects;
        musicVolume = c.music;
        audio::applyVolumes(game, settings, c.master);
        EXPECT_EQ(mixerMaster(), c.mixerMaster) << c.master << "/" << c.effects;
        EXPECT_EQ(game.soundEffects.effectsLevel, c.level) << c.master << "/" << c.effects;
        EXPECT_EQ(game.musicPlayer->volume, c.musicVolume) << c.master << "/" << c.music;
        EXPECT_EQ(effectsVolume, c.effectsAfter);
        EXPECT_EQ(musicVolume, c.musicAfter);
    }
}

TEST_F(VolumesTest, SoundOffSilencesEverythingAndLeavesTheSavedMasterVolumeAtZero) {
    audio::setSoundEnabled(game, settings, true);
    EXPECT_TRUE(game.soundOn);
    EXPECT_EQ(mixerMaster(), 2 * (60 * 60 / 100 * 150 / 100));
    // Set by hand, so that no file is needed to show that switching off also stops and forgets the
    // track.
    game.musicPlaying = true;
    game.musicTrack = 4;
    audio::setSoundEnabled(game, settings, false);
    EXPECT_FALSE(game.soundOn);
    EXPECT_EQ(master, 0);
    EXPECT_EQ(mixerMaster(), 0);
    EXPECT_EQ(game.musicPlayer->volume, 0);
    EXPECT_FALSE(game.musicPlaying);
    EXPECT_EQ(game.musicTrack, -1);
    // Switching off wrote 0 into the saved master volume, so there is no old value to come back
    // to.
    audio::setSoundEnabled(game, settings, true);
    EXPECT_TRUE(game.soundOn);
    EXPECT_EQ(mixerMaster(), 0) << "kept: silent until the master volume is set again";
    master = 100;
    audio::setSoundEnabled(game, settings, true);
    // With the master at 100 the effects volume of 60 passes unchanged: 60 * 150 / 100 = 90,
    // doubled to 180.
    EXPECT_EQ(mixerMaster(), 2 * (60 * 150 / 100));
}

}  // namespace
