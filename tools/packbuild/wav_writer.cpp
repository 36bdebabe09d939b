/*
 * Builds WAV images in memory and packs finished ones into a sound archive. Samples go through
 * pcmData into WavSound::data, writeWav puts the header in front, and the resulting images are
 * indexed first, then wrapped in the container.
 */
#include "packbuild/wav_writer.h"

namespace packbuild {
namespace {

// The array reference accepts only four-character literals; the terminating null is the fifth
// element and is not written.
void putTag(Bytes& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(tag[i]));
    }
}

}  // namespace

Bytes writeWav(const WavSound& sound) {
    const uint16_t align = static_cast<uint16_t>(sound.channels * sound.bitsPerSample / 8);
    const auto dataSize = static_cast<uint32_t>(sound.data.size());
    Bytes out;
    out.reserve(kWavHeaderSize + dataSize);
    putTag(out, "RIFF");
    // Counts everything after this field: the 44-byte header less the 8 bytes of tag and size,
    // plus the data.
    putU32(out, 36 + dataSize);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    putU16(out, 1);  // PCM
    putU16(out, sound.channels);
    putU32(out, sound.sampleRate);
    putU32(out, sound.sampleRate * align);
    putU16(out, align);
    putU16(out, sound.bitsPerSample);
    putTag(out, "data");
    putU32(out, dataSize);
    out.insert(out.end(), sound.data.begin(), sound.data.end());
    return out;
}

Bytes pcmData(const std::vector<int16_t>& samples, uint16_t bitsPerSample) {
    Bytes out;
    out.reserve(samples.size() * (bitsPerSample / 8));
    for (const int16_t s : samples) {
        if (bitsPerSample == 8) {
            // The shift keeps the high byte and 128 recentres it: -32768 gives 0, 0 gives 128,
            // 32767 gives 255.
            out.push_back(static_cast<uint8_t>((s >> 8) + 128));
        } else {
            putU16(out, static_cast<uint16_t>(s));
        }
    }
    return out;
}

Bytes writeSoundEffectsData(const std::vector<Bytes>& wavs) {
    return writeOffsetIndexed(wavs);
}

Bytes writeSoundEffects(const std::vector<Bytes>& wavs) {
    return writePackContainer(writeSoundEffectsData(wavs));
}

}  // namespace packbuild
