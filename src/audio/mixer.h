#pragma once
// The software mixer: 24 sample slots bound to WAV images in memory, and 8
// voices that play them into 16-bit mono at 22050 samples a second.
// Positions and steps are 20.12 fixed point (4096 = one source sample);
// gains take 256 as unity. The caller serialises every call on a mixer
// (the sound output's lock).

#include <array>
#include <cstdint>

namespace audio {

constexpr int32_t kSlotCount = 24;
constexpr int32_t kVoiceCount = 8;
constexpr uint32_t kMixRate = 22050;
constexpr uint32_t kWavHeaderBytes = 44;
constexpr int32_t kRecordedPitch = 4096;  // rate factor of the recorded pitch
constexpr int32_t kUnityGain = 256;

// Why a WAV image cannot be bound to a slot; the slot is left without one.
enum SampleResult : int32_t {
    kSampleOk = 0,
    kSampleShortHeader = -1,  // fewer bytes than the 44-byte header
    kSampleBadSize = -2,      // a data size past the end of the image
    kSampleBadBits = -3,      // bits per sample other than 8 or 16
    kSampleBadRate = -4,      // a rate that steps by nothing, or one too large
    kSampleTooLong = -5,      // 2^20 samples or more: positions would overflow
    kSampleEmpty = -6,        // no sample at all
};

struct SampleSlot {
    const uint8_t* wav = nullptr;   // the WAV image, owned by the effect bank
    const void* samples = nullptr;  // wav + 44: int8_t or int16_t; null: no sample
    bool sixteenBit = false;
    uint32_t sampleRate = 0;
    uint32_t baseStep = 0;     // 20.12 step at the recorded pitch: rate * 4096 / 22050
    uint32_t length = 0;       // samples, below 2^20
    uint32_t endPosition = 0;  // length * 4096
};

struct Voice {
    int32_t handle = -1;                 // -1 free; never 0
    const SampleSlot* sample = nullptr;  // null: free
    uint32_t position = 0;               // 20.12
    int32_t rateFactor = kRecordedPitch;
    uint32_t step = 0;   // 20.12: baseStep * rateFactor / 4096
    int32_t volume = 0;  // 256: unity at the output
    bool loop = false;
};

struct Mixer {
    std::array<Voice, kVoiceCount> voices{};
    int32_t handleCounter = 0;  // the last handle given; the first is 1
    std::array<SampleSlot, kSlotCount> slots{};
    int32_t masterVolume = 128;  // the gain that each voice starts with
};

// Binds a slot to a WAV image of `size` bytes, whose 8-bit data it turns
// signed in place (so an image is bound once). On failure neither the slot
// nor the image changes.
int32_t prepareWaveSample(SampleSlot& slot, uint8_t* image, uint32_t size);

// A voice for slot `slot` at the master volume and the recorded pitch; its
// handle, or 0 when no voice is free or the slot has no sample.
int32_t startVoice(Mixer& mixer, int32_t slot, bool loop);
// The voice with that handle; null when none has it.
Voice* findVoice(Mixer& mixer, int32_t handle);
void freeVoice(Voice& voice);
void freeAllVoices(Mixer& mixer);
// Rate factor from a pitch in thousandths of the recorded pitch.
void setVoicePitch(Voice& voice, int32_t pitchThousandths);

// Writes count mixed samples.
void mixVoices(Mixer& mixer, int16_t* destination, uint32_t count);

}  // namespace audio
