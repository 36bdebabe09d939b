/*
 * Tests reading of packs, files of two 32-bit header words followed by a zlib stream, together
 * with the raw file layer below and the two index forms at the start of the decompressed data. A
 * typical test writes a container into a temporary folder, opens it by name, reads, skips or
 * seeks, and compares both bytes and position. A pack read delivers the whole piece and returns 0,
 * or returns -1 and leaves the position where it was. A stream from openPack is released with
 * closePack, which also clears the caller's pointer.
 */
#include "content/pack_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/program.h"
#include "packbuild/pack_writer.h"
#include "platform/headless.h"
#include "support/app_fixture.h"
#include "support/temp_folder.h"

namespace {

using content::PackStream;
using packbuild::Bytes;
using testing_support::readBytes;
using testing_support::writeBytes;

// Bytes that do not compress, so that the compressed file outgrows the 64 KB
// file buffer that inflate reads from.
Bytes noise(size_t size, uint32_t seed = 1) {
    // A linear congruential generator gives the same bytes for the same size and seed. Only the
    // top byte of the state is used, as the low bits of such a generator repeat after short
    // periods.
    Bytes out(size);
    for (uint8_t& b : out) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return out;
}

class PackStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetProgramState();
        // The opening functions get bare file names, so the files written here are found through
        // the program folder.
        folder.useAsProgramFolder();
    }

    // Writes a pack of `data` and opens it.
    PackStream* openWith(const Bytes& data, const char* name = "test.bar") {
        writeBytes(folder.file(name), packbuild::writePackContainer(data, {0x11223344, 0x55667788}));
        return content::openPack(name);
    }

    testing_support::TempFolder folder;
};

TEST_F(PackStreamTest, RoundTripInPiecesOfEverySize) {
    // The largest outgrows the bytes made ahead twice over; its pieces
    // cross their end, take them in copies of up to 16 bytes and beyond,
    // and go around them in reads longer than they are.
    for (const size_t size : {size_t{1}, size_t{100}, size_t{150000}, size_t{3 * PackStream::kAheadSize + 5}}) {
        const Bytes data = noise(size);
        PackStream* ps = openWith(data);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->headerWords[0], 0x11223344u);
        EXPECT_EQ(ps->headerWords[1], 0x55667788u);
        Bytes got(size);
        size_t at = 0;
        // The list is cycled and the last piece is cut to what is left. For 100 bytes the pieces
        // are 1, 3, 16 and 17, which make 37, and then 63 in place of 4096.
        const int32_t pieces[] = {1, 3, 16, 17, 4096, 10240, 10241, 65537, PackStream::kAheadSize + 1, 8};
        for (size_t i = 0; at < size; ++i) {
            const int32_t n = std::min<int32_t>(pieces[i % std::size(pieces)], static_cast<int32_t>(size - at));
            ASSERT_EQ(content::readPack(*ps, got.data() + at, n), 0) << "size " << size << " at " << at;
            at += static_cast<size_t>(n);
            EXPECT_EQ(ps->position, at);
        }
        EXPECT_EQ(got, data);
        uint8_t beyond = 0;
        EXPECT_EQ(content::readPack(*ps, &beyond, 1), -1);  // the stream is over
        EXPECT_EQ(ps->position, size);
        content::closePack(ps);
        EXPECT_EQ(ps, nullptr);
    }
}

