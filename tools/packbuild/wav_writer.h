#pragma once
// WAV files with the canonical 44-byte header (RIFF, "fmt " of 16 bytes,
// "data"), and "sounds_wav.bar", which holds 24 of them behind index form A.

#include <cstdint>
#include <vector>

#include "packbuild/pack_writer.h"

namespace packbuild {

constexpr uint32_t kWavHeaderSize = 44;

struct WavSound {
    uint16_t channels = 1;
    uint32_t sampleRate = 22050;
    uint16_t bitsPerSample = 16;
    Bytes data;  // frames as the file holds them: 8-bit unsigned, 16-bit signed little-endian
};

// PCM format 1 with the byte rate and alignment that follow from the rest.
Bytes writeWav(const WavSound& sound);
// Samples in 16 bits, stored as the file's bits: 16-bit as they are, 8-bit
// as their high byte made unsigned.
Bytes pcmData(const std::vector<int16_t>& samples, uint16_t bitsPerSample);

// The decompressed data of "sounds_wav.bar": the WAV images as entries of
// index form A, in effect order.
Bytes writeSoundEffectsData(const std::vector<Bytes>& wavs);
Bytes writeSoundEffects(const std::vector<Bytes>& wavs);

}  // namespace packbuild
