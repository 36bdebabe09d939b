// Blend mode 0's routines: the form with gathered reads where the build made
// one (on request) and the processor has AVX2, the four-pixel form
// otherwise. Both draw the same pixels and depths.

#include "render/internal/palette_span.h"
#include "render/internal/raster_routines.h"

namespace render {

bool wideSpansAvailable() {
#if defined(OSTRAVEL_WIDE_SPANS) || defined(OSTRAVEL_GATHER_SPANS)
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

bool gatherSpansAvailable() {
#if defined(OSTRAVEL_GATHER_SPANS)
    return wideSpansAvailable();
#else
    return false;
#endif
}

SpanRoutines spanNormal(uint32_t mapping, uint32_t depth, uint32_t colourKey, bool wide) {
#if defined(OSTRAVEL_GATHER_SPANS)
    if (wide && gatherSpansAvailable()) {
        return spanNormalWide(mapping, depth, colourKey);
    }
#endif
    return span::paletteSpans(mapping, depth, colourKey);
}

}  // namespace render
