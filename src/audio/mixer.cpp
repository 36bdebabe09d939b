#include "audio/mixer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "audio/internal/wav_fields.h"

namespace audio {
namespace {

constexpr uint32_t kFractionBits = 12;
constexpr uint32_t kMaxLength = 1u << 20;  // positions keep the index in 20 bits

// A sample of the WAV image: its bytes are read as they lie.
template <typename Sample>
int32_t load(const uint8_t* samples, uint32_t index) {
    Sample value;
    std::memcpy(&value, samples + index * sizeof(Sample), sizeof value);
    return value;
}

// Adds one voice's next `count` samples, scaled by its gain (8-bit samples
// to the 16-bit range), into `sums`, and moves its position on; the voice
// ends (and adds nothing more) past its sample.
template <typename Sample>
void addVoice(Voice& v, int32_t* sums, uint32_t count) {
    const SampleSlot& slot = *v.sample;
    const auto* samples = static_cast<const uint8_t*>(slot.samples);
    const int32_t gain = sizeof(Sample) == 2 ? v.volume : v.volume * 256;
    const uint32_t length = slot.length;
    uint32_t position = v.position;
    for (uint32_t n = 0; n < count; ++n) {
        const uint32_t i = position >> kFractionBits;
        const auto f = static_cast<int32_t>(position & ((1u << kFractionBits) - 1));
        // kept: the sample after the last is the first, also for a voice
        // that does not loop
        const uint32_t j = i + 1 < length ? i + 1 : 0;
        const int32_t a = load<Sample>(samples, i);
        const int32_t b = load<Sample>(samples, j);
        sums[n] += (a + (((b - a) * f) >> kFractionBits)) * gain;
        // bounded: the step is added in 64 bits, so a large one ends the
        // sample rather than wrap the position back into it
        const uint64_t next = uint64_t{position} + v.step;
        if (next < slot.endPosition) {
            position = static_cast<uint32_t>(next);
        } else if (v.loop) {
            position = 0;  // kept: what lies beyond the end is dropped
        } else {
            freeVoice(v);
            return;
        }
    }
    v.position = position;
}

}  // namespace

int32_t prepareWaveSample(SampleSlot& slot, uint8_t* image, uint32_t size) {
    if (image == nullptr || size < kWavHeaderBytes) {
        return kSampleShortHeader;
    }
    const uint32_t rate = wav::readLe(image + wav::kRateAt, 4);
    const uint32_t bits = wav::readLe(image + wav::kBitsAt, 2);
    const uint32_t dataSize = wav::readLe(image + wav::kDataSizeAt, 4);
    if (dataSize > size - kWavHeaderBytes) {
        return kSampleBadSize;
    }
    if (bits != 8 && bits != 16) {
        return kSampleBadBits;
    }
    const uint64_t baseStep = uint64_t{rate} * 4096 / kMixRate;
    if (baseStep == 0 || uint64_t{rate} * 4096 > UINT32_MAX) {
        return kSampleBadRate;
    }
    const uint32_t length = bits == 16 ? dataSize / 2 : dataSize;
    if (length >= kMaxLength) {
        return kSampleTooLong;
    }
    if (length == 0) {
        return kSampleEmpty;
    }
    uint8_t* data = image + kWavHeaderBytes;
    if (bits == 8) {
        std::for_each(data, data + dataSize, [](uint8_t& b) { b = static_cast<uint8_t>(b - 128); });
    }
    slot.wav = image;
    slot.samples = data;
    slot.sixteenBit = bits == 16;
    slot.sampleRate = rate;
    slot.baseStep = static_cast<uint32_t>(baseStep);
    slot.length = length;
    slot.endPosition = length << kFractionBits;
    return kSampleOk;
}

int32_t startVoice(Mixer& mixer, int32_t slot, bool loop) {
    // bounded: a slot outside the table or without a sample starts nothing
    if (slot < 0 || slot >= kSlotCount || mixer.slots[static_cast<size_t>(slot)].samples == nullptr) {
        return 0;
    }
    const auto free =
        std::find_if(mixer.voices.begin(), mixer.voices.end(), [](const Voice& v) { return v.sample == nullptr; });
    if (free == mixer.voices.end()) {
        return 0;
    }
    const SampleSlot& sample = mixer.slots[static_cast<size_t>(slot)];
    free->position = 0;
    free->sample = &sample;
    free->volume = mixer.masterVolume;
    free->rateFactor = kRecordedPitch;
    free->step = sample.baseStep;
    free->loop = loop;
    // Wraps past the largest value; 0 and -1 come round only after four
    // billion starts.
    mixer.handleCounter = static_cast<int32_t>(static_cast<uint32_t>(mixer.handleCounter) + 1);
    free->handle = mixer.handleCounter;
    return free->handle;
}

Voice* findVoice(Mixer& mixer, int32_t handle) {
    const auto it = std::find_if(mixer.voices.begin(), mixer.voices.end(),
                                 [&](const Voice& v) { return v.handle == handle && v.sample != nullptr; });
    return it == mixer.voices.end() ? nullptr : &*it;
}

void freeVoice(Voice& voice) {
    voice.handle = -1;
    voice.sample = nullptr;
}

void freeAllVoices(Mixer& mixer) {
    for (Voice& v : mixer.voices) {
        freeVoice(v);
    }
}

void setVoicePitch(Voice& voice, int32_t pitchThousandths) {
    voice.rateFactor = static_cast<int32_t>(int64_t{pitchThousandths} * kRecordedPitch / 1000);
    // kept: the product is taken unsigned, in 32 bits
    voice.step = voice.sample->baseStep * static_cast<uint32_t>(voice.rateFactor) / kRecordedPitch;
}

void mixVoices(Mixer& mixer, int16_t* destination, uint32_t count) {
    const bool silent =
        std::none_of(mixer.voices.begin(), mixer.voices.end(), [](const Voice& v) { return v.sample != nullptr; });
    if (silent) {
        std::fill(destination, destination + count, int16_t{0});
        return;
    }
    // Voice by voice over a block, then one clamp per output sample: the
    // integer sums come out as they would sample by sample.
    constexpr uint32_t kBlock = 256;
    std::array<int32_t, kBlock> sums;
    for (uint32_t done = 0; done < count; done += kBlock) {
        const uint32_t n = std::min(kBlock, count - done);
        std::fill(sums.begin(), sums.begin() + n, 0);
        for (Voice& v : mixer.voices) {
            if (v.sample == nullptr) {
                continue;
            }
            if (v.sample->sixteenBit) {
                addVoice<int16_t>(v, sums.data(), n);
            } else {
                addVoice<int8_t>(v, sums.data(), n);
            }
        }
        for (uint32_t k = 0; k < n; ++k) {
            destination[done + k] = static_cast<int16_t>(std::clamp(sums[k] >> 8, -32768, 32767));
        }
    }
}

}  // namespace audio
