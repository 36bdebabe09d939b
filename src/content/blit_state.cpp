#include "content/blit_state.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace content {
namespace {

uint16_t pack565(int32_t r5, int32_t g6, int32_t b5) {
    // Masked so that a factor out of its 0..255 range cannot spill into the
    // neighbouring channel.
    return static_cast<uint16_t>(((r5 & 31) << 11) | ((g6 & 63) << 5) | (b5 & 31));
}

// Blends a 5, 6, 5-bit source colour over the destination pixel by a
// (weights a and 255 - a, divided by 256).
void blendOver(uint16_t* dst, int32_t r5, int32_t g6, int32_t b5, int32_t a) {
    const int32_t d = *dst;
    const int32_t keep = 255 - a;
    *dst = pack565((r5 * a + (d >> 11) * keep) >> 8, (g6 * a + ((d >> 5) & 63) * keep) >> 8,
                   (b5 * a + (d & 31) * keep) >> 8);
}

// Clips one axis of a blit to lo..hi - 1; mirrored, the source is cut from
// the other end so that the kept part is the one that lands inside.
bool clipAxis(int32_t& pos, int32_t& src, int32_t& len, int64_t lo, int64_t hi, bool mirrored) {
    int64_t p = pos;
    int64_t s = src;
    int64_t n = len;
    if (p < lo) {
        const int64_t cut = lo - p;
        n -= cut;
        p = lo;
        if (!mirrored) {
            s += cut;
        }
    }
    if (p + n >= hi) {
        const int64_t cut = p + n - hi;
        n -= cut;
        if (mirrored) {
            s += cut;
        }
    }
    if (n < 1 || s < std::numeric_limits<int32_t>::min() || s > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    pos = static_cast<int32_t>(p);
    src = static_cast<int32_t>(s);
    len = static_cast<int32_t>(n);
    return true;
}

}  // namespace

BlitState& blitState() {
    static BlitState state;
    return state;
}

void blendCopy565(uint16_t* dst, const uint16_t* src, const BlitState&) {
    *dst = *src;
}

void blendKey5551(uint16_t* dst, const uint16_t* src, const BlitState&) {
    const uint16_t s = *src;
    if ((s & 1) != 0) {
        // Red and green stay in place: the 5-bit green fills the upper five
        // bits of the 6-bit field.
        *dst = static_cast<uint16_t>((s & 0xFFC0) | ((s >> 1) & 31));
    }
}

void blendAlpha4444(uint16_t* dst, const uint16_t* src, const BlitState&) {
    const int32_t s = *src;
    const int32_t a = (s & 15) * 16;  // 0..240: a source never covers fully
    if (a > 0) {
        blendOver(dst, (s >> 11) & 30, (s >> 6) & 60, (s >> 3) & 30, a);
    }
}

void blendTint565(uint16_t* dst, const uint16_t* src, const BlitState& state) {
    const int32_t s = *src;
    *dst = pack565(((s >> 11) * state.tintRed) >> 8, (((s >> 5) & 63) * state.tintGreen) >> 8,
                   ((s & 31) * state.tintBlue) >> 8);
}

void blendKeyTint5551(uint16_t* dst, const uint16_t* src, const BlitState& state) {
    const int32_t s = *src;
    if ((s & 1) != 0) {
        *dst = pack565(((s >> 11) * state.tintRed) >> 8, ((((s >> 6) & 31) * state.tintGreen) >> 8) << 1,
                       (((s >> 1) & 31) * state.tintBlue) >> 8);
    }
}

void blendAlphaTint4444(uint16_t* dst, const uint16_t* src, const BlitState& state) {
    const int32_t s = *src;
    const int32_t a = ((s & 15) * 16 * state.globalAlpha) >> 8;
    if (a > 0) {
        blendOver(dst, (((s >> 11) & 30) * state.tintRed) >> 8, (((s >> 6) & 60) * state.tintGreen) >> 8,
                  (((s >> 3) & 30) * state.tintBlue) >> 8, a);
    }
}

void blendNone(uint16_t*, const uint16_t*, const BlitState&) {}

const std::array<BlendOp, kBlendOpCount> kBlendOps = {
    blendCopy565, blendKey5551,     blendAlpha4444,     blendNone,
    blendTint565, blendKeyTint5551, blendAlphaTint4444, blendNone,
};

bool clipBlit(int32_t& dx, int32_t& dy, int32_t flags, int32_t& srcX, int32_t& srcY, int32_t& w, int32_t& h) {
    const BlitState& s = blitState();
    // bounded: menu screens set the clip window directly, so it is also kept
    // inside the target; a window reaching past the target cannot draw there.
    const int64_t x0 = std::max(s.clipX, 0);
    const int64_t y0 = std::max(s.clipY, 0);
    const int64_t x1 = std::min(int64_t{s.clipX} + s.clipW, int64_t{s.targetPitch});
    const int64_t y1 = std::min(int64_t{s.clipY} + s.clipH, int64_t{s.targetHeight});
    if (s.target == nullptr || x1 <= x0 || y1 <= y0) {
        return false;
    }
    return clipAxis(dx, srcX, w, x0, x1, (flags & kMirrorLeftRight) != 0) &&
           clipAxis(dy, srcY, h, y0, y1, (flags & kMirrorTopBottom) != 0);
}

void setupBlitSteps(int32_t dx, int32_t dy, int32_t flags, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                    int32_t srcPitch) {
    BlitState& s = blitState();
    const int32_t pitch = s.targetPitch;
    const bool leftRight = (flags & kMirrorLeftRight) != 0;
    const bool topBottom = (flags & kMirrorTopBottom) != 0;
    // Along a mirrored axis the destination is walked backwards.
    const int32_t firstRow = topBottom ? dy + h - 1 : dy;
    s.dstStart = dx + firstRow * pitch + (leftRight ? w - 1 : 0);
    s.dstStepX = leftRight ? -1 : 1;
    if (!leftRight) {
        s.dstRowStep = topBottom ? -(pitch + w) : pitch - w;
    } else {
        s.dstRowStep = topBottom ? w - pitch : pitch + w;
    }
    s.srcStart = srcX + srcY * srcPitch;
    s.srcRowStep = srcPitch - w;
}

namespace {

// A row of n pixels from p to d that share no pixel.
bool apart(const uint16_t* d, const uint16_t* p, int32_t n) {
    const auto a = reinterpret_cast<uintptr_t>(d), b = reinterpret_cast<uintptr_t>(p);
    const auto bytes = static_cast<uintptr_t>(n) * sizeof(uint16_t);
    return a + bytes <= b || b + bytes <= a;
}

// Row forms of the operators that whole screens and panels are drawn with,
// for a row walked forwards whose source and destination are apart: the
// same pixels as the operator a pixel at a time.
struct CopyRow {
    void operator()(uint16_t* d, const uint16_t* p, int32_t n, const BlitState&) const {
        std::memcpy(d, p, static_cast<size_t>(n) * sizeof(uint16_t));
    }
};

struct KeyRow {
    void operator()(uint16_t* d, const uint16_t* p, int32_t n, const BlitState& s) const {
        int32_t x = 0;
#if defined(__SSE2__)
        // Eight pixels a step: where the key bit is set, the converted
        // source; elsewhere the destination as it was.
        const __m128i one = _mm_set1_epi16(1), high = _mm_set1_epi16(static_cast<int16_t>(0xFFC0));
        const __m128i low = _mm_set1_epi16(31);
        for (; x + 8 <= n; x += 8) {
            const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
            const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i shown = _mm_cmpeq_epi16(_mm_and_si128(src, one), one);
            const __m128i colour = _mm_or_si128(_mm_and_si128(src, high), _mm_and_si128(_mm_srli_epi16(src, 1), low));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_or_si128(_mm_and_si128(shown, colour), _mm_andnot_si128(shown, dst)));
        }
#endif
        for (; x < n; ++x) {
            blendKey5551(d + x, p + x, s);
        }
    }
};

// Every pixel of a set-up blit (setupBlitSteps) through `blend`, row by row;
// rows walked forwards whose source and destination are apart through `row`
// where one is given. Walked by index: after the last pixel of a mirrored
// blit the next position may lie just outside the buffers, and is never
// touched.
template <class Blend, class Row = std::nullptr_t>
void walkBlit(const BlitState& s, const uint16_t* srcPixels, int32_t w, int32_t h, const Blend& blend,
              const Row& row = nullptr) {
    uint16_t* const target = s.target;
    std::ptrdiff_t dst = s.dstStart;
    std::ptrdiff_t src = s.srcStart;
    const std::ptrdiff_t stepX = s.dstStepX;
    for (int32_t y = 0; y < h; ++y) {
        if (stepX == 1) {
            uint16_t* const d = target + dst;
            const uint16_t* const p = srcPixels + src;
            if constexpr (!std::is_same_v<Row, std::nullptr_t>) {
                if (apart(d, p, w)) {
                    row(d, p, w, s);
                    dst += w + s.dstRowStep;
                    src += w + s.srcRowStep;
                    continue;
                }
            }
            for (int32_t x = 0; x < w; ++x) {
                blend(d + x, p + x, s);
            }
        } else {
            for (int32_t x = 0; x < w; ++x) {
                blend(target + dst - x, srcPixels + src + x, s);
            }
        }
        dst += stepX * w + s.dstRowStep;
        src += w + s.srcRowStep;
    }
}

}  // namespace

