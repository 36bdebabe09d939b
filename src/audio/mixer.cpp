#include "audio/mixer.h"

#include <algorithm>
#include <cstring>

namespace audio {
namespace {

constexpr uint32_t kFractionBits = 12;
constexpr uint32_t kMaxLength = 1u << 20;  // positions keep the index in 20 bits

uint32_t readLe(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | at[i];
    }
    return value;
}

int32_t sampleAt(const SampleSlot& slot, uint32_t index) {
    if (slot.sixteenBit) {
        int16_t value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(slot.samples) + 2 * index, sizeof value);
        return value;
    }
    return static_cast<const int8_t*>(slot.samples)[index];
}

// One voice's next sample, scaled by its gain (8-bit samples to the 16-bit
// range), and its position moved on; the voice ends past its sample.
int32_t playVoice(Voice& v) {
    const SampleSlot& slot = *v.sample;
    const uint32_t i = v.position >> kFractionBits;
    const int32_t f = static_cast<int32_t>(v.position & ((1u << kFractionBits) - 1));
    // kept: the sample after the last is the first, also for a voice that
    // does not loop
    const uint32_t j = i + 1 < slot.length ? i + 1 : 0;
    const int32_t a = sampleAt(slot, i);
    const int32_t b = sampleAt(slot, j);
    const int32_t s = a + (((b - a) * f) >> kFractionBits);
    const int32_t gained = slot.sixteenBit ? s * v.volume : s * v.volume * 256;
    // bounded: the step is added in 64 bits, so a large one ends the sample
    // rather than wrap the position back into it
    const uint64_t next = uint64_t{v.position} + v.step;
    if (next >= slot.endPosition) {
        if (v.loop) {
            v.position = 0;  // kept: what lies beyond the end is dropped
        } else {
            freeVoice(v);
        }
    } else {
        v.position = static_cast<uint32_t>(next);
    }
    return gained;
}

}  // namespace

int32_t prepareWaveSample(SampleSlot& slot, uint8_t* wav, uint32_t size) {
    if (wav == nullptr || size < kWavHeaderBytes) {
        return kSampleShortHeader;
    }
    const uint32_t rate = readLe(wav + 24, 4);
    const uint32_t bits = readLe(wav + 34, 2);
    const uint32_t dataSize = readLe(wav + 40, 4);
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
    uint8_t* data = wav + kWavHeaderBytes;
    if (bits == 8) {
        std::for_each(data, data + dataSize, [](uint8_t& b) { b = static_cast<uint8_t>(b - 128); });
    }
    slot.wav = wav;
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
    for (uint32_t n = 0; n < count; ++n) {
        int32_t sum = 0;
        for (Voice& v : mixer.voices) {
            if (v.sample != nullptr) {
                sum += playVoice(v);
            }
        }
        destination[n] = static_cast<int16_t>(std::clamp(sum >> 8, -32768, 32767));
    }
}

}  // namespace audio
