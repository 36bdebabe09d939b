#pragma once
// The archive container and its two index forms, written as the game's pack
// reader reads them.

#include <array>
#include <cstdint>
#include <vector>

namespace packbuild {

using Bytes = std::vector<uint8_t>;

void putU16(Bytes& out, uint16_t value);
void putU32(Bytes& out, uint32_t value);

// Two little-endian header words, then one zlib stream (header, deflate data
// and checksum) of `data` at a zlib level (9: the smallest). Deterministic
// for a given zlib.
Bytes writePackContainer(const Bytes& data, std::array<uint32_t, 2> headerWords = {0, 0}, int level = 9);

// Index form A: u16 N, N u32 offsets relative to the end of the index
// (N - 1 entries, the last offset the end), then the entries back to back.
Bytes writeOffsetIndexed(const std::vector<Bytes>& entries);

struct IdEntry {
    uint16_t id = 0;
    Bytes data;
};

// Index form B: u16 N, N pairs {u32 offset, u16 id} relative to the end of
// the index, the last pair giving the end (with endId), then the entries.
Bytes writeIdIndexed(const std::vector<IdEntry>& entries, uint16_t endId = 0xFFFF);
// Index form B for archives whose readers find entries by position: entry
// k carries id k.
Bytes writePositionIndexed(const std::vector<Bytes>& entries);

}  // namespace packbuild