void blitWithBlend(int32_t format, int32_t dx, int32_t dy, int32_t flags, const uint16_t* srcPixels, int32_t srcPitch,
                   int32_t srcHeight, int32_t srcX, int32_t srcY, int32_t w, int32_t h) {
    if (!clipBlit(dx, dy, flags, srcX, srcY, w, h)) {
        return;
    }
    BlitState& s = blitState();
    const int64_t op = int64_t{s.blendBase} + format;
    // bounded: the source rectangle must lie inside the source image (its
    // height is passed but was never read), and an operator index outside
    // the table draws nothing.
    const bool sourceInside = srcPixels != nullptr && srcX >= 0 && srcY >= 0 && int64_t{srcX} + w <= srcPitch &&
                              int64_t{srcY} + h <= srcHeight;
    if (!sourceInside || op < 0 || op >= kBlendOpCount) {
        return;
    }
    const BlendOp blend = kBlendOps[static_cast<size_t>(op)];
    setupBlitSteps(dx, dy, flags, srcX, srcY, w, h, srcPitch);
    // The operators that whole screens and panels are drawn with go through
    // a walk of their own, the operator inlined: a call a pixel cost more
    // than the pixel.
    if (blend == blendCopy565) {
        walkBlit(
            s, srcPixels, w, h, [](uint16_t* d, const uint16_t* p, const BlitState&) { *d = *p; }, CopyRow{});
    } else if (blend == blendKey5551) {
        walkBlit(
            s, srcPixels, w, h,
            [](uint16_t* d, const uint16_t* p, const BlitState& state) { blendKey5551(d, p, state); }, KeyRow{});
    } else if (blend == blendAlpha4444) {
        walkBlit(s, srcPixels, w, h,
                 [](uint16_t* d, const uint16_t* p, const BlitState& state) { blendAlpha4444(d, p, state); });
    } else {
        walkBlit(s, srcPixels, w, h, blend);
    }
}

}  // namespace content
