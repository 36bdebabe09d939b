#include "packbuild/demo_music.h"

#include <algorithm>
#include <array>

#include "packbuild/synth.h"

namespace packbuild {
namespace {

struct TrackStyle {
    uint32_t rate;
    uint16_t bits;
    uint16_t channels;
    uint32_t beatsPerMinute;
    int32_t root;                   // MIDI note of the key
    std::array<int32_t, 4> chords;  // semitones above the root, one chord a bar
    bool minor;
    uint16_t kicks;  // 16 bits: the sixteenths of a bar that have a kick
    uint16_t snares;
    uint16_t hats;
    uint16_t arpeggio;  // the sixteenths that play an arpeggio note
    uint32_t bars;      // the loop's length
    bool drums;
};

// Tracks 1 to 9 are the ones the game plays (title and menus, career, race
// ends, the race tracks); 0 and 10, which it never asks for, have no drums.
constexpr TrackStyle kStyles[kMusicTrackCount] = {
    {22050, 16, 1, 80, 50, {0, 5, 7, 5}, true, 0, 0, 0, 0, 4, false},
    {22050, 16, 2, 124, 52, {0, 8, 3, 10}, true, 0x8888, 0x2222, 0xFFFF, 0xAAAA, 4, true},
    {22050, 16, 1, 100, 55, {0, 9, 5, 7}, false, 0x8080, 0x0808, 0xAAAA, 0x8888, 4, true},
    {22050, 16, 1, 132, 48, {0, 5, 7, 0}, false, 0x8888, 0x2222, 0xAAAA, 0xFFFF, 4, true},
    {11025, 8, 1, 90, 45, {0, 10, 8, 7}, true, 0x8100, 0x0808, 0x2222, 0x8080, 4, true},
    {22050, 16, 1, 140, 57, {0, 3, 10, 7}, true, 0x8A8A, 0x2222, 0xFFFF, 0xAAAA, 4, true},
    {22050, 16, 2, 150, 53, {0, 7, 9, 5}, false, 0x8888, 0x2424, 0xEEEE, 0xFFFF, 4, true},
    {11025, 16, 1, 136, 50, {0, 8, 10, 7}, true, 0x8889, 0x2222, 0xAAAA, 0xDDDD, 4, true},
    {22050, 8, 1, 145, 47, {0, 5, 3, 7}, true, 0x9999, 0x2222, 0xFFFF, 0xAAAA, 4, true},
    {22050, 16, 1, 128, 54, {0, 4, 9, 7}, false, 0x8888, 0x2222, 0xBBBB, 0xF0F0, 4, true},
    {11025, 16, 1, 70, 43, {0, 3, 8, 7}, true, 0, 0, 0, 0, 4, false},
};

// A chord's notes: root, third and fifth above `root`.
std::array<int32_t, 3> triad(int32_t root, bool minor) {
    return {root, root + (minor ? 3 : 4), root + 7};
}

int32_t scale(int32_t value, int32_t gainQ15) {
    return static_cast<int32_t>((int64_t{value} * gainQ15) >> 15);
}

// Adds one note of `length` samples from `at`, its voice chosen by `shape`.
void addNote(synth::Track& track, uint32_t at, uint32_t length, uint32_t rate, int32_t note, int32_t level, int shape) {
    const uint32_t step = synth::phaseStep(synth::noteMilliHertz(note), rate);
    const uint32_t release = shape == 2 ? length / 2 : length - length / 8;
    uint32_t phase = 0;
    for (uint32_t i = 0; i < length; ++i, phase += step) {
        int32_t tone = 0;
        switch (shape) {
            case 0:  // bass: a triangle with a little bite
                tone = synth::triangle(phase) * 3 / 4 + synth::saw(phase) / 6;
                break;
            case 1:  // arpeggio: a hollow square
                tone = synth::square(phase, 0x60000000u) / 3;
                break;
            default:  // pad: two slightly apart sines
                tone = (synth::sine(phase) + synth::sine(phase + phase / 256)) / 2;
                break;
        }
        track.add(at + i, scale(scale(tone, synth::envelope(i, length, rate / 300, release)), level));
    }
}

void addDrum(synth::Track& track, uint32_t at, uint32_t length, uint32_t rate, int kind, synth::Noise& noise) {
    synth::LowPass low{0, kind == 2 ? 1 : 3};
    uint32_t phase = 0;
    for (uint32_t i = 0; i < length; ++i) {
        int32_t hit = 0;
        if (kind == 0) {  // kick: a sine falling from 150 Hz to 45 Hz
            phase += synth::phaseStep(150000 - 105000 * i / length, rate);
            hit = synth::sine(phase);
        } else if (kind == 1) {  // snare: noise over a 190 Hz body
            phase += synth::phaseStep(190000, rate);
            hit = low.step(noise.next()) / 2 + synth::sine(phase) / 3;
        } else {  // hat: the noise less its low part
            const int32_t n = noise.next();
            hit = (n - low.step(n)) / 4;
        }
        const uint32_t decay = kind == 2 ? length / 4 : length;
        track.add(at + i, scale(hit, synth::envelope(i, decay, rate / 2000 + 1, decay - rate / 2000 - 1)));
    }
}

}  // namespace

WavSound demoMusicSound(int track) {
    const TrackStyle& s = kStyles[track];
    const uint32_t sixteenth = s.rate * 60 / s.beatsPerMinute / 4;
    const uint32_t bar = sixteenth * 16;
    const uint32_t length = bar * s.bars;
    // One mix per channel: the bass and drums in the middle, the arpeggio
    // to the left, the pad to the right.
    synth::Track left(length);
    synth::Track right(length);
    synth::Noise noise{static_cast<uint32_t>(track) * 7919u + 1};
    for (uint32_t b = 0; b < s.bars; ++b) {
        const int32_t chordRoot = s.root + s.chords[b % 4];
        const auto notes = triad(chordRoot, s.minor);
        for (const int32_t note : notes) {
            addNote(right, b * bar, bar, s.rate, note + 12, 3000, 2);
        }
        for (uint32_t n = 0; n < 16; ++n) {
            const uint32_t at = b * bar + n * sixteenth;
            // A hit near the loop's end dies away before it, so the loop
            // closes without a click.
            const uint32_t hitLength = std::min(sixteenth * 2, length - at);
            const uint16_t bit = static_cast<uint16_t>(0x8000u >> n);
            if (n % 2 == 0) {
                const int32_t bass = n % 8 == 6 ? chordRoot + 7 : chordRoot;
                addNote(left, at, sixteenth * 2, s.rate, bass - 12, 9000, 0);
                addNote(right, at, sixteenth * 2, s.rate, bass - 12, 9000, 0);
            }
            if (s.arpeggio & bit) {
                const int32_t note = notes[(n + b) % 3] + 24;
                addNote(left, at, sixteenth, s.rate, note, 4000, 1);
            }
            if (!s.drums) {
                continue;
            }
            for (const auto& [mask, kind] : {std::pair{s.kicks, 0}, std::pair{s.snares, 1}, std::pair{s.hats, 2}}) {
                if (mask & bit) {
                    synth::Track& side = kind == 2 && n % 4 == 2 ? right : left;
                    addDrum(side, at, hitLength, s.rate, kind, noise);
                    if (kind != 2) {
                        addDrum(&side == &left ? right : left, at, hitLength, s.rate, kind, noise);
                    }
                }
            }
        }
    }
    constexpr int32_t kPeak = 26000;
    std::vector<int16_t> frames;
    if (s.channels == 2) {
        const int32_t gain = std::min(left.gainToPeak(kPeak), right.gainToPeak(kPeak));
        const std::vector<int16_t> l = left.take(gain);
        const std::vector<int16_t> r = right.take(gain);
        for (uint32_t i = 0; i < length; ++i) {
            frames.push_back(l[i]);
            frames.push_back(r[i]);
        }
    } else {
        for (uint32_t i = 0; i < length; ++i) {
            left.samples[i] += right.samples[i];
        }
        frames = left.take(left.gainToPeak(kPeak));
    }
    return {s.channels, s.rate, s.bits, pcmData(frames, s.bits)};
}

Bytes demoMusicTrack(int track) {
    return writeWav(demoMusicSound(track));
}

std::string musicFileName(int track) {
    return "sound/m" + std::to_string(track) + ".wav";
}

}  // namespace packbuild
