/*
 * Synthesises the numbered effect sounds in integer arithmetic and encodes them as WAV data. Most
 * recipes hand render a function from sample index to value, and sound then packs the samples with
 * their rate and bit depth; chime instead mixes its overlapping notes straight into a track.
 * Noise, filter and phase state lives in each recipe's locals, started from fixed values, so no
 * sound depends on another having been made first. demoEffectSounds puts each result at its
 * number, and demoSoundEffects encodes them in that order.
 */
#include "packbuild/demo_sounds.h"

#include <algorithm>
#include <functional>

#include "packbuild/synth.h"

namespace packbuild {
namespace {

using synth::kFull;

WavSound sound(uint32_t rate, uint16_t bits, const std::vector<int16_t>& samples) {
    return {1, rate, bits, pcmData(samples, bits)};
}

// One sample of a sound from its index; the sound is `length` samples.
std::vector<int16_t> render(uint32_t length, const std::function<int32_t(uint32_t)>& at) {
    synth::Track track(length);
    // Each index is visited once, in ascending order. Callbacks that advance noise, a filter or a
    // phase rely on this, as their state belongs to the sample before.
    for (uint32_t i = 0; i < length; ++i) {
        track.add(i, at(i));
    }
    return track.take();
}

// Multiplies by a Q15 gain, where 32768 is unity: 20000 at gain 12000 gives 240000000 >> 15 =
// 7324. The product is formed in 64 bits because two large 32-bit factors would overflow, and a
// gain above 32768 amplifies.
int32_t scale(int32_t value, int32_t gainQ15) {
    return static_cast<int32_t>((int64_t{value} * gainQ15) >> 15);
}

// An engine loop: `periods` firing cycles of `period` samples, recorded
// far below the pitch it is heard at (the race plays it 8 to 28 times
// faster), so the loop is short and closes on a whole cycle.
WavSound engineLoop(uint32_t rate, uint16_t bits, uint32_t period, uint32_t periods, int32_t edge) {
    // Indexed by harmonic number, so entry 0 is a placeholder that the loop skips; a zero leaves
    // that harmonic out.
    static constexpr int32_t kHarmonics[] = {0, 12000, 7000, 5200, 3400, 0, 2200, 0, 1300};
    // Harmonic h makes periods * h cycles over the loop, a whole number, so the end meets the
    // start. With period 368 and 3 periods, harmonic 2 makes 6 cycles in 1104 samples.
    const uint32_t length = period * periods;
    return sound(rate, bits, render(length, [&](uint32_t i) {
                     int32_t sum = 0;
                     for (uint32_t h = 1; h < std::size(kHarmonics); ++h) {
                         sum += scale(synth::sine(synth::loopPhase(i, periods * h, length)), kHarmonics[h]);
                     }
                     // The firing pulse: a sharp edge once a cycle.
                     sum += scale(synth::saw(synth::loopPhase(i, periods, length)), edge);
                     return sum;
                 }));
}

// Low road noise with a throb, filtered around the loop twice so that its
// end runs into its start.
WavSound rumbleLoop(uint32_t rate, uint16_t bits, uint32_t length, uint32_t throbs, uint32_t seed) {
    synth::Noise noise{seed};
    std::vector<int32_t> raw(length);
    // The noise is stored because both passes must filter the same values; fresh noise in the
    // second pass would break the join.
    std::generate(raw.begin(), raw.end(), [&] { return noise.next(); });
    synth::LowPass low{0, 4};
    for (uint32_t i = 0; i < length; ++i) {
        low.step(raw[i]);  // the first lap only settles the filter
    }
    return sound(rate, bits, render(length, [&](uint32_t i) {
                     // At i = 0 the filter still holds the state left by the last raw sample,
                     // which is what makes the loop seamless.
                     const int32_t road = low.step(raw[i]) * 3;
                     const int32_t throb = synth::sine(synth::loopPhase(i, throbs, length));
                     // The throb both modulates the noise, with a gain swinging between about 7000
                     // and 25000, and is heard faintly by itself.
                     return scale(road, 16000 + scale(throb, 9000)) + scale(throb, 5000);
                 }));
}

// Notes one after another, each a sine with a touch of its octave.
WavSound chime(uint32_t rate, uint16_t bits, std::initializer_list<int32_t> notes, uint32_t noteLength, int32_t level) {
    // Notes start noteLength apart but ring for twice that, so the extra noteLength holds the last
    // tail. Four notes of 1543 samples need 7715: the last starts at 4629 and rings for 3086.
    const uint32_t length = noteLength * static_cast<uint32_t>(notes.size()) + noteLength;
    synth::Track track(length);
    uint32_t start = 0;
    for (const int32_t note : notes) {
        const uint32_t step = synth::phaseStep(synth::noteMilliHertz(note), rate);
        uint32_t phase = 0;
        const uint32_t ring = noteLength * 2;
        for (uint32_t i = 0; i < ring; ++i, phase += step) {
            const int32_t tone = synth::sine(phase) + synth::sine(phase * 2) / 4;
            track.add(start + i, scale(scale(tone, synth::envelope(i, ring, rate / 400, ring - rate / 400)), level));
        }
        start += noteLength;
    }
    return sound(rate, bits, track.take());
}

WavSound beep(uint32_t rate, uint32_t milliHertz, uint32_t length) {
    const uint32_t step = synth::phaseStep(milliHertz, rate);
    return sound(rate, 16, render(length, [&](uint32_t i) {
                     // The product may wrap in 32 bits, which gives the same phase as adding step
                     // once per sample.
                     const uint32_t phase = step * i;
                     const int32_t tone = synth::sine(phase) / 2 + synth::triangle(phase) / 4;
                     return scale(tone, synth::envelope(i, length, rate / 200, length / 3));
                 }));
}

// A number that the game never plays: a short, barely audible tick.
WavSound quietEntry(uint32_t rate) {
    const uint32_t length = rate / 20;
    const uint32_t step = synth::phaseStep(220000, rate);
    return sound(rate, 8, render(length, [&](uint32_t i) {
                     // Dividing by 48 leaves a peak of at most about 682 in 16-bit terms, under
                     // three steps of an 8-bit sample.
                     return scale(synth::sine(step * i), synth::envelope(i, length, 20, length / 2)) / 48;
                 }));
}

WavSound gearChange() {
    constexpr uint32_t kRate = 11025;
    const uint32_t length = kRate * 18 / 100;
    synth::Noise noise{77};
    synth::LowPass low{0, 2};
    const uint32_t thump = synth::phaseStep(90000, kRate);
    return sound(kRate, 8, render(length, [&](uint32_t i) {
                     const int32_t clunk =
                         scale(synth::sine(thump * i), synth::envelope(i, length / 2, 30, length / 2));
                     const int32_t hiss = scale(low.step(noise.next()), synth::envelope(i, length, 10, length - 10));
                     return clunk * 3 / 4 + hiss / 2;
                 }));
}

// A metallic scrape: band-passed noise shaken at 30 Hz.
WavSound scrape(uint32_t rate, uint32_t length, uint32_t seed) {
    synth::Noise noise{seed};
    synth::LowPass wide{0, 1};
    synth::LowPass narrow{0, 4};
    const uint32_t shake = synth::phaseStep(30000, rate);
    return sound(rate, 16, render(length, [&](uint32_t i) {
                     // Draw one noise value per sample and feed it to both filters: their
                     // difference is a band only if they follow the same input.
                     const int32_t n = noise.next();
                     const int32_t band = wide.step(n) - narrow.step(n);
                     const int32_t gain = synth::envelope(i, length, rate / 100, length * 2 / 3);
                     return scale(scale(band, 20000 + scale(synth::sine(shake * i), 10000)), gain) * 3 / 2;
                 }));
}

WavSound crash() {
    constexpr uint32_t kRate = 22050;
    const uint32_t length = kRate * 4 / 10;
    synth::Noise noise{9001};
    synth::LowPass low{0, 3};
    // The pitch changes during the sound, so phase has to be accumulated; step * i would apply the
    // current pitch to all earlier samples. Halfway, at i = 4410, the pitch is 75 Hz. The product
    // 70000 * i fits 32 bits up to i = 61356, well beyond this length.
    uint32_t phase = 0;
    return sound(kRate, 16, render(length, [&](uint32_t i) {
                     // The thump falls from 110 Hz to 40 Hz.
                     phase += synth::phaseStep(110000 - 70000 * i / length, kRate);
                     const int32_t thump = scale(synth::sine(phase), synth::envelope(i, length, 40, length - 40));
                     const int32_t crunch =
                         scale(low.step(noise.next()) * 2, synth::envelope(i, length / 2, 20, length / 2));
                     return thump * 2 / 3 + crunch / 2;
                 }));
}

// A tyre or brake squeal: a high tone that wavers, over a little hiss.
WavSound squeal(uint32_t rate, uint32_t milliHertz, uint32_t length, uint32_t seed) {
    synth::Noise noise{seed};
    const uint32_t wobble = synth::phaseStep(9000, rate);
    uint32_t phase = 0;
    return sound(rate, 16, render(length, [&](uint32_t i) {
                     // The gain milliHertz / 40 makes the drift 2.5 percent either way: 1800000
                     // wavers between about 1755 and 1845 Hz. Drift can be negative, hence the
                     // signed sum below.
                     const int32_t drift = scale(synth::sine(wobble * i), static_cast<int32_t>(milliHertz / 40));
                     phase += synth::phaseStep(static_cast<uint32_t>(static_cast<int32_t>(milliHertz) + drift), rate);
                     const int32_t tone = synth::sine(phase) / 2 + synth::sine(phase * 3) / 10 + noise.next() / 16;
                     return scale(tone, synth::envelope(i, length, rate / 50, length / 3));
                 }));
}

WavSound click() {
    constexpr uint32_t kRate = 22050;
    const uint32_t length = kRate / 40;
    const uint32_t step = synth::phaseStep(2000000, kRate);
    synth::Noise noise{5};
    return sound(kRate, 16, render(length, [&](uint32_t i) {
                     return scale(synth::sine(step * i) / 2 + noise.next() / 8,
                                  synth::envelope(i, length, 8, length - 8));
                 }));
}

}  // namespace

std::vector<WavSound> demoEffectSounds() {
    // The index is the sound's number. Slots 0 to 23 are all assigned below, so the count must be
    // at least 24.
    std::vector<WavSound> effects(kDemoEffectCount);
    for (const int unused : {4, 7, 9, 11, 14, 18}) {
        effects[static_cast<size_t>(unused)] = quietEntry(unused % 2 == 0 ? 11025 : 8000);
    }
    effects[0] = chime(22050, 16, {76, 80, 83, 88}, 22050 * 7 / 100, 20000);
    // Heard at 16 to 24 times, 8 to 28 times and 8 to 20 times their pitch.
    effects[1] = engineLoop(1378, 8, 368, 3, 6000);
    // The recorded firing rate is rate / period: 1838 / 184 is about 10 Hz, heard at roughly 80 to
    // 280 Hz. Changing either number shifts the engine's pitch.
    effects[2] = engineLoop(1838, 16, 184, 6, 8000);
    effects[3] = engineLoop(2205, 8, 158, 7, 10000);
    effects[5] = gearChange();
    effects[6] = scrape(16000, 16000 * 3 / 10, 606);
    effects[8] = crash();
    effects[10] = squeal(22050, 1800000, 22050 * 45 / 100, 1010);
    effects[12] = rumbleLoop(8000, 8, 4000, 20, 1212);
    effects[13] = rumbleLoop(11025, 16, 4410, 18, 1313);
    effects[15] = squeal(22050, 1100000, 22050 / 2, 1515);
    effects[16] = chime(22050, 8, {81, 76}, 22050 * 5 / 100, 16000);
    effects[17] = click();
    effects[19] = chime(22050, 16, {76, 83}, 22050 * 6 / 100, 16000);
    // Three identical quarter-second beeps, followed in slot 23 by a longer one an octave higher.
    for (const int count : {20, 21, 22}) {
        effects[static_cast<size_t>(count)] = beep(11025, 880000, 11025 / 4);
    }
    effects[23] = beep(11025, 1760000, 11025 * 6 / 10);
    return effects;
}

std::vector<Bytes> demoSoundEffects() {
    std::vector<Bytes> wavs;
    for (const WavSound& s : demoEffectSounds()) {
        wavs.push_back(writeWav(s));
    }
    return wavs;
}

}  // namespace packbuild
