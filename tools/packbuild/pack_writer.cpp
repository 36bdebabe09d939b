/*
 * Builds an archive in memory in two layers: an index writer joins the entries behind a table of
 * offsets, and writePackContainer compresses such a body behind two header words. The index
 * writers walk their entries twice in the same order, first to sum the sizes into offsets and then
 * to copy the bytes, so offset and data agree. writePositionIndexed only hands out ids and leaves
 * the layout to writeIdIndexed.
 */
#include "packbuild/pack_writer.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>

namespace packbuild {

void putU16(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void putU32(Bytes& out, uint32_t value) {
    putU16(out, static_cast<uint16_t>(value));
    putU16(out, static_cast<uint16_t>(value >> 16));
}

Bytes writePackContainer(const Bytes& data, std::array<uint32_t, 2> headerWords, int level) {
    Bytes out;
    putU32(out, headerWords[0]);
    putU32(out, headerWords[1]);
    // The room is zlib's worst case for this size, so incompressible data fits as well. compress2
    // takes it as the capacity and replaces it with the length it wrote, which the second resize
    // uses to cut off the slack.
    uLongf room = compressBound(static_cast<uLong>(data.size()));
    const size_t head = out.size();
    out.resize(head + room);
    if (compress2(out.data() + head, &room, data.data(), static_cast<uLong>(data.size()), level) != Z_OK) {
        std::fprintf(stderr, "packbuild: zlib could not compress %zu bytes\n", data.size());
        std::abort();
    }
    out.resize(head + room);
    return out;
}

Bytes writeOffsetIndexed(const std::vector<Bytes>& entries) {
    Bytes out;
    // The count includes the closing offset: entries of 3 and 5 bytes give the count 3 and the
    // offsets 0, 3 and 8. An empty list still gives the count 1 and the offset 0.
    putU16(out, static_cast<uint16_t>(entries.size() + 1));
    uint32_t offset = 0;
    for (const Bytes& entry : entries) {
        putU32(out, offset);
        offset += static_cast<uint32_t>(entry.size());
    }
    putU32(out, offset);
    for (const Bytes& entry : entries) {
        out.insert(out.end(), entry.begin(), entry.end());
    }
    return out;
}

Bytes writeIdIndexed(const std::vector<IdEntry>& entries, uint16_t endId) {
    Bytes out;
    putU16(out, static_cast<uint16_t>(entries.size() + 1));
    uint32_t offset = 0;
    for (const IdEntry& entry : entries) {
        putU32(out, offset);
        putU16(out, entry.id);
        offset += static_cast<uint32_t>(entry.data.size());
    }
    putU32(out, offset);
    putU16(out, endId);
    for (const IdEntry& entry : entries) {
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    return out;
}

Bytes writePositionIndexed(const std::vector<Bytes>& entries) {
    std::vector<IdEntry> indexed;
    for (size_t k = 0; k < entries.size(); ++k) {
        indexed.push_back({static_cast<uint16_t>(k), entries[k]});
    }
    return writeIdIndexed(indexed);
}

}  // namespace packbuild
