/*
 * Turns the bytes of a "be" block into linked records that share one buffer. The header's counts
 * are read and checked first, then they size a single allocation in which each array gets its
 * place. Four section parsers follow in file order, sharing one reader, and hand out slices of the
 * pools to the records as they meet them. The loaders at the end fetch the bytes from a pack entry
 * and pass them to the same parser. Errors travel up as result codes, and the first one stops the
 * parse.
 */
#include "sim/script_block.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "base/alloc_hooks.h"
#include "content/pack_stream.h"

namespace sim {
namespace {

// The header's counts, in file order.
enum Count : size_t {
    // The header words are read straight into an array by these indices, so the order is the file
    // format. kCountWords stays last, as it gives the number of words to read, 14.
    kWp,
    kListA,
    kListB,
    kPoints,
    kCa,
    kCaPerRecord,
    kCaValues,
    kSc,
    kCommands,
    kArgs,
    kCs,
    kEntries,
    kRules,
    kRuleValues,
    kCountWords,
};
using Counts = std::array<int32_t, kCountWords>;

constexpr size_t kUnreadHeaderBytes = 20;  // five words between the buffer size and the counts
// bounded: no block of sixteen-bit counts needs more; the bytes of a longer
// entry beyond it are never read.
constexpr size_t kMaxBlockBytes = size_t{4} << 20;

// Little-endian values from a span. A read past the end delivers zeros and
// marks the reader, which the parser checks after every record.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data(data), size(size) {}

    bool failed() const { return shortRead; }

    // The position never passes the size, so the subtraction in the check cannot wrap. A short
    // read jumps to the end, which makes later reads fail too. The bytes 34 12 (hex) give 0x1234.
    uint32_t bytes(size_t n) {
        if (n > size - pos) {
            pos = size;
            shortRead = true;
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = n; i-- > 0;) {
            value = (value << 8) | data[pos + i];
        }
        pos += n;
        return value;
    }
    // The cast restores the sign: a stored FFFF becomes -1, which is how a negative count reaches
    // the checks.
    int16_t i16() { return static_cast<int16_t>(bytes(2)); }
    uint32_t u32() { return bytes(4); }
    float f32() { return std::bit_cast<float>(u32()); }
    // Goes through bytes(), so skipping past the end marks the reader as failed like any other
    // read.
    void skip(size_t n) {
        for (size_t i = 0; i < n; ++i) {
            bytes(1);
        }
    }
    // Both bytes are consumed before the comparison. Data that ends here delivers zeros, which
    // match no tag letter, so a missing section is reported as a bad tag rather than as truncated.
    bool tag(char a, char b) {
        const uint32_t first = bytes(1);
        const uint32_t second = bytes(1);
        return first == static_cast<uint8_t>(a) && second == static_cast<uint8_t>(b);
    }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool shortRead = false;
};

// A pool that records take their lists from, in reading order.
template <typename T>
struct Pool {
    T* base = nullptr;
    int32_t total = 0;
    // Entries already handed out, from 0 to total; the next list starts here.
    int32_t used = 0;

