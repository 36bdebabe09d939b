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

// Shuffles inside each 128-bit lane of a run, as SSE2's unpack instructions
// shuffle one: the low or high halves of two runs interleaved by 16-, 32- or
// 64-bit elements. The run is seen as elements of that size, so that the
// compiler finds the unpack instruction.
enum class Unpack : uint8_t { kLow, kHigh };

template <Unpack kind, typename E, typename V, size_t... lane>
[[gnu::always_inline]] inline V unpackAs(V x, V y, std::index_sequence<lane...>) {
    typedef E Elements __attribute__((vector_size(sizeof(V))));
    constexpr size_t kCount = sizeof...(lane);
    constexpr size_t kPerLane = 16 / sizeof(E);
    // Element e of a 128-bit lane takes element e / 2 (or kPerLane / 2 +
    // e / 2) of x or y by its parity.
    constexpr auto source = [](size_t t) {
        const size_t e = t % kPerLane;
        return t - e + (kind == Unpack::kHigh ? kPerLane / 2 : 0) + e / 2 + (e % 2) * kCount;
    };
    return reinterpret_cast<V>(
        __builtin_shufflevector(reinterpret_cast<Elements>(x), reinterpret_cast<Elements>(y), source(lane)...));
}

template <Unpack kind, typename E, typename V>
[[gnu::always_inline]] inline V unpack(V x, V y) {
    return unpackAs<kind, E>(x, y, std::make_index_sequence<sizeof(V) / sizeof(E)>());
}

// Runs wider than 128 bits are loaded spread: the quarters of 64 bits
// reordered so that 128-bit lane k holds quarter k in its low half and
// quarter lanes / 8 + k in its high half. Per-lane arithmetic keeps that
// order, and two spread runs then interleave with unpack instructions that
// stay within 128-bit lanes.
template <typename V, size_t... quarter>
[[gnu::always_inline]] inline V spreadQuarters(V v, std::index_sequence<quarter...>) {
    typedef uint64_t Quarters __attribute__((vector_size(sizeof(V))));
    constexpr size_t kHalf = sizeof...(quarter) / 2;
    return reinterpret_cast<V>(__builtin_shufflevector(reinterpret_cast<Quarters>(v), reinterpret_cast<Quarters>(v),
                                                       (quarter % 2 == 0 ? quarter / 2 : kHalf + quarter / 2)...));
}

template <typename V>
[[gnu::always_inline]] inline V loadSpread(const uint16_t* p) {
    const V v = loadPixels<V>(p);
    if constexpr (kLanes<V> == 8) {
        return v;
    } else {
        return spreadQuarters(v, std::make_index_sequence<sizeof(V) / 8>());
    }
}

