#pragma once
// The ".bar" archives: two header words and one zlib stream, read front to
// back through a buffered file. Loaders read bytes, little-endian integers
// and skip; they find their entries through one of the two index forms at
// the start of the decompressed data.

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/alloc_hooks.h"

namespace content {

// Results of the pack calls.
enum PackResult : int32_t {
    kPackOk = 0,
    kPackFailed = -1,    // no stream, or no more data to give
    kPackBadCount = -2,  // an index count out of range
    kPackBadIndex = -3,  // index offsets that do not fit the data
};

// A buffered read-only file of the program folder.
struct RawFile : base::HookAllocated {
    static constexpr int32_t kCapacity = 65536;

    int32_t size = 0;           // the file's length in bytes
    int32_t bufferPos = 0;      // bytes of the buffer already delivered
    int32_t capacity = 0;       // kCapacity
    uint8_t* buffer = nullptr;  // owned, capacity bytes
    int32_t bufferLeft = 0;     // bytes in the buffer not yet delivered
    int32_t filePos = 0;        // file offset that the next refill reads from
    std::FILE* file = nullptr;  // owned
};

// Opens the program folder's file `name`; null when it does not open or
// memory is short (everything acquired is released first).
RawFile* openRawFile(const char* name);
// Bytes delivered: n, or fewer at the end of the file.
int32_t readRawFile(RawFile& rf, void* dst, int32_t n);
// Passes over n bytes; nothing for n <= 0.
int32_t skipRawFile(RawFile& rf, int32_t n);
// The next byte delivered is the one at `offset` (kept within the file).
void seekRawFile(RawFile& rf, int32_t offset);
void closeRawFile(RawFile* rf);
void closeRawFileRef(RawFile*& rf);

// One open pack. Also lives on the stack, around a file shared by several
// streams (the entries of "textureslib2.bar").
struct PackStream : base::HookAllocated {
    // What inflate makes ahead at a time: large, since each call of it
    // copies what it made (up to 32 KiB) into its window as well.
    static constexpr int32_t kAheadSize = 262144;

    PackStream() = default;
    PackStream(const PackStream&) = delete;
    PackStream& operator=(const PackStream&) = delete;
    ~PackStream();

    uint32_t position = 0;                  // decompressed bytes delivered since the start
    std::array<uint32_t, 2> headerWords{};  // read with every start, never interpreted
    bool inflateActive = false;
    // Set once inflate has reported damage or stopped moving: the bytes it
    // gave before that are still delivered, nothing after them.
    bool inflateSpent = false;
    // Its input is read straight out of the file's buffer.
    z_stream zlib{};
    // Decompressed bytes made ahead of the reads: a loader reads a few bytes
    // at a time, and one call of inflate for each of them costs several
    // times what the bytes do. Skips pass over them too. kAheadSize bytes
    // through the hooks, taken when inflate starts and kept until the file
    // goes; without them (memory short) inflate writes into each read.
    uint8_t* ahead = nullptr;
    const uint8_t* aheadNext = nullptr;  // the next byte to deliver
    const uint8_t* aheadEnd = nullptr;   // the end of the bytes made
    RawFile* file = nullptr;             // owned unless detached
};

// Opens and starts a pack; null when the file is missing, memory is short
// or inflate cannot start.
PackStream* openPack(const char* name);
// 1 on success; 0 when already started, without a file, or zlib refuses.
int32_t startPackInflate(PackStream& ps);
void endPackInflate(PackStream& ps);
// Ends inflate and forgets the file without closing it (its owner keeps it).
void detachPackFile(PackStream& ps);

namespace detail {
// readPack beyond the bytes made ahead, and reads of more than a few bytes.
int32_t readPackFurther(PackStream& ps, void* dst, int32_t n);

// Copies 1 to 16 bytes in at most two moves of a fixed width (which may
// overlap), where a call of memcpy would cost more than the bytes.
inline void copyFew(uint8_t* dst, const uint8_t* src, uint32_t n) {
    if (n >= 8) {
        std::memcpy(dst, src, 8);
        std::memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(dst, src, 4);
        std::memcpy(dst + n - 4, src + n - 4, 4);
    } else if (n >= 2) {
        std::memcpy(dst, src, 2);
        std::memcpy(dst + n - 2, src + n - 2, 2);
    } else {
        *dst = *src;
    }
}
}  // namespace detail

// 0 when n decompressed bytes were copied to dst (position advances by n);
// -1 when the data ends, is damaged or the stream is not started
// (position unchanged). n = 0 answers 0 at once.
inline int32_t readPack(PackStream& ps, void* dst, int32_t n) {
    // A few bytes made ahead are copied here, without a call.
    const auto wanted = static_cast<uint32_t>(n);
    if (wanted - 1 < 16 && wanted <= static_cast<uintptr_t>(ps.aheadEnd - ps.aheadNext)) {
        detail::copyFew(static_cast<uint8_t*>(dst), ps.aheadNext, wanted);
        ps.aheadNext += wanted;
        ps.position += wanted;
        return kPackOk;
    }
    return detail::readPackFurther(ps, dst, n);
}
// 0 when n bytes were passed over, -1 when the data ended first.
int32_t skipPack(PackStream& ps, int32_t n);
// Little-endian values; 0 when the data has no more to give.
uint32_t readPackU8(PackStream& ps);
uint32_t readPackU16(PackStream& ps);
uint32_t readPackU32(PackStream& ps);
// Back to the first decompressed byte: 0, or -1 when inflate cannot restart.
int32_t rewindPack(PackStream& ps);
// Goes to an absolute position, rewinding when it lies behind: 0 or -1.
int32_t seekPack(PackStream& ps, uint32_t target);

// Closes the file and ends inflate; a stream without a file is left as it is.
// The stream itself is not freed.
void releasePack(PackStream& ps);
void closePack(PackStream*& ps);

// Index form A: u16 N, then N u32 offsets relative to the end of the index.
struct PackOffsetTable {
    static constexpr int32_t kCapacity = 1024;

    std::array<uint32_t, kCapacity> offset{};  // absolute positions in the stream
    uint32_t count = 0;                        // entries: N - 1
};

// 0; -1 null stream; -2 N not in 1..1023; -3 offsets that go backwards or
// an index that the data does not hold. The table is unchanged on failure.
int32_t readPackIndex(PackOffsetTable& table, PackStream* ps);
// The length of entry i, 0 for i at or beyond the count.
uint32_t packEntrySize(const PackOffsetTable& table, uint32_t i);

// Index form B: u16 N, then N pairs {u32 offset, u16 id}; the last pair
// gives the end of the last entry.
struct PackIdIndex {
    std::vector<uint32_t> offsets;  // N absolute positions, never decreasing
    std::vector<uint16_t> ids;      // N ids, ascending for the entries
    uint32_t count = 0;             // entries: N - 1
};

// 0; -1 null stream; -2 N = 0; -3 offsets that go backwards or an index
// that the data does not hold. The index is unchanged on failure.
int32_t readPackIdIndex(PackIdIndex& index, PackStream* ps);
// The entry of an id by binary search; -1 when it is not there.
int32_t findPackId(const PackIdIndex& index, uint16_t id);
uint32_t packIdEntrySize(const PackIdIndex& index, uint32_t entry);

}  // namespace content
