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

}  // namespace core
