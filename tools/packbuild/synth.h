#pragma once
// Integer sound synthesis for the demo sounds: phase oscillators (a full
// turn is 2^32), an integer sine, noise, envelopes and a mixing buffer.
// Nothing here touches floating point, so every byte is the same on every
// machine.

#include <cstdint>
#include <vector>

namespace packbuild::synth {

constexpr int32_t kFull = 32767;  // the largest Q15 amplitude

// Sine of a phase, Q15 (a parabola corrected to within a fraction of a
// percent of the true curve).
int32_t sine(uint32_t phase);
int32_t triangle(uint32_t phase);
int32_t square(uint32_t phase, uint32_t duty = 0x80000000u);
int32_t saw(uint32_t phase);

// Phase step of a frequency in thousandths of a hertz at `rate` samples a
// second.
uint32_t phaseStep(uint32_t milliHertz, uint32_t rate);
// The phase of sample i of a loop of `length` samples that holds exactly
// `cycles` periods, so the loop closes seamlessly.
uint32_t loopPhase(uint32_t i, uint32_t cycles, uint32_t length);
// Frequency of a MIDI note (60 = middle C) in thousandths of a hertz.
uint32_t noteMilliHertz(int32_t note);

// A 32-bit linear congruential generator; next() gives Q15 noise.
struct Noise {
    uint32_t state = 1;
    int32_t next();
};

// One-pole low-pass filter: y moves 1/2^shift of the way to x each sample.
struct LowPass {
    int32_t y = 0;
    int32_t shift = 3;
    int32_t step(int32_t x);
};

// Gain in Q15 of sample i of a note of `length` samples: a linear attack,
// then a linear fall to 0 at the end (a percussive shape with a short
// attack, a held one with a long release).
int32_t envelope(uint32_t i, uint32_t length, uint32_t attack, uint32_t release);

// Q15 samples mixed in 32 bits, clamped when taken out.
struct Track {
    explicit Track(uint32_t length) : samples(length, 0) {}
    void add(uint32_t at, int32_t value);  // nothing past the end
    std::vector<int16_t> take(int32_t gainQ15 = kFull) const;
    // The gain that brings the loudest sample to `peak`.
    int32_t gainToPeak(int32_t peak) const;
    std::vector<int32_t> samples;
};

}  // namespace packbuild::synth
