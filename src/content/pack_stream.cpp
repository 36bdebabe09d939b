#include "content/pack_stream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/program_folder.h"
#include "platform/platform.h"

namespace content {
namespace {

constexpr int32_t kReadAlignment = 32;

// zlib's memory comes through the hooks, so a pack opened inside a bulk
// load takes it from the arena.
voidpf packAlloc(voidpf, uInt items, uInt size) {
    return base::allocZeroed(static_cast<size_t>(items) * static_cast<size_t>(size));
}

void packFree(voidpf, voidpf address) {
    base::hookFree(address);
}

// Bytes of the file not yet delivered, counting what waits in the buffer.
int64_t rawBytesLeft(const RawFile& rf) {
    return static_cast<int64_t>(rf.size) - rf.filePos + rf.bufferLeft;
}

// Refills the empty buffer at filePos. The read starts up to 31 bytes
// early so that its length is a multiple of 32; those bytes are passed over.
void refillRawFile(RawFile& rf) {
    const int32_t want = std::min(rf.capacity, rf.size - rf.filePos);
    rf.bufferPos = 0;
    rf.bufferLeft = 0;
    if (want <= 0) {
        return;
    }
    const int32_t odd = want % kReadAlignment;
    const int32_t back = odd != 0 && rf.filePos >= kReadAlignment - odd ? kReadAlignment - odd : 0;
    rf.filePos -= back;
    if (std::fseek(rf.file, rf.filePos, SEEK_SET) != 0) {
        rf.filePos += back;
        return;
    }
    const size_t got = std::fread(rf.buffer, 1, static_cast<size_t>(want + back), rf.file);
    rf.filePos += static_cast<int32_t>(got);
    if (got <= static_cast<size_t>(back)) {
        return;  // the file shrank under us: nothing new to deliver
    }
    rf.bufferPos = back;
    rf.bufferLeft = static_cast<int32_t>(got) - back;
}

uint32_t readLittleEndian(PackStream& ps, int32_t width) {
    uint8_t bytes[4] = {};
    if (readPack(ps, bytes, width) != 0) {
        return 0;
    }
    uint32_t value = 0;
    for (int32_t i = width - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

}  // namespace

RawFile* openRawFile(const char* name) {
    RawFile* rf = new RawFile();
    if (rf == nullptr) {
        return nullptr;
    }
    const std::string path = base::programPath(name);
    // A named pipe or a device in a pack's place would block a plain open.
    rf->file = platform::openRegularFile(path);
    if (rf->file == nullptr) {
        delete rf;
        return nullptr;
    }
    long size = -1;
    if (std::fseek(rf->file, 0, SEEK_END) == 0) {
        size = std::ftell(rf->file);
    }
    // bounded: positions are 32-bit, as every pack of the game is far smaller
    if (size < 0 || size > INT32_MAX || std::fseek(rf->file, 0, SEEK_SET) != 0) {
        closeRawFile(rf);
        return nullptr;
    }
    rf->size = static_cast<int32_t>(size);
    rf->capacity = RawFile::kCapacity;
    rf->buffer = static_cast<uint8_t*>(base::allocZeroed(RawFile::kCapacity));
    if (rf->buffer == nullptr) {
        closeRawFile(rf);
        return nullptr;
    }
    return rf;
}

int32_t readRawFile(RawFile& rf, void* dst, int32_t n) {
    auto* out = static_cast<uint8_t*>(dst);
    int32_t delivered = 0;
    while (n > 0) {
        const int32_t take = std::min(n, rf.bufferLeft);
        if (take > 0) {
            std::memcpy(out + delivered, rf.buffer + rf.bufferPos, static_cast<size_t>(take));
            rf.bufferPos += take;
            rf.bufferLeft -= take;
            n -= take;
            delivered += take;
        }
        if (n > 0) {
            refillRawFile(rf);
            if (rf.bufferLeft == 0) {
                break;
            }
        }
    }
    return delivered;
}

int32_t skipRawFile(RawFile& rf, int32_t n) {
    if (n <= 0) {
        return 0;
    }
    const int32_t take = std::min(n, rf.bufferLeft);
    rf.bufferPos += take;
    rf.bufferLeft -= take;
    const int32_t rest = n - take;
    if (rest > 0) {
        // bounded: a skip past the end leaves the file at its end
        const int64_t target = std::min<int64_t>(static_cast<int64_t>(rf.filePos) + (rest & ~3), rf.size);
        rf.filePos = static_cast<int32_t>(target);
        std::fseek(rf.file, rf.filePos, SEEK_SET);
        uint8_t scratch[4];
        readRawFile(rf, scratch, rest & 3);
    }
    return 0;
}

void seekRawFile(RawFile& rf, int32_t offset) {
    rf.bufferLeft = 0;
    rf.bufferPos = 0;
    rf.filePos = std::clamp(offset, 0, rf.size);
    std::fseek(rf.file, rf.filePos, SEEK_SET);
}

void closeRawFile(RawFile* rf) {
    if (rf == nullptr) {
        return;
    }
    if (rf->file != nullptr) {
        std::fclose(rf->file);
    }
    base::hookFree(rf->buffer);
    delete rf;
}

void closeRawFileRef(RawFile*& rf) {
    closeRawFile(rf);
    rf = nullptr;
}

PackStream* openPack(const char* name) {
    PackStream* ps = new PackStream();
    if (ps == nullptr) {
        return nullptr;
    }
    ps->file = openRawFile(name);
    if (ps->file == nullptr || startPackInflate(*ps) == 0) {
        closePack(ps);
        return nullptr;
    }
    return ps;
}

int32_t startPackInflate(PackStream& ps) {
    if (ps.inflateActive || ps.file == nullptr) {
        return 0;
    }
    ps.zlib = z_stream{};
    ps.zlib.next_in = nullptr;
    ps.zlib.avail_in = 0;
    ps.zlib.zalloc = packAlloc;
    ps.zlib.zfree = packFree;
    ps.zlib.opaque = nullptr;
    if (inflateInit2(&ps.zlib, 15) != Z_OK) {
        return 0;
    }
    ps.inflateActive = true;
    ps.position = 0;
    for (uint32_t& word : ps.headerWords) {
        uint8_t bytes[4] = {};
        readRawFile(*ps.file, bytes, 4);
        word = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    }
    return 1;
}

void endPackInflate(PackStream& ps) {
    if (ps.inflateActive) {
        inflateEnd(&ps.zlib);
        ps.inflateActive = false;
    }
}

void detachPackFile(PackStream& ps) {
    endPackInflate(ps);
    ps.file = nullptr;
}

int32_t readPack(PackStream& ps, void* dst, int32_t n) {
    if (n == 0) {
        return kPackOk;
    }
    if (n < 0 || !ps.inflateActive || ps.file == nullptr) {
        return kPackFailed;
    }
    ps.zlib.next_out = static_cast<Bytef*>(dst);
    ps.zlib.avail_out = static_cast<uInt>(n);
    while (ps.zlib.avail_out > 0) {
        if (ps.zlib.avail_in == 0) {
            const int64_t want = std::min<int64_t>(PackStream::kChunkSize, rawBytesLeft(*ps.file));
            const int32_t got = want > 0 ? readRawFile(*ps.file, ps.input.data(), static_cast<int32_t>(want)) : 0;
            // With the file used up, inflate still goes on: a copy that its
            // last bytes asked for may not have fitted the output before, and
            // the same bytes must come out whatever the pieces they are read in.
            if (got > 0) {
                ps.zlib.next_in = ps.input.data();
                ps.zlib.avail_in = static_cast<uInt>(got);
            }
        }
        const uInt inBefore = ps.zlib.avail_in;
        const uInt outBefore = ps.zlib.avail_out;
        const int result = inflate(&ps.zlib, Z_NO_FLUSH);
        // bounded: a stream that ends early, is damaged or stops moving ends
        // the read instead of asking for input forever
        if (result == Z_STREAM_END) {
            if (ps.zlib.avail_out > 0) {
                return kPackFailed;
            }
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            return kPackFailed;
        } else if (ps.zlib.avail_in == inBefore && ps.zlib.avail_out == outBefore) {
            return kPackFailed;
        }
    }
    ps.position += static_cast<uint32_t>(n);
    return kPackOk;
}

int32_t skipPack(PackStream& ps, int32_t n) {
    while (n > 0) {
        const int32_t step = std::min(n, PackStream::kChunkSize);
        if (readPack(ps, ps.skipBuffer.data(), step) != kPackOk) {
            return kPackFailed;
        }
        n -= step;
    }
    return kPackOk;
}

uint32_t readPackU8(PackStream& ps) {
    return readLittleEndian(ps, 1);
}

uint32_t readPackU16(PackStream& ps) {
    return readLittleEndian(ps, 2);
}

uint32_t readPackU32(PackStream& ps) {
    return readLittleEndian(ps, 4);
}

int32_t rewindPack(PackStream& ps) {
    if (ps.file == nullptr) {
        return kPackFailed;
    }
    seekRawFile(*ps.file, 0);
    endPackInflate(ps);
    return startPackInflate(ps) == 1 ? kPackOk : kPackFailed;
}

int32_t seekPack(PackStream& ps, uint32_t target) {
    if (target < ps.position && rewindPack(ps) != kPackOk) {
        return kPackFailed;
    }
    while (ps.position < target) {
        const uint32_t step = std::min<uint32_t>(target - ps.position, PackStream::kChunkSize);
        if (readPack(ps, ps.skipBuffer.data(), static_cast<int32_t>(step)) != kPackOk) {
            return kPackFailed;
        }
    }
    return kPackOk;
}

void releasePack(PackStream& ps) {
    if (ps.file == nullptr) {
        return;
    }
    closeRawFileRef(ps.file);
    endPackInflate(ps);
}

void closePack(PackStream*& ps) {
    if (ps == nullptr) {
        return;
    }
    releasePack(*ps);
    delete ps;
    ps = nullptr;
}

int32_t readPackIndex(PackOffsetTable& table, PackStream* ps) {
    if (ps == nullptr) {
        return kPackFailed;
    }
    const auto n = static_cast<int16_t>(readPackU16(*ps));
    if (n < 1 || n >= PackOffsetTable::kCapacity) {
        return kPackBadCount;
    }
    std::array<uint8_t, 4 * PackOffsetTable::kCapacity> raw;
    if (readPack(*ps, raw.data(), 4 * n) != kPackOk) {
        return kPackBadIndex;
    }
    std::array<uint32_t, PackOffsetTable::kCapacity> offsets;
    const uint64_t base = 4 * static_cast<uint64_t>(n) + 2;
    for (int32_t k = 0; k < n; ++k) {
        const uint8_t* b = &raw[4 * k];
        const uint64_t relative = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint64_t>(b[3]) << 24);
        const uint64_t absolute = relative + base;
        // checked: an entry never ends before it starts, and stays addressable
        if (absolute > UINT32_MAX || (k > 0 && absolute < offsets[k - 1])) {
            return kPackBadIndex;
        }
        offsets[k] = static_cast<uint32_t>(absolute);
    }
    std::copy(offsets.begin(), offsets.begin() + n, table.offset.begin());
    table.count = static_cast<uint32_t>(n - 1);
    return kPackOk;
}

uint32_t packEntrySize(const PackOffsetTable& table, uint32_t i) {
    if (i >= table.count || i + 1 >= PackOffsetTable::kCapacity) {
        return 0;
    }
    return table.offset[i + 1] - table.offset[i];
}

int32_t readPackIdIndex(PackIdIndex& index, PackStream* ps) {
    if (ps == nullptr) {
        return kPackFailed;
    }
    const uint32_t n = readPackU16(*ps);
    if (n == 0) {
        return kPackBadCount;
    }
    std::vector<uint8_t> raw(6 * static_cast<size_t>(n));
    if (readPack(*ps, raw.data(), static_cast<int32_t>(raw.size())) != kPackOk) {
        return kPackBadIndex;
    }
    std::vector<uint32_t> offsets(n);
    std::vector<uint16_t> ids(n);
    const uint64_t base = 6 * static_cast<uint64_t>(n) + 2;
    for (uint32_t k = 0; k < n; ++k) {
        const uint8_t* b = &raw[6 * k];
        const uint64_t relative = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint64_t>(b[3]) << 24);
        const uint64_t absolute = relative + base;
        if (absolute > UINT32_MAX || (k > 0 && absolute < offsets[k - 1])) {
            return kPackBadIndex;
        }
        offsets[k] = static_cast<uint32_t>(absolute);
        ids[k] = static_cast<uint16_t>(b[4] | (b[5] << 8));
    }
    index.offsets = std::move(offsets);
    index.ids = std::move(ids);
    index.count = n - 1;
    return kPackOk;
}

int32_t findPackId(const PackIdIndex& index, uint16_t id) {
    const auto begin = index.ids.begin();
    const auto end = begin + index.count;
    const auto it = std::lower_bound(begin, end, id);
    return it != end && *it == id ? static_cast<int32_t>(it - begin) : -1;
}

uint32_t packIdEntrySize(const PackIdIndex& index, uint32_t entry) {
    if (entry >= index.count) {
        return 0;
    }
    return index.offsets[entry + 1] - index.offsets[entry];
}

}  // namespace content
