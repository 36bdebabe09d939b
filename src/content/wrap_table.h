#pragma once
// The wrap table of the font calls: entry 0 the number of lines n, then n
// pairs {end, width}: where each line stops (exclusive) and its width in
// pixels. The caller gives the room; lines that do not fit are left out.

#include <cstdint>
#include <span>

namespace content {

using WrapTable = std::span<int16_t>;
using ConstWrapTable = std::span<const int16_t>;

// Line ends are drawn from their low 12 bits, so only this much of a text
// is wrapped; the rest is left out.
constexpr int32_t kMaxWrappedBytes = 4095;

// Lines a table of `entries` entries has room for.
constexpr int32_t wrapTableLines(size_t entries) {
    return entries == 0 ? 0 : static_cast<int32_t>((entries - 1) / 2);
}

}  // namespace content