    // bounded: a list that is negative or runs past the pool's total is
    // refused, so no record writes beyond its pool.
    bool take(int32_t count, T*& out) {
        // Comparing with what is left avoids a sum that could overflow. With a total of 10 and 8
        // used, a list of 2 fits and a list of 3 is refused.
        if (count < 0 || count > total - used) {
            return false;
        }
        // An empty list succeeds with a null pointer, so readers must go by the count.
        out = count > 0 ? base + used : nullptr;
        used += count;
        return true;
    }
};

// Rounds up to even: 3 becomes 4, and 4 stays 4.
int64_t evenCount(int32_t n) {
    return n + (n & 1);
}

// The record buffer as the block's 32-bit layout has it, which the file's
// buffer size describes: sixteen-bit pools and the point pool take one slot
// more for an odd count.
int64_t fileBufferSize(const Counts& c) {
    // The factors are the record sizes of the file's layout, where pointers take four bytes, so
    // they must not be replaced by sizeof of the structs used here. One wp record and three listA
    // values need 56 + 2 * 4 = 64 bytes. The rule values come last and are not rounded.
    return 56 * int64_t{c[kWp]} + 2 * evenCount(c[kListA]) + 2 * evenCount(c[kListB]) + 20 * evenCount(c[kPoints]) +
           8 * int64_t{c[kCa]} + 2 * evenCount(c[kCaValues]) + 16 * int64_t{c[kSc]} + 8 * int64_t{c[kCommands]} +
           2 * evenCount(c[kArgs]) + 24 * int64_t{c[kCs]} + 8 * int64_t{c[kEntries]} + 20 * int64_t{c[kRules]} +
           2 * int64_t{c[kRuleValues]};
}

bool countsHold(const Counts& c, uint32_t bufferSize) {
    for (const int32_t n : c) {
        if (n < 0) {
            return false;
        }
    }
    // Every ca record takes the same number of values from one pool.
    return int64_t{c[kCa]} * c[kCaPerRecord] <= c[kCaValues] && fileBufferSize(c) <= int64_t{bufferSize};
}

// Our own layout of the arrays in one buffer, each aligned for its type.
class Layout {
public:
    // Offset 0 is a real place, the first array's, so an absent array needs a value of its own.
    static constexpr size_t kNone = SIZE_MAX;

    template <typename T>
    size_t place(int32_t count) {
        if (count <= 0) {
            return kNone;
        }
        // Rounds up to the type's alignment: at size 6 with alignment 4, (6 + 3) / 4 * 4 gives 8.
        // The result is relative to the buffer's start, so the buffer itself must be aligned for
        // the strictest type.
        size = (size + alignof(T) - 1) / alignof(T) * alignof(T);
        const size_t offset = size;
        size += static_cast<size_t>(count) * sizeof(T);
        return offset;
    }

