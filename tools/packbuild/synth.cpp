/*
 * Generates and mixes sound in integers. A caller advances a 32-bit phase, whose overflow is the
 * wrap to the next turn, and passes it to an oscillator; the result can be filtered, scaled by an
 * envelope and added to a Track. Track keeps sums wider than 16 bits, so clipping waits until
 * take, and gainToPeak should be asked once mixing is done.
 */
#include "packbuild/synth.h"

#include <algorithm>

namespace packbuild::synth {

int32_t sine(uint32_t phase) {
    // t: -32768..32767 over the turn; the parabola t * (32768 - |t|) peaks
    // at a quarter turn, and y + 0.225 * (y * |y| - y) bends it to a sine.
    const int32_t t = static_cast<int16_t>(phase >> 16);
    // The lowest t, -32768, has the magnitude 32768, which fits in 32 bits and makes the parabola
    // 0 at the half turn.
    const int32_t magnitude = t < 0 ? -t : t;
    const int32_t y = static_cast<int32_t>((int64_t{t} * (32768 - magnitude)) >> 13);
    const int32_t yy = static_cast<int32_t>((int64_t{y} * (y < 0 ? -y : y)) >> 15);
    // At a quarter turn y and yy are both 32768, one above full scale, so the clamp brings the
    // peak to 32767.
    return std::clamp(y + (yy - y) * 225 / 1000, -kFull, kFull);
}

int32_t triangle(uint32_t phase) {
    // Starts at the positive peak, not at zero: phase 0 gives 65536 - 32768, clamped to 32767, and
    // half a turn gives the negative peak.
    const int32_t ramp = static_cast<int32_t>(phase >> 15) - 65536;  // -65536..65535
    return std::clamp((ramp < 0 ? -ramp : ramp) - 32768, -kFull, kFull);
}

int32_t square(uint32_t phase, uint32_t duty) {
    return phase < duty ? kFull : -kFull;
}

int32_t saw(uint32_t phase) {
    return std::max(static_cast<int32_t>(phase >> 16) - 32768, -kFull);
}

uint32_t phaseStep(uint32_t milliHertz, uint32_t rate) {
    // One hertz (1000) at 4 samples a second gives 2^30, a quarter turn. The 64-bit product keeps
    // the shift from overflowing.
    return static_cast<uint32_t>((uint64_t{milliHertz} << 32) / (uint64_t{rate} * 1000));
}

uint32_t loopPhase(uint32_t i, uint32_t cycles, uint32_t length) {
    // The remainder is taken before the shift, so whole turns drop out exactly: sample 3 of 4 with
    // 2 cycles gives 6 % 4 = 2, half a turn.
    return static_cast<uint32_t>(((uint64_t{i} * cycles % length) << 32) / length);
}

uint32_t noteMilliHertz(int32_t note) {
    // The equal-tempered octave from middle C, in thousandths of a hertz.
    static constexpr uint32_t kOctave[] = {261626, 277183, 293665, 311127, 329628, 349228,
                                           369994, 391995, 415305, 440000, 466164, 493883};
    // Note 69 gives octave 0 and index 9, 440000; note 48 gives octave -1 and half of 261626.
    // Notes must not be negative, or the index would be.
    const int32_t octave = note / 12 - 5;
    const uint32_t base = kOctave[note % 12];
    return octave >= 0 ? base << octave : base >> -octave;
}

int32_t Noise::next() {
    state = state * 1664525u + 1013904223u;
    // Uses the upper half of the state, as the low bits of such a generator repeat after short
    // periods.
    return static_cast<int32_t>(state >> 16) - 32768;
}

int32_t LowPass::step(int32_t x) {
    // The shift rounds down, so with shift 3 a rise stops up to 7 short of x, while a fall reaches
    // it.
    y += (x - y) >> shift;
    return y;
}

int32_t envelope(uint32_t i, uint32_t length, uint32_t attack, uint32_t release) {
    if (i >= length) {
        return 0;
    }
    int32_t gain = kFull;
    if (i < attack) {
        gain = static_cast<int32_t>(int64_t{kFull} * i / attack);
    }
    const uint32_t left = length - i;
    if (left < release) {
        // The smaller gain wins where attack and release overlap. With length 100 and release 20,
        // sample 90 has 10 left and gets 16383; the last sample is still slightly above 0. A zero
        // attack or release skips its division.
        gain = std::min(gain, static_cast<int32_t>(int64_t{kFull} * left / release));
    }
    return gain;
}

void Track::add(uint32_t at, int32_t value) {
    if (at < samples.size()) {
        samples[at] += value;
    }
}

int32_t Track::gainToPeak(int32_t peak) const {
    // Starting at 1 avoids a division by zero on a silent or empty track.
    int64_t loudest = 1;
    for (const int32_t s : samples) {
        loudest = std::max<int64_t>(loudest, s < 0 ? -int64_t{s} : s);
    }
    // A loudest sample of 64000 and a peak of 16000 give 8192, a quarter in Q15.
    return static_cast<int32_t>(int64_t{peak} * 32768 / loudest);
}

std::vector<int16_t> Track::take(int32_t gainQ15) const {
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const int64_t scaled = (int64_t{samples[i]} * gainQ15) >> 15;
        out[i] = static_cast<int16_t>(std::clamp<int64_t>(scaled, -32768, 32767));
    }
    return out;
}

}  // namespace packbuild::synth