// Writes spread runs x and y interleaved: 2 * lanes pixels in order.
template <typename V>
[[gnu::always_inline]] inline void storeInterleaved(uint16_t* p, V x, V y) {
    storePixels(p, unpack<Unpack::kLow, uint16_t>(x, y));
    storePixels(p + kLanes<V>, unpack<Unpack::kHigh, uint16_t>(x, y));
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
    RowTerms<V> top = rowTerms(loadSpread<V>(row), loadSpread<V>(row + 1));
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
        doublePair(rowTerms(loadSpread<V>(row), loadSpread<V>(row + 1)));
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
    doublePair(rowTerms(loadSpread<V>(row), loadSpread<V>(right)));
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

// Four runs of four 32-bit elements (in each 128-bit lane) turned into the
// four columns they make.
template <typename V>
[[gnu::always_inline]] inline void transpose4x4Words(V r[4]) {
    const V t0 = unpack<Unpack::kLow, uint32_t>(r[0], r[1]), t1 = unpack<Unpack::kHigh, uint32_t>(r[0], r[1]);
    const V t2 = unpack<Unpack::kLow, uint32_t>(r[2], r[3]), t3 = unpack<Unpack::kHigh, uint32_t>(r[2], r[3]);
    r[0] = unpack<Unpack::kLow, uint64_t>(t0, t2);
    r[1] = unpack<Unpack::kHigh, uint64_t>(t0, t2);
    r[2] = unpack<Unpack::kLow, uint64_t>(t1, t3);
    r[3] = unpack<Unpack::kHigh, uint64_t>(t1, t3);
}

// The turn taken with the doubling. The turned frame is made a band of
// kTurnBandRows rows at a time in a buffer that stays in the first-level
// cache, and the band's row pairs are doubled from there before the next
// band is turned: the turned frame never goes out to memory and back. The
// band's last row is the next band's first.
constexpr int32_t kMaxTurnSide = 400;  // both sides, so that a band fits the buffer
constexpr int32_t kTurnBandRows = 32;
constexpr int32_t kTurnBandPairs = kTurnBandRows - 1;

struct TurnBand {
    const uint16_t* src;
    int32_t w;  // source width: the turned frame's height
    int32_t h;  // source height: the turned frame's width
    bool clockwise;
};

// Two runs side by side in a run twice as wide.
template <typename V, size_t... lane>
[[gnu::always_inline]] inline auto joinRuns(V low, V high, std::index_sequence<lane...>) {
    return __builtin_shufflevector(low, high, lane...);
}

// Eight pixels of each of lanes / 8 source rows, rows eight apart from
// row (and the same columns), side by side: one 8 by 8 block's row in each
// 128-bit lane.
template <typename V>
[[gnu::always_inline]] inline V loadBlockRows(const uint16_t* row, std::ptrdiff_t eightRows) {
    if constexpr (kLanes<V> == 8) {
        return loadPixels<V>(row);
    } else if constexpr (kLanes<V> == 16) {
        return joinRuns(loadPixels<Pixels8>(row), loadPixels<Pixels8>(row + eightRows), std::make_index_sequence<16>());
    } else {
        return joinRuns(loadBlockRows<Pixels16>(row, eightRows),
                        loadBlockRows<Pixels16>(row + 2 * eightRows, eightRows), std::make_index_sequence<32>());
    }
}

// Turned rows ty0 to ty0 + 7, columns tx0 on while lanes of them fit, into
// band (h pixels a row): 8 by 8 blocks, turned columns tx to tx + 7, tx + 8
// to tx + 15 and so on in the 128-bit lanes, transposed in registers, so
// that each turned row's lanes pixels are stored at once. Gives the first
// column left.
template <typename V>
[[gnu::always_inline]] inline int32_t turnRows(const TurnBand& t, uint16_t* __restrict band, int32_t ty0, int32_t tx0) {
    const std::ptrdiff_t pitch = t.w;
    // Clockwise, turned (tx, ty) is source (ty, h - 1 - tx): turned columns
    // walk the source rows upwards. Anticlockwise it is source (w - 1 - ty,
    // tx): downwards, the eight source columns read left to right giving
    // the turned rows from the last up.
    const std::ptrdiff_t step = t.clockwise ? -pitch : pitch;
    const int32_t column = t.clockwise ? ty0 : t.w - 8 - ty0;
    int32_t tx = tx0;
    for (; tx + kLanes<V> <= t.h; tx += kLanes<V>) {
        const uint16_t* first = t.src + (t.clockwise ? t.h - 1 - tx : tx) * pitch + column;
        V block[8];
        for (int32_t i = 0; i < 8; ++i) {
            block[i] = loadBlockRows<V>(first + i * step, 8 * step);
        }
        V columns[8];
        for (int32_t i = 0; i < 4; ++i) {
            columns[i] = unpack<Unpack::kLow, uint16_t>(block[2 * i], block[2 * i + 1]);
            columns[4 + i] = unpack<Unpack::kHigh, uint16_t>(block[2 * i], block[2 * i + 1]);
        }
        transpose4x4Words(columns);
        transpose4x4Words(columns + 4);
        for (int32_t j = 0; j < 8; ++j) {
            const int32_t row = t.clockwise ? j : 7 - j;
            storePixels(band + row * t.h + tx, columns[j]);
        }
    }
    return tx;
}

// Turned rows ty0 to ty0 + 7 whole, in the widest runs that fit.
template <typename V>
[[gnu::always_inline]] inline void turnEightRows(const TurnBand& t, uint16_t* band, int32_t ty0) {
    constexpr int32_t kWidth = kLanes<V>;
    int32_t tx = turnRows<V>(t, band, ty0, 0);
    if constexpr (kWidth > 16) {
        tx = turnRows<Pixels16>(t, band, ty0, tx);
    }
    if constexpr (kWidth > 8) {
        turnRows<Pixels8>(t, band, ty0, tx);
    }
}

template <typename V>
[[gnu::always_inline]] inline void turnAndDoubleIn(const TurnBand& t, uint16_t* dst) {
    // One pixel past the band: the right neighbour of its last pixel.
    alignas(64) uint16_t band[kTurnBandRows * kMaxTurnSide + 8];
    const int32_t turnedWidth = t.h;
    const int32_t turnedHeight = t.w;
    const std::ptrdiff_t outPitch = 2 * static_cast<std::ptrdiff_t>(turnedWidth);
    uint16_t* const afterBand = band + kTurnBandRows * turnedWidth;
    for (int32_t start = 0; start + 1 < turnedHeight; start += kTurnBandPairs) {
        // The last band ends at the frame's last row; the pairs it shares
        // with the band before are written again, with the same bytes.
        const int32_t ty0 = std::min(start, turnedHeight - kTurnBandRows);
        for (int32_t ty = 0; ty < kTurnBandRows; ty += 8) {
            turnEightRows<V>(t, band + ty * turnedWidth, ty0 + ty);
        }
        const int32_t next = ty0 + kTurnBandRows;
        // bounded: the frame's last pixel has no right neighbour; it stands
        // in for itself.
        *afterBand =
            next == turnedHeight ? afterBand[-1] : t.src[t.clockwise ? (t.h - 1) * t.w + next : t.w - 1 - next];
        // The band's rows all have the pixel after them in the buffer, so the
        // strips see a frame taller than the band: no row is the last.
        uint16_t* out = dst + 2 * ty0 * outPitch;
        constexpr int32_t kFrameRows = kTurnBandPairs + 2;
        constexpr int32_t kWidth = kLanes<V>;
        int32_t x = 0;
        for (; x + kWidth <= turnedWidth; x += kWidth) {
            doubleStrip<V>(out, band, turnedWidth, kFrameRows, x, 0, kTurnBandPairs);
        }
        // The width is a multiple of 8: narrower strips take what is left.
        if constexpr (kWidth > 16) {
            for (; x + 16 <= turnedWidth; x += 16) {
                doubleStrip<Pixels16>(out, band, turnedWidth, kFrameRows, x, 0, kTurnBandPairs);
            }
        }
        if constexpr (kWidth > 8) {
            for (; x < turnedWidth; x += 8) {
                doubleStrip<Pixels8>(out, band, turnedWidth, kFrameRows, x, 0, kTurnBandPairs);
            }
        }
    }
}

void turnAndDoubleVector(const TurnBand& t, uint16_t* dst) {
    turnAndDoubleIn<Pixels8>(t, dst);
}

// The turned frame's pixel in column tx, row ty (h wide, w tall).
uint16_t turnedPixel(const uint16_t* src, int32_t w, int32_t h, bool clockwise, int32_t tx, int32_t ty) {
    return clockwise ? src[(h - 1 - tx) * w + ty] : src[tx * w + (w - 1 - ty)];
}

// One pixel at a time, as upscale2x565 would double the turned frame.
void turnAndDoublePlain(uint16_t* dst, const uint16_t* src, int32_t w, int32_t h, bool clockwise) {
    const std::ptrdiff_t pitch = 2 * static_cast<std::ptrdiff_t>(h);
    const auto at = [&](int32_t tx, int32_t ty) { return uint32_t{turnedPixel(src, w, h, clockwise, tx, ty)}; };
    for (int32_t ty = 0; ty + 1 < w; ++ty) {
        uint16_t* d0 = dst + 2 * ty * pitch;
        uint16_t* d1 = d0 + pitch;
        for (int32_t tx = 0; tx < h; ++tx) {
            const bool lastColumn = tx + 1 == h;
            const uint32_t a = at(tx, ty), c = at(tx, ty + 1);
            // A row's last pixel takes the next row's first as its right neighbour.
            const uint32_t aRight = lastColumn ? at(0, ty + 1) : at(tx + 1, ty);
            // bounded: as in doubleStrip, the frame's last pixel stands in for itself.
            const uint32_t cRight = !lastColumn ? at(tx + 1, ty + 1) : ty + 2 < w ? at(0, ty + 2) : c;
            d0[2 * tx] = static_cast<uint16_t>(a);
            d0[2 * tx + 1] = static_cast<uint16_t>(avg565(a, aRight));
            d1[2 * tx] = static_cast<uint16_t>(avg565(a, c));
            d1[2 * tx + 1] = static_cast<uint16_t>(avg4565(a, aRight, c, cRight));
        }
    }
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

[[gnu::target("avx2")]] void turnAndDoubleAvx2(const TurnBand& t, uint16_t* dst) {
    turnAndDoubleIn<Pixels16>(t, dst);
}

[[gnu::target("avx2,avx512f,avx512bw,avx512vl")]] void turnAndDoubleAvx512(const TurnBand& t, uint16_t* dst) {
    turnAndDoubleIn<Pixels32>(t, dst);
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

namespace core {

void turnAndDouble565In(DoublingForm form, bool clockwise, uint16_t* dst, const uint16_t* src, int32_t w, int32_t h) {
    if (dst == nullptr || src == nullptr || w < kTurnBandRows || h < 8 || w % 8 != 0 || h % 8 != 0 ||
        w > kMaxTurnSide || h > kMaxTurnSide || !doublingFormRuns(form)) {
        return;
    }
    if (form == DoublingForm::kPlain) {
        turnAndDoublePlain(dst, src, w, h, clockwise);
        return;
    }
    const TurnBand t{src, w, h, clockwise};
    switch (form) {
        case DoublingForm::kVector:
            turnAndDoubleVector(t, dst);
            break;
#if defined(__x86_64__)
        case DoublingForm::kAvx2:
            turnAndDoubleAvx2(t, dst);
            break;
        case DoublingForm::kAvx512:
            turnAndDoubleAvx512(t, dst);
            break;
#endif
        default:
            break;
    }
}

void turnQuarter565(bool clockwise, uint16_t* dst, const uint16_t* src, int32_t w, int32_t h) {
    if (dst == nullptr || src == nullptr || w < 8 || h < 8 || w % 8 != 0 || h % 8 != 0) {
        return;
    }
    const TurnBand t{src, w, h, clockwise};
    for (int32_t ty = 0; ty < w; ty += 8) {
        turnRows<Pixels8>(t, dst + static_cast<std::ptrdiff_t>(ty) * h, ty, 0);
    }
}

}  // namespace core
