/*
 * Fetches one entry of a named pack by its place in the pack's index, opening and closing the pack
 * within each call.
 */
#include "sim/internal/pack_entry.h"

#include "content/pack_stream.h"

namespace sim {

int32_t readPackEntry(const char* name, int32_t position, std::vector<uint8_t>& out) {
    content::PackStream* stream = content::openPack(name);
    if (stream == nullptr) {
        return kEntryPackMissing;
    }
    content::PackIdIndex index;
    int32_t result = kEntryMissing;
    if (content::readPackIdIndex(index, stream) == content::kPackOk && position >= 0 &&
        static_cast<uint32_t>(position) < index.count) {
        const auto entry = static_cast<uint32_t>(position);
        const uint32_t size = content::packIdEntrySize(index, entry);
        // An entry above kMaxEntryBytes gets an empty buffer, and the same size test below then
        // skips the seek and read, leaving kEntryMissing.
        std::vector<uint8_t> bytes(size <= kMaxEntryBytes ? size : 0);
        if (size <= kMaxEntryBytes && content::seekPack(*stream, index.offsets[entry]) == 0 &&
            content::readPack(*stream, bytes.data(), static_cast<int32_t>(bytes.size())) == content::kPackOk) {
            // Reached only after seek and read succeed, so on failure the caller's out keeps its
            // old contents.
            out = std::move(bytes);
            result = kEntryOk;
        }
    }
    content::closePack(stream);
    return result;
}

}  // namespace sim