    // Once every array is placed, this is the number of bytes to allocate.
    size_t size = 0;
};

template <typename T>
T* arrayAt(void* buffer, size_t offset, int32_t count) {
    if (offset == Layout::kNone) {
        return nullptr;
    }
    T* first = reinterpret_cast<T*>(static_cast<uint8_t*>(buffer) + offset);
    // Starts the elements' lifetimes with their member defaults, so counts are 0 and list pointers
    // null until a parser fills them.
    std::uninitialized_value_construct_n(first, count);
    return first;
}

struct Offsets {
    size_t wpRecords, listA, listB, points, caRecords, caValues, scRecords, commands, args, csRecords, entries, rules,
        ruleValues;
};

// Type and count of each array must match the call in placeArrays, or the arrays would overlap or
// run past the buffer.
Offsets layOut(const Counts& c, Layout& layout) {
    Offsets o{};
    o.wpRecords = layout.place<WpRecord>(c[kWp]);
    o.listA = layout.place<int16_t>(c[kListA]);
    o.listB = layout.place<int16_t>(c[kListB]);
    o.points = layout.place<WpPoint>(c[kPoints]);
    o.caRecords = layout.place<CaRecord>(c[kCa]);
    o.caValues = layout.place<int16_t>(c[kCaValues]);
    o.scRecords = layout.place<ScRecord>(c[kSc]);
    o.commands = layout.place<ScCommand>(c[kCommands]);
    o.args = layout.place<int16_t>(c[kArgs]);
    o.csRecords = layout.place<CsRecord>(c[kCs]);
    o.entries = layout.place<CsEntry>(c[kEntries]);
    o.rules = layout.place<CsRule>(c[kRules]);
    o.ruleValues = layout.place<int16_t>(c[kRuleValues]);
    return o;
}

void placeArrays(ScriptBlock& b, const Counts& c, const Offsets& o) {
    // May be null when all the counts are zero; every offset is then kNone and no address is
    // formed from it.
    void* m = b.buffer;
    b.wpRecords = arrayAt<WpRecord>(m, o.wpRecords, c[kWp]);
    b.wpListAPool = arrayAt<int16_t>(m, o.listA, c[kListA]);
    b.wpListBPool = arrayAt<int16_t>(m, o.listB, c[kListB]);
    b.wpPointPool = arrayAt<WpPoint>(m, o.points, c[kPoints]);
    b.caRecords = arrayAt<CaRecord>(m, o.caRecords, c[kCa]);
    b.caValuePool = arrayAt<int16_t>(m, o.caValues, c[kCaValues]);
    b.scRecords = arrayAt<ScRecord>(m, o.scRecords, c[kSc]);
    b.scCommandPool = arrayAt<ScCommand>(m, o.commands, c[kCommands]);
    b.scArgPool = arrayAt<int16_t>(m, o.args, c[kArgs]);
    b.csRecords = arrayAt<CsRecord>(m, o.csRecords, c[kCs]);
    b.csEntryPool = arrayAt<CsEntry>(m, o.entries, c[kEntries]);
    b.csRulePool = arrayAt<CsRule>(m, o.rules, c[kRules]);
    b.csValuePool = arrayAt<int16_t>(m, o.ruleValues, c[kRuleValues]);
}

// A count and its list of sixteen-bit values.
bool readList(Reader& in, Pool<int16_t>& pool, int16_t& count, int16_t*& list) {
    const int16_t n = in.i16();
    // Refuses negative counts as well. The count is stored only after the pool has accepted it, so
    // a refused list keeps its defaults.
    if (!pool.take(n, list)) {
        return false;
    }
    count = n;
    for (int32_t i = 0; i < n; ++i) {
        list[i] = in.i16();
    }
    return true;
}

// Three floats as Q15. bounded: a value that is not a number has no place
// in the scene, so the block is refused.
bool readPosition(Reader& in, math::Vec3Q15& out) {
    for (math::Q15& v : out) {
        // A short read yields 0.0 and passes here; the caller's check at the end of the record
        // catches it.
        const float f = in.f32();
        if (std::isnan(f)) {
            return false;
        }
        v = math::floatToQ15(f);
    }
    return true;
}

int32_t parseWp(Reader& in, ScriptBlock& b, const Counts& c) {
    if (!in.tag('w', 'p')) {
        return kScriptBadWpTag;
    }
    Pool<int16_t> listA{b.wpListAPool, c[kListA]};
    Pool<int16_t> listB{b.wpListBPool, c[kListB]};
    Pool<WpPoint> points{b.wpPointPool, c[kPoints]};
    for (int32_t i = 0; i < b.wpCount; ++i) {
        WpRecord& r = b.wpRecords[i];
        // The file's field order differs from the struct's, so these reads must not be rearranged
        // to match the declaration.
        r.id = in.i16();
        r.scriptIndex = in.i16();
        r.kind = in.i16();
        if (!readPosition(in, r.position)) {
            return kScriptBadPosition;
        }
        r.flags = in.i16();
        r.shape = in.i16();
        // The extents stay raw bits: unlike the position, they are neither converted nor checked
        // for being a number.
        r.extentX = in.u32();
        r.extentZ = in.u32();
        if (!readList(in, listA, r.listACount, r.listA) || !readList(in, listB, r.listBCount, r.listB)) {
            return kScriptBadCounts;
        }
        const int16_t pointCount = in.i16();
        if (!points.take(pointCount, r.points)) {
            return kScriptBadCounts;
        }
        r.pointCount = pointCount;
        for (int32_t p = 0; p < pointCount; ++p) {
            WpPoint& point = r.points[p];
            point.value = in.i16();
            math::Vec3Q15 offset{};
            if (!readPosition(in, offset)) {
                return kScriptBadPosition;
            }
            // The file stores points relative to their record. An offset of -200 on an axis where
            // the record lies at 1000 becomes 800, in Q15 units.
            for (size_t k = 0; k < offset.size(); ++k) {
                point.position[k] = math::wrapAdd(offset[k], r.position[k]);
            }
        }
        // One check per record is enough: reads past the end give zeros, a zero count takes
        // nothing, and the pools bound every loop.
        if (in.failed()) {
            return kScriptTruncated;
        }
    }
    return kScriptOk;
}

int32_t parseCa(Reader& in, ScriptBlock& b, const Counts& c) {
    if (!in.tag('c', 'a')) {
        return kScriptBadCaTag;
    }
    Pool<int16_t> values{b.caValuePool, c[kCaValues]};
    for (int32_t i = 0; i < b.caCount; ++i) {
        CaRecord& r = b.caRecords[i];
        r.value = in.i16();
        in.i16();  // the record's own count: the header's decides
        // countsHold has already compared the product of both counts with the pool, so this fits.
        // Records follow at a fixed stride: with five values each, record 2 starts at pool index
        // 10.
        if (!values.take(b.caValueCount, r.values)) {
            return kScriptBadCounts;
        }
        for (int32_t v = 0; v < b.caValueCount; ++v) {
            r.values[v] = in.i16();
        }
        if (in.failed()) {
            return kScriptTruncated;
        }
    }
    return kScriptOk;
}

int32_t parseSc(Reader& in, ScriptBlock& b, const Counts& c) {
    if (!in.tag('s', 'c')) {
        return kScriptBadScTag;
    }
    Pool<ScCommand> commands{b.scCommandPool, c[kCommands]};
    Pool<int16_t> args{b.scArgPool, c[kArgs]};
    for (int32_t i = 0; i < b.scCount; ++i) {
        ScRecord& r = b.scRecords[i];
        r.type = in.i16();
        // param3 comes before param1 and param2 in the file.
        r.param3 = in.i16();
        r.param1 = in.i16();
        r.param2 = in.i16();
        const int16_t commandCount = in.i16();
        // The commands are reserved as one run before their arguments are read. Arguments come
        // from a pool shared by the whole section, so two commands with 1 and 3 arguments use up
        // four adjacent values.
        if (!commands.take(commandCount, r.commands)) {
            return kScriptBadCounts;
        }
        r.commandCount = commandCount;
        for (int32_t k = 0; k < commandCount; ++k) {
            ScCommand& command = r.commands[k];
            command.opcode = in.i16();
            if (!readList(in, args, command.argCount, command.args)) {
                return kScriptBadCounts;
            }
        }
        if (in.failed()) {
            return kScriptTruncated;
        }
    }
    return kScriptOk;
}

bool readRules(Reader& in, CsRule* rules, int32_t count, Pool<int16_t>& values) {
    for (int32_t k = 0; k < count; ++k) {
        CsRule& rule = rules[k];
        rule.value1 = in.i16();
        // Takes two bytes from the file and keeps the low one: 0x0141 becomes 0x41.
        rule.code = static_cast<uint8_t>(in.i16());
        rule.value2 = in.i16();
        rule.value3 = in.i16();
        rule.value4 = in.i16();
        // False means a refused list only; truncated data is left for parseCs to notice.
        if (!readList(in, values, rule.valueCount, rule.values)) {
            return false;
        }
    }
    return true;
}

int32_t parseCs(Reader& in, ScriptBlock& b, const Counts& c) {
    if (!in.tag('c', 's')) {
        return kScriptBadCsTag;
    }
    Pool<CsEntry> entries{b.csEntryPool, c[kEntries]};
    Pool<CsRule> rules{b.csRulePool, c[kRules]};
    Pool<int16_t> values{b.csValuePool, c[kRuleValues]};
    for (int32_t i = 0; i < b.csCount; ++i) {
        CsRecord& r = b.csRecords[i];
        r.param1 = in.i16();
        r.param2 = in.i16();
        const int16_t entryCount = in.i16();
        const int16_t ruleCountA = in.i16();
        const int16_t ruleCountB = in.i16();
        // Both rule lists are reserved before any rule is read, which keeps rulesB right behind
        // rulesA. With 2 and 3 rules in the first record, A gets pool entries 0 to 1 and B 2 to 4.
        if (!entries.take(entryCount, r.entries) || !rules.take(ruleCountA, r.rulesA) ||
            !rules.take(ruleCountB, r.rulesB)) {
            return kScriptBadCounts;
        }
        r.entryCount = entryCount;
        r.ruleCountA = ruleCountA;
        r.ruleCountB = ruleCountB;
        for (int32_t e = 0; e < entryCount; ++e) {
            for (int16_t& v : r.entries[e].values) {
                v = in.i16();
            }
        }
        // Both lists draw on the same value pool and the same reader, so A must be read before B.
        if (!readRules(in, r.rulesA, ruleCountA, values) || !readRules(in, r.rulesB, ruleCountB, values)) {
            return kScriptBadCounts;
        }
        if (in.failed()) {
            return kScriptTruncated;
        }
    }
    return kScriptOk;
}

int32_t loadEntry(ScriptBlock& block, const char* packName, int32_t k) {
    content::PackStream* pack = content::openPack(packName);
    if (pack == nullptr) {
        return kScriptFailed;
    }
    // Stands when the index cannot be read, k is outside it or the seek fails. In these cases, as
    // when the read below fails, the parser is not called and the block keeps what it held.
    int32_t result = kScriptNoEntry;
    content::PackIdIndex index;
    // bounded: entry k must be one the index names
    if (content::readPackIdIndex(index, pack) == content::kPackOk && k >= 0 && static_cast<uint32_t>(k) < index.count &&
        content::seekPack(*pack, index.offsets[k]) == content::kPackOk) {
        // An entry cut at the limit is parsed as far as it goes, and comes out as truncated if the
        // block needs more.
        const size_t size = std::min<size_t>(content::packIdEntrySize(index, static_cast<uint32_t>(k)), kMaxBlockBytes);
        // Only needed during the parse: the records hold converted copies in the block's own
        // buffer, not pointers into these bytes.
        std::vector<uint8_t> bytes(size);
        result = content::readPack(*pack, bytes.data(), static_cast<int32_t>(size)) == content::kPackOk
                     ? parseScriptBlock(block, bytes.data(), bytes.size())
                     : kScriptTruncated;
    }
    content::closePack(pack);
    return result;
}

}  // namespace