TEST_F(PackStreamTest, SkipAcrossTheBufferSizeAndRewind) {
    const Bytes data = noise(70000);
    PackStream* ps = openWith(data);
    ASSERT_NE(ps, nullptr);
    // Zero bytes may be asked for with a null destination: the read succeeds and moves nothing.
    EXPECT_EQ(content::readPack(*ps, nullptr, 0), 0);
    EXPECT_EQ(ps->position, 0u);
    ASSERT_EQ(content::skipPack(*ps, 25000), 0);  // 10240, 10240 and 4520
    EXPECT_EQ(ps->position, 25000u);
    uint8_t b[4];
    ASSERT_EQ(content::readPack(*ps, b, 4), 0);
    EXPECT_EQ(Bytes(b, b + 4), Bytes(data.begin() + 25000, data.begin() + 25004));

    // Inflation has to start again from the first compressed byte, as a zlib stream cannot be run
    // backwards; the header words stay readable.
    ASSERT_EQ(content::rewindPack(*ps), 0);
    EXPECT_EQ(ps->position, 0u);
    EXPECT_EQ(ps->headerWords[0], 0x11223344u);
    ASSERT_EQ(content::readPack(*ps, b, 4), 0);
    EXPECT_EQ(Bytes(b, b + 4), Bytes(data.begin(), data.begin() + 4));

    // Seeking back rewinds; seeking forward skips.
    ASSERT_EQ(content::seekPack(*ps, 60000), 0);
    ASSERT_EQ(content::seekPack(*ps, 10), 0);
    EXPECT_EQ(content::readPackU8(*ps), data[10]);
    EXPECT_EQ(content::skipPack(*ps, 100000), -1);  // more than the data holds
    content::closePack(ps);
}

TEST_F(PackStreamTest, LittleEndianValuesAndZeroAfterTheEnd) {
    PackStream* ps = openWith({0x34, 0x12, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x9A});
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(content::readPackU16(*ps), 0x1234u);
    EXPECT_EQ(content::readPackU16(*ps), 65535u);
    EXPECT_EQ(content::readPackU32(*ps), 0x12345678u);
    // The value 0 alone does not tell a failed read from a stored zero; the position, still 8,
    // does.
    EXPECT_EQ(content::readPackU32(*ps), 0u);  // one byte left: not delivered
    EXPECT_EQ(ps->position, 8u);
    content::closePack(ps);
}

