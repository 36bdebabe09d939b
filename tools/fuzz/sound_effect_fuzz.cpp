// One entry of "sounds_wav.bar", a WAV image, as every one of the 24
// effects: the loader binds what the mixer can play and leaves the rest
// silent, and the mixer plays what is bound, looping and not, at several
// pitches, within the sample and to its end.

#include <array>
#include <cstddef>
#include <cstdint>

#include "audio/sound_effects.h"
#include "audio/sound_output.h"
#include "fuzz/fuzz_support.h"
#include "packbuild/wav_writer.h"
#include "platform/headless.h"

namespace {

constexpr uint32_t kChunk = audio::SoundOutput::kChunkSamples;

// A bound slot never reaches past its image, and its voices move.
void checkSlot(const audio::SampleSlot& slot, size_t size) {
    if (slot.samples == nullptr) {
        return;
    }
    FUZZ_CHECK(size >= audio::kWavHeaderBytes);
    FUZZ_CHECK(slot.length > 0 && slot.length < (1u << 20));
    FUZZ_CHECK(slot.length * (slot.sixteenBit ? 2u : 1u) <= size - audio::kWavHeaderBytes);
    FUZZ_CHECK(slot.baseStep > 0);
    FUZZ_CHECK(slot.endPosition == slot.length * 4096u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    platform::headless::useManualWaveOut(true);  // nothing plays but what the harness mixes
    const packbuild::Bytes wav(data, data + size);
    const packbuild::Bytes pack =
        packbuild::writeSoundEffectsData(std::vector<packbuild::Bytes>(audio::kEffectCount, wav));
    fuzz::writePackFile("sounds_wav.bar", pack.data(), pack.size());

    audio::SoundEffects effects;
    effects.initSoundEffects();
    int32_t done = 0;
    for (int32_t call = 0; call < audio::kEffectCount; ++call) {
        done = effects.loadNextSoundEffect();
    }
    FUZZ_CHECK(done == 1);
    audio::SoundOutput* output = effects.output();
    FUZZ_CHECK(output != nullptr);
    const audio::SampleSlot& slot = output->mixer.slots[0];
    for (const audio::SampleSlot& each : output->mixer.slots) {
        FUZZ_CHECK((each.samples == nullptr) == (slot.samples == nullptr));
        checkSlot(each, size);
    }
    // Even effects loop; effect 7 does not, and keeps the recorded pitch.
    static constexpr int32_t kPitches[] = {1000, 500, 28000, 2000, 1, 8000, 333, 1000};
    for (int32_t e = 0; e < audio::kVoiceCount; ++e) {
        effects.playEffect(e, e % 2 == 0);
        effects.setEffectPitch(e, kPitches[e]);
        effects.setEffectVolume(e, 200 + e);
        FUZZ_CHECK(effects.effectPlaying(e) == (slot.samples != nullptr));
    }
    // The output thread mixes only when the device hands a buffer back, and
    // this one never does: the harness mixes in its place.
    std::array<int16_t, kChunk> chunk{};
    for (int pass = 0; pass < 3; ++pass) {
        const auto guard = output->lockVoices();
        audio::mixVoices(output->mixer, chunk.data(), kChunk);
    }
    if (slot.samples != nullptr && slot.length <= kChunk) {
        // A voice that does not loop at the recorded pitch has ended.
        FUZZ_CHECK(!effects.effectPlaying(7) || slot.baseStep * 3 * kChunk < slot.endPosition);
    }
    effects.destroySoundEffects();
    FUZZ_CHECK(platform::headless::openWaveDevices() == 0);
    return 0;
}