void ScriptBlock::destroy() {
    base::hookFree(buffer);
    // Assigns the base part alone, as the block itself cannot be copied. It also clears the buffer
    // pointer, so a later destroy does not free the same memory again.
    static_cast<ScriptRecords&>(*this) = ScriptRecords{};
}

int32_t parseScriptBlock(ScriptBlock& block, const uint8_t* data, size_t size) {
    // Comes before any check, so even data without the "be" tag leaves the block empty.
    block.destroy();
    Reader in(data, size);
    if (!in.tag('b', 'e')) {
        return kScriptFailed;
    }
    const uint32_t bufferSize = in.u32();
    in.skip(kUnreadHeaderBytes);
    Counts counts{};
    // With the tag, the size word and the skipped words, the 14 counts bring the header to 2 + 4 +
    // 20 + 28 = 54 bytes; the first section starts there.
    for (int32_t& n : counts) {
        n = in.i16();
    }
    // Must precede the count check: the zeros of a short read would pass as the counts of an empty
    // block.
    if (in.failed()) {
        return kScriptTruncated;
    }
    // bounded: counts that are negative, or that need more than the stated
    // buffer, are refused before anything is laid out.
    if (!countsHold(counts, bufferSize)) {
        return kScriptBadCounts;
    }
    Layout layout;
    const Offsets offsets = layOut(counts, layout);
    // A block whose counts are all zero gets no buffer, yet its four section tags must still be
    // present.
    if (layout.size > 0) {
        block.buffer = base::allocZeroed(layout.size);
        if (block.buffer == nullptr) {
            return kScriptFailed;
        }
    }
    // The size of the layout made here, not the size the file states.
    block.bufferSize = static_cast<int32_t>(layout.size);
    // The section parsers loop over these counts and take their pools from the block, so the
    // counts and placeArrays must both come before the loop below.
    block.wpCount = counts[kWp];
    block.caCount = counts[kCa];
    block.caValueCount = counts[kCaPerRecord];
    block.scCount = counts[kSc];
    block.csCount = counts[kCs];
    placeArrays(block, counts, offsets);
    // The order is that of the file, since each parser goes on where the one before left the
    // reader. On a failure the buffer stays with the block until the next parse or destroy.
    for (const auto section : {parseWp, parseCa, parseSc, parseCs}) {
        const int32_t result = section(in, block, counts);
        if (result != kScriptOk) {
            return result;
        }
    }
    return kScriptOk;
}

int32_t loadScriptBlock(ScriptBlock& block, int32_t k) {
    return loadEntry(block, kScriptsFile, k);
}

// The library has the same block format as the race scripts, so both loaders share one path and
// its result codes.
int32_t loadMissionLibrary(ScriptBlock& block) {
    return loadEntry(block, kMissionLibraryFile, 0);
}

}  // namespace sim