TEST_F(PackStreamTest, TruncatedFilesEndTheReadWithMinusOne) {
    const Bytes data = noise(30000);
    const Bytes whole = packbuild::writePackContainer(data);
    // The lengths cut the file inside the 8 bytes of header words, right behind them, inside the
    // stream, and at or inside the 4-byte Adler-32 that ends it.
    for (const size_t length : {size_t{0}, size_t{6}, size_t{8}, size_t{9}, size_t{100}, whole.size() / 2,
                                whole.size() - 4, whole.size() - 1}) {
        writeBytes(folder.file("cut.bar"), Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
        PackStream* ps = content::openPack("cut.bar");
        ASSERT_NE(ps, nullptr) << length;  // the header words read as far as they go
        Bytes got(data.size());
        const int32_t result = content::readPack(*ps, got.data(), static_cast<int32_t>(got.size()));
        // Cut inside the checksum, every data byte is still there.
        EXPECT_EQ(result, length >= whole.size() - 4 ? 0 : -1) << length;
        EXPECT_EQ(ps->position, result == 0 ? data.size() : 0u);
        content::closePack(ps);
    }
}

// Everything zlib itself gets out of the stream of a container.
Bytes inflateAll(const Bytes& file) {
    z_stream z{};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    Bytes out(1 << 16);
    // The zlib stream starts after the two header words. The caller must pass at least 8 bytes, or
    // avail_in wraps round to a huge count.
    z.next_in = const_cast<Bytef*>(file.data() + 8);
    z.avail_in = static_cast<uInt>(file.size() - 8);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // The result is not looked at, because a cut stream is expected to stop without Z_STREAM_END;
    // total_out tells how much came out, up to the 65536 bytes of room.
    inflate(&z, Z_NO_FLUSH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

TEST_F(PackStreamTest, ATruncatedFileGivesTheSameBytesInPiecesOfOne) {
    // Long runs end in copies that the last bytes of a cut file ask for
    // whole, while a read of one byte takes them out one at a time.
    Bytes data = noise(50);
    data.insert(data.end(), 600, 'A');
    const Bytes tail = noise(20, 3);
    data.insert(data.end(), tail.begin(), tail.end());
    const Bytes whole = packbuild::writePackContainer(data);
    // Twelve bytes are the header words, the 2-byte zlib header and 2 bytes of deflate data; every
    // longer cut short of the whole file is tried.
    for (size_t length = 12; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(length));
        writeBytes(folder.file("cut.bar"), cut);
        PackStream* ps = content::openPack("cut.bar");
        ASSERT_NE(ps, nullptr);
        Bytes got;
        for (uint8_t b = 0; content::readPack(*ps, &b, 1) == 0;) {
            got.push_back(b);
        }
        EXPECT_EQ(got, inflateAll(cut)) << length;
        content::closePack(ps);
    }
}

TEST_F(PackStreamTest, DamagedStreamsEndTheReadWithMinusOne) {
    const Bytes data = noise(20000);
    const Bytes whole = packbuild::writePackContainer(data);
    struct Damage {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    // Offsets 8 and 9 are the zlib header, whose two bytes taken as one big-endian number must be
    // a multiple of 31; flipping the lowest bit moves it by one. The low four bits of 0x77 name
    // method 7, while deflate is 8. At offset 10 the deflate data begins, and 0x07 sets the
    // last-block bit and block type 3, which is reserved.
    const Damage damages[] = {
        {"zlib header check", 9, static_cast<uint8_t>(whole[9] ^ 0x01)},
        {"wrong method", 8, 0x77},
        {"reserved block type", 10, 0x07},
    };
    for (const Damage& d : damages) {
        Bytes bad = whole;
        bad[d.offset] = d.value;
        writeBytes(folder.file("bad.bar"), bad);
        PackStream* ps = content::openPack("bad.bar");
        ASSERT_NE(ps, nullptr) << d.what;
        Bytes got(data.size());
        EXPECT_EQ(content::readPack(*ps, got.data(), static_cast<int32_t>(got.size())), -1) << d.what;
        // The failure lasts: asking for a single byte afterwards fails as well.
        EXPECT_EQ(content::readPack(*ps, got.data(), 1), -1) << d.what;
        content::closePack(ps);
    }
    // Garbage over the middle: the read ends, one way or the other, and never
    // writes past its destination.
    Bytes garbled = whole;
    for (size_t i = whole.size() / 3; i < whole.size() / 3 + 200; ++i) {
        garbled[i] = static_cast<uint8_t>(i * 97);
    }
    writeBytes(folder.file("garbled.bar"), garbled);
    PackStream* ps = content::openPack("garbled.bar");
    ASSERT_NE(ps, nullptr);
    Bytes got(data.size());
    // Either result is allowed. Garbage inside a stored block is still valid deflate data and
    // comes out as wrong bytes, and the checksum lies behind the last byte asked for, so a success
    // is accepted as long as the data differ.
    if (content::readPack(*ps, got.data(), static_cast<int32_t>(got.size())) == 0) {
        EXPECT_NE(got, data);
    }
    content::closePack(ps);
}

TEST_F(PackStreamTest, AStreamThatEndsEarlyIsNotWaitedForDespiteTrailingBytes) {
    Bytes file = packbuild::writePackContainer(noise(1000));
    const Bytes trailing = noise(50000, 7);
    file.insert(file.end(), trailing.begin(), trailing.end());
    writeBytes(folder.file("short.bar"), file);
    PackStream* ps = content::openPack("short.bar");
    ASSERT_NE(ps, nullptr);
    // The stream holds 1000 bytes, so a request for 2000 meets its end halfway. The 50000 bytes
    // behind it are not part of the stream and must not keep the reader asking for more input.
    Bytes got(2000);
    EXPECT_EQ(content::readPack(*ps, got.data(), 2000), -1);
    EXPECT_EQ(ps->position, 0u);
    content::closePack(ps);
}

TEST_F(PackStreamTest, MissingFilesAndNullOrDetachedStreams) {
    EXPECT_EQ(content::openPack("absent.bar"), nullptr);
    EXPECT_EQ(content::openRawFile("absent.bar"), nullptr);
    PackStream* none = nullptr;
    content::closePack(none);  // nothing to do

    PackStream* ps = openWith(noise(10));
    ASSERT_NE(ps, nullptr);
    // Detaching drops the stream's hold on the file without closing it, so the pointer is kept
    // here and the file is closed at the end through closeRawFileRef.
    content::RawFile* file = ps->file;
    content::detachPackFile(*ps);
    EXPECT_EQ(ps->file, nullptr);
    EXPECT_FALSE(ps->inflateActive);
    ps->position = 77;
    content::releasePack(*ps);  // no file: the stream is left as it is
    EXPECT_EQ(ps->position, 77u);
    EXPECT_EQ(content::readPack(*ps, &ps->position, 1), -1);
    content::closePack(ps);
    content::closeRawFileRef(file);
    EXPECT_EQ(file, nullptr);
}

TEST_F(PackStreamTest, ANamedPipeOrAFolderInAPacksPlaceIsNotOpenedAndNotWaitedFor) {
    // A pipe that no one writes would block a plain open for ever.
    ASSERT_EQ(mkfifo(folder.file("pipe.bar").c_str(), 0644), 0);
    std::filesystem::create_directory(folder.file("folder.bar"));
    for (const char* name : {"pipe.bar", "folder.bar"}) {
        EXPECT_EQ(content::openPack(name), nullptr) << name;
        EXPECT_EQ(content::openRawFile(name), nullptr) << name;
    }
}

TEST_F(PackStreamTest, AProgramFolderOfAnyLengthOpens) {
    std::string deep = folder.path();
    // Each turn adds 61 characters, so from a shorter start the loop stops between 700 and 760,
    // while each single folder name stays at 60.
    while (deep.size() < 700) {
        deep += std::string(60, 'd') + "/";
        std::filesystem::create_directory(deep);
    }
    writeBytes(deep + "deep.bar", packbuild::writePackContainer({42}));
    platform::headless::setProgramFolder(deep);
    core::initModulePaths();
    PackStream* ps = content::openPack("deep.bar");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(content::readPackU8(*ps), 42u);
    content::closePack(ps);
}

// The buffered file rounds its reads to 32 bytes by starting early; whatever
// mix of reads and skips, every byte comes from the right place.
TEST_F(PackStreamTest, RawFileReadsAndSkipsDeliverTheRightBytes) {
    for (const size_t size : {size_t{1}, size_t{45}, size_t{70001}, size_t{200003}}) {
        const Bytes data = noise(size, 3);
        writeBytes(folder.file("raw.bin"), data);
        content::RawFile* rf = content::openRawFile("raw.bin");
        ASSERT_NE(rf, nullptr);
        EXPECT_EQ(rf->size, static_cast<int32_t>(size));
        size_t at = 0;
        // Positive steps read and negative ones skip. For 45 bytes: read 5, skip 7 to offset 12,
        // ask for 65536 and get the last 33.
        const int32_t steps[] = {5, -7, 65536, -3, 33, -70000, 1000, -65533, 65600, -1, 2};
        for (size_t i = 0; at < size; ++i) {
            const int32_t step = steps[i % std::size(steps)];
            if (step < 0) {
                content::skipRawFile(*rf, -step);
                // The negative step wraps round when it becomes a size_t, and subtracting it wraps
                // back: 5 - (-7) gives 12. A skip past the end counts as reaching the end.
                at = std::min(size, at - static_cast<size_t>(step));
                continue;
            }
            Bytes got(static_cast<size_t>(step));
            // Unlike readPack, this returns the number of bytes read, so a short read is a normal
            // answer near the end and 0 means that nothing is left.
            const int32_t n = content::readRawFile(*rf, got.data(), step);
            const size_t expected = std::min(size - at, static_cast<size_t>(step));
            ASSERT_EQ(static_cast<size_t>(n), expected) << "size " << size << " at " << at;
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, data.begin() + static_cast<long>(at)))
                << "size " << size << " at " << at;
            at += expected;
        }
        uint8_t b;
        EXPECT_EQ(content::readRawFile(*rf, &b, 1), 0);
        content::closeRawFile(rf);
    }
}

// ---- Index forms -------------------------------------------------------

Bytes formA(int16_t n, const std::vector<uint32_t>& offsets) {
    // N and the list of offsets are independent, so a count that does not match its offsets can be
    // written. A negative N is stored in two's complement: -1 becomes 0xFFFF.
    Bytes out;
    packbuild::putU16(out, static_cast<uint16_t>(n));
    for (uint32_t o : offsets) {
        packbuild::putU32(out, o);
    }
    return out;
}

TEST_F(PackStreamTest, OffsetIndexCountsAndOffsetsAreChecked) {
    struct Case {
        const char* what;
        Bytes data;
        int32_t result;
    };
    std::vector<uint32_t> many(1023);
    for (uint32_t k = 0; k < many.size(); ++k) {
        many[k] = 3 * k;
    }
    // N offsets enclose N - 1 entries, so 1 is the smallest valid count; 1023 is the largest here.
    // Stored offsets count from the end of the index: with N = 2 that is 2 + 2 x 4 = 10 bytes, and
    // 0xFFFFFFFF + 10 no longer fits in 32 bits.
    const Case cases[] = {
        {"N = 1: no entries", formA(1, {0}), 0},
        {"N = 1023", formA(1023, many), 0},
        {"N = 0", formA(0, {}), -2},
        {"N = 1024", formA(1024, std::vector<uint32_t>(1024)), -2},
        {"negative N", formA(-1, {}), -2},
        {"offsets going back", formA(3, {0, 10, 9}), -3},
        {"index cut short", formA(3, {0, 10}), -3},
        {"offset beyond 32 bits", formA(2, {0, 0xFFFFFFFF}), -3},
    };
    for (const Case& c : cases) {
        PackStream* ps = openWith(c.data);
        ASSERT_NE(ps, nullptr);
        content::PackOffsetTable table;
        // A mark that no case produces, to show that a refused index leaves the count alone.
        table.count = 99;
        EXPECT_EQ(content::readPackIndex(table, ps), c.result) << c.what;
        if (c.result != 0) {
            EXPECT_EQ(table.count, 99u) << c.what;
        }
        content::closePack(ps);
    }
    content::PackOffsetTable table;
    EXPECT_EQ(content::readPackIndex(table, nullptr), -1);
}

TEST_F(PackStreamTest, OffsetIndexLocatesEveryEntry) {
    std::vector<Bytes> entries;
    for (size_t k = 0; k < 40; ++k) {
        entries.push_back(noise(k * 300 + 1, static_cast<uint32_t>(k)));
    }
    PackStream* ps = openWith(packbuild::writeOffsetIndexed(entries));
    ASSERT_NE(ps, nullptr);
    content::PackOffsetTable table;
    ASSERT_EQ(content::readPackIndex(table, ps), 0);
    ASSERT_EQ(table.count, entries.size());
    EXPECT_EQ(content::packEntrySize(table, 40), 0u);
    // Scattered order: going back takes a rewind.
    for (const uint32_t k : {5u, 39u, 0u, 17u, 18u, 2u}) {
        ASSERT_EQ(content::packEntrySize(table, k), entries[k].size());
        // After entry 17 the stream already stands at the start of 18, so this seek has no
        // distance to cover; from 39 to 0 and from 18 to 2 it goes back.
        ASSERT_EQ(content::seekPack(*ps, table.offset[k]), 0);
        Bytes got(entries[k].size());
        ASSERT_EQ(content::readPack(*ps, got.data(), static_cast<int32_t>(got.size())), 0);
        EXPECT_EQ(got, entries[k]) << k;
    }
    content::closePack(ps);
}

TEST_F(PackStreamTest, IdIndexOfZeroOneAndManyEntries) {
    {
        PackStream* ps = openWith(formA(0, {}));
        content::PackIdIndex index;
        EXPECT_EQ(content::readPackIdIndex(index, ps), -2);
        content::closePack(ps);
        EXPECT_EQ(content::readPackIdIndex(index, nullptr), -1);
    }
    for (const size_t entryCount : {size_t{0}, size_t{1023}}) {
        std::vector<packbuild::IdEntry> entries;
        for (size_t k = 0; k < entryCount; ++k) {
            // Ids are 10, 13, 16 and so on, so 11 falls into a gap and must not be found.
            entries.push_back({static_cast<uint16_t>(10 + 3 * k), noise(k % 7 + 1, static_cast<uint32_t>(k))});
        }
        PackStream* ps = openWith(packbuild::writeIdIndexed(entries));
        ASSERT_NE(ps, nullptr);
        content::PackIdIndex index;
        ASSERT_EQ(content::readPackIdIndex(index, ps), 0);
        ASSERT_EQ(index.count, entryCount);  // N - 1: 0 for N = 1, 1023 for N = 1024
        EXPECT_EQ(content::findPackId(index, 11), -1);
        // With no entries, entryCount - 1 wraps round to the largest size_t; the check below skips
        // it, along with the two zeros, before entries is indexed.
        for (const size_t k : {size_t{0}, entryCount / 2, entryCount - 1}) {
            if (k >= entryCount) {
                continue;
            }
            const int32_t entry = content::findPackId(index, entries[k].id);
            ASSERT_EQ(entry, static_cast<int32_t>(k));
            ASSERT_EQ(content::packIdEntrySize(index, static_cast<uint32_t>(entry)), entries[k].data.size());
            ASSERT_EQ(content::seekPack(*ps, index.offsets[k]), 0);
            Bytes got(entries[k].data.size());
            ASSERT_EQ(content::readPack(*ps, got.data(), static_cast<int32_t>(got.size())), 0);
            EXPECT_EQ(got, entries[k].data);
        }
        content::closePack(ps);
    }
    // Offsets that go back give no index.
    Bytes back;
    // After N = 2 come the offset 8 with the id 1, then the offset 4 with the id 2.
    packbuild::putU16(back, 2);
    packbuild::putU32(back, 8);
    packbuild::putU16(back, 1);
    packbuild::putU32(back, 4);
    packbuild::putU16(back, 2);
    PackStream* ps = openWith(back);
    content::PackIdIndex index;
    EXPECT_EQ(content::readPackIdIndex(index, ps), -3);
    EXPECT_EQ(index.count, 0u);
    content::closePack(ps);
}

// A hand-made archive: header words 17 and 0, then a zlib stream with one
// stored block of index form A over the entries "AB" and "C".
const Bytes kTinyArchive = {
    0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // header words
    0x78, 0x01,                                      // zlib header
    0x01, 0x11, 0x00, 0xEE, 0xFF,                    // last block, stored, 17 bytes
    0x03, 0x00,                                      // N = 3
    0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x41, 0x42, 0x43,  // "AB", "C"
    0x01, 0xF9, 0x00, 0xCF,  // Adler-32, most significant byte first
};

TEST_F(PackStreamTest, TheHandMadeArchivePinsTheLayout) {
    // The stored block gives its length as 0x0011 and again as the complement 0xFFEE. The low half
    // of the checksum, 0xCF = 207, is 1 plus the sum 206 of the 17 bytes, so a change to the
    // payload needs a new checksum too.
    writeBytes(folder.file("tiny.bar"), kTinyArchive);
    PackStream* ps = content::openPack("tiny.bar");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->headerWords[0], 17u);
    content::PackOffsetTable table;
    ASSERT_EQ(content::readPackIndex(table, ps), 0);
    ASSERT_EQ(table.count, 2u);
    // The table holds positions in the decompressed data. The index takes 2 + 3 x 4 = 14 bytes, so
    // the stored 0, 2 and 3 become 14, 16 and 17, and neighbouring values give the sizes 2 and 1.
    EXPECT_EQ(table.offset[0], 14u);
    EXPECT_EQ(table.offset[1], 16u);
    EXPECT_EQ(content::packEntrySize(table, 0), 2u);
    EXPECT_EQ(content::packEntrySize(table, 1), 1u);
    // Reading the index left the stream at offset 14, the first entry, so no seek is needed; A is
    // 0x41 and comes first, which makes it the low byte.
    EXPECT_EQ(content::readPackU16(*ps), 0x4241u);
    EXPECT_EQ(content::readPackU8(*ps), 0x43u);
    content::closePack(ps);

    // The writer lays out the same decompressed bytes.
    const Bytes payload(kTinyArchive.begin() + 15, kTinyArchive.end() - 4);
    EXPECT_EQ(packbuild::writeOffsetIndexed({{0x41, 0x42}, {0x43}}), payload);
    // And its container starts with the header words and a zlib stream.
    const Bytes written = packbuild::writePackContainer(payload, {17, 0});
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 8), Bytes(kTinyArchive.begin(), kTinyArchive.begin() + 8));
    EXPECT_EQ(written[8], 0x78);
}

}  // namespace
