// Blend mode 0's routines compiled for AVX2 (the build gives this file
// -mavx2): span_stretch.h then gathers the index bytes and colours of four
// pixels at once. Reached only through spanNormal, once the processor is
// known to have AVX2.

#include "render/internal/palette_span.h"
#include "render/internal/raster_routines.h"

namespace render {

SpanRoutines spanNormalWide(uint32_t mapping, uint32_t depth, uint32_t colourKey) {
    return span::paletteSpans(mapping, depth, colourKey);
}

}  // namespace render
