#include "fuzz/pack_walk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "content/pack_stream.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {
namespace {

using content::PackStream;

// bounded: a few bytes of compressed input can stand for megabytes; a walk
// looks at enough of them to reach every path and no more.
constexpr uint32_t kMaxEntriesVisited = 64;
constexpr int32_t kMaxEntryBytes = 1 << 16;
constexpr size_t kMaxPlainBytes = 1 << 18;

// A read, and the reader's promise about the position: forward by n on
// success, unchanged on failure.
bool readChecked(PackStream& ps, std::vector<uint8_t>& into, int32_t n) {
    into.resize(static_cast<size_t>(std::max(n, 1)));
    const uint32_t before = ps.position;
    const int32_t result = content::readPack(ps, into.data(), n);
    FUZZ_CHECK(result == content::kPackOk || result == content::kPackFailed);
    FUZZ_CHECK(ps.position == (result == content::kPackOk ? before + static_cast<uint32_t>(n) : before));
    into.resize(result == content::kPackOk ? static_cast<size_t>(n) : 0);
    return result == content::kPackOk;
}

bool seekChecked(PackStream& ps, uint32_t target) {
    const int32_t result = content::seekPack(ps, target);
    FUZZ_CHECK(result == content::kPackOk || result == content::kPackFailed);
    FUZZ_CHECK(result != content::kPackOk || ps.position == target);
    return result == content::kPackOk;
}

bool rewindChecked(PackStream& ps) {
    const int32_t result = content::rewindPack(ps);
    FUZZ_CHECK(result == content::kPackOk || result == content::kPackFailed);
    FUZZ_CHECK(result != content::kPackOk || ps.position == 0);
    return result == content::kPackOk;
}

// Goes to an entry as a loader does and reads it (its start at most).
void visitEntry(PackStream& ps, uint32_t offset, uint32_t size) {
    std::vector<uint8_t> bytes;
    if (seekChecked(ps, offset)) {
        readChecked(ps, bytes, static_cast<int32_t>(std::min<uint32_t>(size, kMaxEntryBytes)));
    }
}

void walkOffsetIndex(PackStream& ps) {
    auto table = std::make_unique<content::PackOffsetTable>();
    constexpr uint32_t kUntouched = 0xC0FFEE;
    table->count = kUntouched;
    const int32_t result = content::readPackIndex(*table, &ps);
    FUZZ_CHECK(result == content::kPackOk || result == content::kPackBadCount || result == content::kPackBadIndex);
    if (result != content::kPackOk) {
        FUZZ_CHECK(table->count == kUntouched);
        FUZZ_CHECK(std::all_of(table->offset.begin(), table->offset.end(), [](uint32_t v) { return v == 0; }));
        return;
    }
    const uint32_t count = table->count;
    FUZZ_CHECK(count + 1 < content::PackOffsetTable::kCapacity);
    for (uint32_t i = 0; i < count; ++i) {
        FUZZ_CHECK(table->offset[i] <= table->offset[i + 1]);
        FUZZ_CHECK(content::packEntrySize(*table, i) == table->offset[i + 1] - table->offset[i]);
    }
    FUZZ_CHECK(content::packEntrySize(*table, count) == 0);
    FUZZ_CHECK(content::packEntrySize(*table, UINT32_MAX) == 0);
    for (uint32_t i = 0; i < std::min(count, kMaxEntriesVisited); ++i) {
        visitEntry(ps, table->offset[i], content::packEntrySize(*table, i));
    }
    // A loader that wants an earlier entry rewinds and comes forward again.
    if (count > 0) {
        visitEntry(ps, table->offset[0], content::packEntrySize(*table, 0));
    }
}

void walkIdIndex(PackStream& ps) {
    content::PackIdIndex index;
    index.count = 0xC0FFEE;
    const int32_t result = content::readPackIdIndex(index, &ps);
    FUZZ_CHECK(result == content::kPackOk || result == content::kPackBadCount || result == content::kPackBadIndex);
    if (result != content::kPackOk) {
        FUZZ_CHECK(index.count == 0xC0FFEE && index.offsets.empty() && index.ids.empty());
        return;
    }
    const uint32_t count = index.count;
    FUZZ_CHECK(index.offsets.size() == count + 1 && index.ids.size() == count + 1);
    const bool ascending = std::is_sorted(index.ids.begin(), index.ids.begin() + count);
    for (uint32_t k = 0; k < count; ++k) {
        FUZZ_CHECK(index.offsets[k] <= index.offsets[k + 1]);
        FUZZ_CHECK(content::packIdEntrySize(index, k) == index.offsets[k + 1] - index.offsets[k]);
        // Unsorted ids may hide an entry from the search, never point it
        // outside the entries or at another id.
        const int32_t found = content::findPackId(index, index.ids[k]);
        FUZZ_CHECK(found >= -1 && found < static_cast<int32_t>(count));
        FUZZ_CHECK(found == -1 ? !ascending : index.ids[static_cast<size_t>(found)] == index.ids[k]);
    }
    FUZZ_CHECK(content::packIdEntrySize(index, count) == 0);
    FUZZ_CHECK(content::packIdEntrySize(index, UINT32_MAX) == 0);
    for (uint32_t k = 0; k < std::min(count, kMaxEntriesVisited); ++k) {
        visitEntry(ps, index.offsets[k], content::packIdEntrySize(index, k));
    }
}

// The stream read front to back in uneven pieces, then again through skips
// and little-endian reads, which must see the same bytes.
void walkPlain(PackStream& ps) {
    if (!rewindChecked(ps)) {
        return;
    }
    static constexpr int32_t kPieces[] = {1, 3, 4, 64, 10239, 10240, 10241, 0, 4096, 2};
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> piece;
    for (size_t i = 0; bytes.size() < kMaxPlainBytes; ++i) {
        // after a failed read the stream is spent: loaders give up there too
        if (!readChecked(ps, piece, kPieces[i % std::size(kPieces)])) {
            break;
        }
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    if (!rewindChecked(ps)) {
        return;
    }
    static constexpr int32_t kSkips[] = {0, 1, 5, 10240, 20000, 3, -1};
    size_t at = 0;
    for (size_t i = 0;; ++i) {
        const int32_t skip = kSkips[i % std::size(kSkips)];
        if (at + static_cast<size_t>(std::max(skip, 0)) + 7 > bytes.size()) {
            break;
        }
        FUZZ_CHECK(content::skipPack(ps, skip) == content::kPackOk);
        at += static_cast<size_t>(std::max(skip, 0));
        FUZZ_CHECK(ps.position == at);
        const uint8_t* b = &bytes[at];
        FUZZ_CHECK(content::readPackU32(ps) ==
                   (b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24)));
        FUZZ_CHECK(content::readPackU16(ps) == static_cast<uint32_t>(b[4] | (b[5] << 8)));
        FUZZ_CHECK(content::readPackU8(ps) == b[6]);
        at += 7;
    }
    // Back into what was read, and forward to its end: the same bytes
    // again, as inflating the same file always gives.
    const size_t middle = bytes.size() / 2;
    FUZZ_CHECK(seekChecked(ps, static_cast<uint32_t>(middle)));
    const auto length = static_cast<int32_t>(std::min<size_t>(bytes.size() - middle, 16));
    FUZZ_CHECK(readChecked(ps, piece, length));
    FUZZ_CHECK(std::equal(piece.begin(), piece.end(), bytes.begin() + static_cast<ptrdiff_t>(middle)));
    FUZZ_CHECK(seekChecked(ps, static_cast<uint32_t>(bytes.size())));
}

// The form a shared file takes: a stream built around a file its owner
// keeps, detached before the file is closed.
void walkDetached(const char* name) {
    content::RawFile* file = content::openRawFile(name);
    if (file == nullptr) {
        return;
    }
    auto ps = std::make_unique<PackStream>();
    ps->file = file;
    if (content::startPackInflate(*ps) == 1) {
        FUZZ_CHECK(content::startPackInflate(*ps) == 0);
        std::vector<uint8_t> piece;
        readChecked(*ps, piece, 100);
        content::detachPackFile(*ps);
        FUZZ_CHECK(ps->file == nullptr && !ps->inflateActive);
        content::releasePack(*ps);
        FUZZ_CHECK(content::readPack(*ps, piece.data(), 1) == content::kPackFailed);
    }
    content::closeRawFileRef(file);
    FUZZ_CHECK(file == nullptr);
}

}  // namespace

