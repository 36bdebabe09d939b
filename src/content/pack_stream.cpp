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

void dropAhead(PackStream& ps) {
    ps.aheadNext = nullptr;
    ps.aheadEnd = nullptr;
}

void freeAhead(PackStream& ps) {
    dropAhead(ps);
    base::hookFree(ps.ahead);
    ps.ahead = nullptr;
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
    ps.inflateSpent = false;
    dropAhead(ps);
    if (ps.ahead == nullptr) {
        // Not cleared: every byte is made by inflate before it is read.
        ps.ahead = static_cast<uint8_t*>(base::allocHooks().allocate(PackStream::kAheadSize));
    }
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
    dropAhead(ps);
}

void detachPackFile(PackStream& ps) {
    endPackInflate(ps);
    freeAhead(ps);
    ps.file = nullptr;
}

PackStream::~PackStream() {
    base::hookFree(ahead);
}

namespace {

// Runs inflate into out until room bytes are made, the stream ends, or it
// cannot go on (damage, or the file used up); the bytes made.
uint32_t inflateInto(PackStream& ps, uint8_t* out, uint32_t room) {
    if (ps.inflateSpent) {
        return 0;
    }
    ps.zlib.next_out = out;
    ps.zlib.avail_out = room;
    while (ps.zlib.avail_out > 0) {
        if (ps.zlib.avail_in == 0) {
            // The file's buffered bytes go to inflate where they lie, with
            // no copy; the file counts them as delivered at once.
            RawFile& rf = *ps.file;
            if (rf.bufferLeft == 0) {
                refillRawFile(rf);
            }
            // With the file used up, inflate still goes on: a copy that its
            // last bytes asked for may not have fitted the output before, and
            // the same bytes must come out whatever the pieces they are read in.
            if (rf.bufferLeft > 0) {
                ps.zlib.next_in = rf.buffer + rf.bufferPos;
                ps.zlib.avail_in = static_cast<uInt>(rf.bufferLeft);
                rf.bufferPos += rf.bufferLeft;
                rf.bufferLeft = 0;
            }
        }
        const uInt inBefore = ps.zlib.avail_in;
        const uInt outBefore = ps.zlib.avail_out;
        const int result = inflate(&ps.zlib, Z_NO_FLUSH);
        // bounded: a stream that ends early, is damaged or stops moving ends
        // the reads instead of asking for input forever
        if (result == Z_STREAM_END) {
            break;
        }
        if ((result != Z_OK && result != Z_BUF_ERROR) ||
            (ps.zlib.avail_in == inBefore && ps.zlib.avail_out == outBefore)) {
            ps.inflateSpent = true;
            break;
        }
    }
    return room - ps.zlib.avail_out;
}

// Delivers n bytes to out (null: passes over them): from the bytes made
// ahead, then straight from inflate for a read of a chunk or more, else
// through a new chunk made ahead. False when the data ends first.
bool deliver(PackStream& ps, uint8_t* out, uint32_t n) {
    while (n > 0) {
        const auto left = static_cast<uint32_t>(ps.aheadEnd - ps.aheadNext);
        if (left > 0) {
            const uint32_t take = std::min(n, left);
            if (out != nullptr) {
                std::memcpy(out, ps.aheadNext, take);
                out += take;
            }
            ps.aheadNext += take;
            n -= take;
            continue;
        }
        if (ps.ahead == nullptr || (out != nullptr && n >= static_cast<uint32_t>(PackStream::kAheadSize))) {
            if (out != nullptr) {
                return inflateInto(ps, out, n) == n;
            }
            // A skip without the bytes made ahead goes through the stack.
            uint8_t scratch[4096];
            const uint32_t step = std::min<uint32_t>(n, sizeof scratch);
            if (inflateInto(ps, scratch, step) != step) {
                return false;
            }
            n -= step;
            continue;
        }
        const uint32_t made = inflateInto(ps, ps.ahead, PackStream::kAheadSize);
        if (made == 0) {
            return false;
        }
        ps.aheadNext = ps.ahead;
        ps.aheadEnd = ps.ahead + made;
    }
    return true;
}

bool readyToRead(const PackStream& ps, int32_t n) {
    return n >= 0 && ps.inflateActive && ps.file != nullptr;
}

}  // namespace

namespace detail {

int32_t readPackFurther(PackStream& ps, void* dst, int32_t n) {
    if (n == 0) {
        return kPackOk;
    }
    if (!readyToRead(ps, n) || !deliver(ps, static_cast<uint8_t*>(dst), static_cast<uint32_t>(n))) {
        return kPackFailed;
    }
    ps.position += static_cast<uint32_t>(n);
    return kPackOk;
}

}  // namespace detail

int32_t skipPack(PackStream& ps, int32_t n) {
    if (n <= 0) {
        return kPackOk;
    }
    if (!readyToRead(ps, n) || !deliver(ps, nullptr, static_cast<uint32_t>(n))) {
        return kPackFailed;
    }
    ps.position += static_cast<uint32_t>(n);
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
    return skipPack(ps, static_cast<int32_t>(std::min<uint32_t>(target - ps.position, INT32_MAX))) == kPackOk &&
                   ps.position == target
               ? kPackOk
               : kPackFailed;
}

void releasePack(PackStream& ps) {
    if (ps.file == nullptr) {
        return;
    }
    closeRawFileRef(ps.file);
    endPackInflate(ps);
    freeAhead(ps);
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
