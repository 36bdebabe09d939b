#pragma once
// The doubling of a frame with neighbour averaging, in each instruction set
// the processor may have; display.cpp's upscale2x565 runs the widest one.
// Every form writes the same bytes.

#include <cstdint>

namespace core {

enum class DoublingForm : uint8_t {
    kPlain,   // one pixel at a time
    kVector,  // eight source pixels a step (SSE2 on x86-64)
    kAvx2,    // sixteen
    kAvx512,  // thirty-two, with AVX-512 BW and VL
};

// True when this processor runs the form.
bool doublingFormRuns(DoublingForm form);
// The widest form this processor runs, chosen once.
DoublingForm widestDoublingForm();

// upscale2x565 in the given form, which must run here (doublingFormRuns);
// the same checks of the size.
void upscale2x565In(DoublingForm form, uint16_t* dst, const uint16_t* src, int32_t w, int32_t h);

// A w by h frame turned a quarter turn, clockwise (source (x, y) to row x,
// column h - 1 - y) or anticlockwise (to row w - 1 - x, column y), into dst
// (h by w) in 8 by 8 blocks. w and h are multiples of 8; anything else writes
// nothing.
void turnQuarter565(bool clockwise, uint16_t* dst, const uint16_t* src, int32_t w, int32_t h);

// A w by h frame turned a quarter turn (clockwise, or anticlockwise) and
// doubled into dst (2h by 2w) in one pass: the same bytes as turning it into
// an h by w frame and doubling that with upscale2x565In. w and h are
// multiples of 8, w from 32 and h from 8, both to 400; anything else writes
// nothing. The last two destination rows are not written.
void turnAndDouble565In(DoublingForm form, bool clockwise, uint16_t* dst, const uint16_t* src, int32_t w, int32_t h);

}  // namespace core