void walkPack(const char* name) {
    PackStream* ps = content::openPack(name);
    if (ps == nullptr) {
        return;
    }
    FUZZ_CHECK(ps->position == 0 && ps->inflateActive);
    walkOffsetIndex(*ps);
    if (rewindChecked(*ps)) {
        walkIdIndex(*ps);
    }
    walkPlain(*ps);
    content::closePack(ps);
    FUZZ_CHECK(ps == nullptr);
    content::closePack(ps);
    walkDetached(name);
}

void walkRawFile(const char* name, const uint8_t* data, size_t size, const uint8_t* script, size_t scriptSize) {
    content::RawFile* rf = content::openRawFile(name);
    FUZZ_CHECK(rf != nullptr);
    FUZZ_CHECK(static_cast<size_t>(rf->size) == size);
    const auto fileSize = static_cast<int64_t>(size);
    int64_t at = 0;  // where the next byte delivered must come from
    std::vector<uint8_t> bytes;
    const auto readAndCompare = [&](int32_t n) {
        bytes.assign(static_cast<size_t>(std::max(n, 1)), 0);
        const int32_t got = content::readRawFile(*rf, bytes.data(), n);
        const int64_t expected = n <= 0 ? 0 : std::min<int64_t>(n, fileSize - at);
        FUZZ_CHECK(got == expected);
        FUZZ_CHECK(std::memcmp(bytes.data(), data + at, static_cast<size_t>(got)) == 0);
        at += got;
    };
    for (size_t i = 0; i < scriptSize; ++i) {
        // Two bits choose the call, six its amount: up to 40 bytes one by
        // one, then in steps that pass the buffer's 64 KB.
        const int32_t v = script[i] & 63;
        const int32_t amount = v <= 40 ? v : (v - 40) * (v - 40) * 150;
        switch (script[i] >> 6) {
            case 0:
                readAndCompare(amount);
                break;
            case 1:
                FUZZ_CHECK(content::skipRawFile(*rf, amount - 2) == 0);
                at = std::min(at + std::max(amount - 2, 0), fileSize);
                break;
            case 2:
                content::seekRawFile(*rf, amount - 4);
                at = std::clamp<int64_t>(amount - 4, 0, fileSize);
                break;
            default: {
                const int64_t target = fileSize - amount;
                content::seekRawFile(*rf, static_cast<int32_t>(target));
                at = std::clamp<int64_t>(target, 0, fileSize);
                break;
            }
        }
        readAndCompare(3);
    }
    readAndCompare(static_cast<int32_t>(fileSize));
    FUZZ_CHECK(at == fileSize);
    content::closeRawFileRef(rf);
}

}  // namespace fuzz
