#include "core/frame_doubling.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "core/display.h"

namespace core {
namespace {

// Runs of 8, 16 and 32 RGB565 pixels. The compiler lowers their operators to
// the widest instructions of the function they are inlined into. Nothing
// passes them between functions (all is inlined), so the note that wide
// vectors change the calling convention does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef uint16_t Pixels8 __attribute__((vector_size(16)));
typedef uint16_t Pixels16 __attribute__((vector_size(32)));
typedef uint16_t Pixels32 __attribute__((vector_size(64)));

template <typename V>
constexpr int32_t kLanes = sizeof(V) / sizeof(uint16_t);

template <typename V>
[[gnu::always_inline]] inline V loadPixels(const uint16_t* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V>
[[gnu::always_inline]] inline void storePixels(uint16_t* p, V v) {
    std::memcpy(p, &v, sizeof v);
}

// The first or second half of two runs interleaved (x0 y0 x1 y1 ...).
template <typename V, size_t... lane>
[[gnu::always_inline]] inline V interleaveLow(V x, V y, std::index_sequence<lane...>) {
    return __builtin_shufflevector(x, y, (lane / 2 + (lane % 2) * sizeof...(lane))...);
}

template <typename V, size_t... lane>
[[gnu::always_inline]] inline V interleaveHigh(V x, V y, std::index_sequence<lane...>) {
    return __builtin_shufflevector(x, y, (lane / 2 + sizeof...(lane) / 2 + (lane % 2) * sizeof...(lane))...);
}

// Writes x and y interleaved: 2 * lanes pixels.
template <typename V>
[[gnu::always_inline]] inline void storeInterleaved(uint16_t* p, V x, V y) {
    constexpr auto lanes = std::make_index_sequence<kLanes<V>>();
    storePixels(p, interleaveLow(x, y, lanes));
    storePixels(p + kLanes<V>, interleaveHigh(x, y, lanes));
}

// The floor of the mean of two lanes, (x & y) + ((x ^ y) >> 1): it never
// leaves 16 bits, where the plain sum of avg565 and avg4565 may.
template <typename V>
[[gnu::always_inline]] inline V meanFloor(V x, V y) {
    return (x & y) + ((x ^ y) >> 1);
}

template <typename V>
[[gnu::always_inline]] inline V average(V p, V q) {
    return ((p | q) & uint16_t{0x0821}) | meanFloor(p & uint16_t{0xF7DF}, q & uint16_t{0xF7DF});
}

// What one source row gives every row pair it is part of, each pixel taken
// with its right neighbour. A row is the lower row of one pair and the upper
// row of the next, so these are worked out once a row.
template <typename V>
struct RowTerms {
    V pixels;
    V across;   // average of the pixel and its right neighbour
    V either;   // pixel | right neighbour: the low bits of the four-pixel average
    V halfSum;  // floor of (pixel + right neighbour) / 2 under the four-pixel mask
    V odd;      // bit 0: that halving dropped a half
};

template <typename V>
[[gnu::always_inline]] inline RowTerms<V> rowTerms(V p, V right) {
    return {p, average(p, right), p | right, meanFloor(p & uint16_t{0xE79F}, right & uint16_t{0xE79F}), p ^ right};
}

// The four-pixel average of avg4565 from its two rows' terms: the quarter of
// the four masked terms is the mean of the two pairs' halves, with one more
// when both halvings dropped a half.
template <typename V>
[[gnu::always_inline]] inline V averageOfFour(const RowTerms<V>& top, const RowTerms<V>& bottom) {
    const V halvesDropped = top.odd & bottom.odd & uint16_t{1};
    return ((top.either | bottom.either) & uint16_t{0x1863}) | meanFloor(top.halfSum, bottom.halfSum + halvesDropped);
}

// Row pairs a band of strips takes before the next band: the destination
// lines a strip writes half of are still at hand when the next strip writes
// the other half.
constexpr int32_t kBandRows = 16;

// Doubles source columns x to x + lanes - 1 of the row pairs whose top rows
// are y0 to y1 - 1, walking down the frame so that each row's terms are
// worked out once.
template <typename V>
[[gnu::always_inline]] inline void doubleStrip(uint16_t* dst, const uint16_t* src, int32_t w, int32_t h, int32_t x,
                                               int32_t y0, int32_t y1) {
    const std::ptrdiff_t pitch = w;
    const uint16_t* row = src + y0 * pitch + x;
    uint16_t* out = dst + 4 * y0 * pitch + 2 * static_cast<std::ptrdiff_t>(x);
    RowTerms<V> top = rowTerms(loadPixels<V>(row), loadPixels<V>(row + 1));
    const auto doublePair = [&](const RowTerms<V>& bottom) {
        storeInterleaved(out, top.pixels, top.across);
        storeInterleaved(out + 2 * pitch, average(top.pixels, bottom.pixels), averageOfFour(top, bottom));
        top = bottom;
        out += 4 * pitch;
    };
    // The right neighbour of a row's last pixel is the next row's first, so
    // every row but the frame's last reads its neighbours in one run.
    const int32_t lastInRun = y1 + 1 < h ? y1 : h - 2;
    for (int32_t y = y0; y < lastInRun; ++y) {
        row += pitch;
        doublePair(rowTerms(loadPixels<V>(row), loadPixels<V>(row + 1)));
    }
    if (lastInRun == y1) {
        return;
    }
    // bounded: the last row's last pixel has no neighbour in the frame; it
    // stands in for itself.
    row += pitch;
    uint16_t right[kLanes<V>];
    for (int32_t i = 0; i < kLanes<V>; ++i) {
        right[i] = x + 1 + i < w ? row[1 + i] : row[i];
    }
    doublePair(rowTerms(loadPixels<V>(row), loadPixels<V>(right)));
}

// Doubles strips of lanes columns from column x on while they fit, a band
// of rows at a time; gives the first column left.
template <typename V>
[[gnu::always_inline]] inline int32_t doubleStrips(uint16_t* dst, const uint16_t* src, int32_t w, int32_t h,
                                                   int32_t x0) {
    const int32_t x1 = x0 + (w - x0) / kLanes<V> * kLanes<V>;
    for (int32_t y0 = 0; y0 + 1 < h; y0 += kBandRows) {
        const int32_t y1 = std::min(y0 + kBandRows, h - 1);
        for (int32_t x = x0; x < x1; x += kLanes<V>) {
            doubleStrip<V>(dst, src, w, h, x, y0, y1);
        }
    }
    return x1;
}

// Source columns x0 to w - 1 of every row pair, one pixel at a time.
void doubleColumnsPlain(uint16_t* dst, const uint16_t* src, int32_t w, int32_t h, int32_t x0) {
    const std::ptrdiff_t pitch = w;
    for (int32_t y = 0; y + 1 < h; ++y) {
        const uint16_t* r0 = src + y * pitch;
        const uint16_t* r1 = r0 + pitch;
        uint16_t* d0 = dst + 4 * y * pitch;
        uint16_t* d1 = d0 + 2 * pitch;
        for (int32_t x = x0; x < w; ++x) {
            const bool lastPixel = y + 2 == h && x + 1 == w;
            const uint32_t a = r0[x], aRight = r0[x + 1], c = r1[x];
            const uint32_t cRight = lastPixel ? c : r1[x + 1];  // bounded: as in doubleStrip
            d0[2 * x] = static_cast<uint16_t>(a);
            d0[2 * x + 1] = static_cast<uint16_t>(avg565(a, aRight));
            d1[2 * x] = static_cast<uint16_t>(avg565(a, c));
            d1[2 * x + 1] = static_cast<uint16_t>(avg4565(a, aRight, c, cRight));
        }
    }
}

void doubleVector(uint16_t* dst, const uint16_t* src, int32_t w, int32_t h) {
    const int32_t x = doubleStrips<Pixels8>(dst, src, w, h, 0);
    doubleColumnsPlain(dst, src, w, h, x);
}

#if defined(__x86_64__)

[[gnu::target("avx2")]] void doubleAvx2(uint16_t* dst, const uint16_t* src, int32_t w, int32_t h) {
    int32_t x = doubleStrips<Pixels16>(dst, src, w, h, 0);
    x = doubleStrips<Pixels8>(dst, src, w, h, x);
    doubleColumnsPlain(dst, src, w, h, x);
}

[[gnu::target("avx2,avx512f,avx512bw,avx512vl")]] void doubleAvx512(uint16_t* dst, const uint16_t* src, int32_t w,
                                                                    int32_t h) {
    int32_t x = doubleStrips<Pixels32>(dst, src, w, h, 0);
    x = doubleStrips<Pixels16>(dst, src, w, h, x);
    x = doubleStrips<Pixels8>(dst, src, w, h, x);
    doubleColumnsPlain(dst, src, w, h, x);
}

#endif

}  // namespace

bool doublingFormRuns(DoublingForm form) {
    switch (form) {
        case DoublingForm::kPlain:
        case DoublingForm::kVector:
            return true;
#if defined(__x86_64__)
        case DoublingForm::kAvx2:
            return __builtin_cpu_supports("avx2");
        case DoublingForm::kAvx512:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                   __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
#endif
        default:
            return false;
    }
}

DoublingForm widestDoublingForm() {
    static const DoublingForm widest = [] {
        for (const DoublingForm form : {DoublingForm::kAvx512, DoublingForm::kAvx2}) {
            if (doublingFormRuns(form)) {
                return form;
            }
        }
        return DoublingForm::kVector;
    }();
    return widest;
}

void upscale2x565In(DoublingForm form, uint16_t* dst, const uint16_t* src, int32_t w, int32_t h) {
    if (dst == nullptr || src == nullptr || w < 2 || (w & 1) != 0 || h < 2 || !doublingFormRuns(form)) {
        return;
    }
    // The last source row is not doubled: the last two destination rows keep
    // what they hold.
    switch (form) {
        case DoublingForm::kPlain:
            doubleColumnsPlain(dst, src, w, h, 0);
            break;
        case DoublingForm::kVector:
            doubleVector(dst, src, w, h);
            break;
#if defined(__x86_64__)
        case DoublingForm::kAvx2:
            doubleAvx2(dst, src, w, h);
            break;
        case DoublingForm::kAvx512:
            doubleAvx512(dst, src, w, h);
            break;
#endif
        default:
            break;
    }
}

}  // namespace core
