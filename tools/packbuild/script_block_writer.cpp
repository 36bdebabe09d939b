/*
 * Serialises a script block in two steps: totalsOf sums the nested lists over the whole block,
 * then writeScriptBlock writes those sums in the header and walks the same records section by
 * section. The sums come first because the header precedes the data. The buffer size in it
 * measures a record layout different from the file's, so it is computed from the totals and not
 * from the bytes written. writeScriptPack joins finished blocks into a compressed archive.
 */
#include "packbuild/script_block_writer.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

namespace packbuild {
namespace {

// Sums over the whole block, kept in 32 bits so that they can pass the 16-bit range here and be
// refused by put16 when the header is written.
struct Totals {
    uint32_t listA = 0, listB = 0, points = 0, caValues = 0, commands = 0, args = 0, entries = 0, rules = 0,
             ruleValues = 0;
};

Totals totalsOf(const ScriptBlockImage& b) {
    Totals t;
    for (const ScriptWp& w : b.wp) {
        t.listA += static_cast<uint32_t>(w.listA.size());
        t.listB += static_cast<uint32_t>(w.listB.size());
        t.points += static_cast<uint32_t>(w.points.size());
    }
    // Taken from the declared width and not from the records; writeScriptBlock aborts on a record
    // of another length, so a block it returns agrees with this product.
    t.caValues = static_cast<uint32_t>(b.ca.size()) * static_cast<uint32_t>(b.caValuesPerRecord);
    for (const ScriptSc& s : b.sc) {
        t.commands += static_cast<uint32_t>(s.commands.size());
        for (const ScriptCommand& c : s.commands) {
            t.args += static_cast<uint32_t>(c.args.size());
        }
    }
    for (const ScriptCs& s : b.cs) {
        t.entries += static_cast<uint32_t>(s.entries.size());
        t.rules += static_cast<uint32_t>(s.rulesA.size() + s.rulesB.size());
        for (const auto* rules : {&s.rulesA, &s.rulesB}) {
            for (const ScriptRule& r : *rules) {
                t.ruleValues += static_cast<uint32_t>(r.values.size());
            }
        }
    }
    return t;
}

// Rounds an odd count up, 3 to 4, and leaves an even one, so a pool of 16-bit values fills whole
// 32-bit words.
uint32_t even(uint32_t n) {
    return n + (n & 1);
}

// Takes 32 bits so that a list size arrives before narrowing. A size of 40000 aborts here, where a
// plain cast would turn it into a negative count.
void put16(Bytes& out, int32_t value) {
    if (value < INT16_MIN || value > INT16_MAX) {
        std::fprintf(stderr, "packbuild: %d does not fit a script block's 16-bit field\n", value);
        std::abort();
    }
    putU16(out, static_cast<uint16_t>(value));
}

void putF32(Bytes& out, float value) {
    putU32(out, std::bit_cast<uint32_t>(value));
}

// The count goes first, so an empty list still takes two bytes.
void putList(Bytes& out, const std::vector<int16_t>& values) {
    put16(out, static_cast<int32_t>(values.size()));
    for (const int16_t v : values) {
        put16(out, v);
    }
}

void putWp(Bytes& out, const ScriptWp& w) {
    put16(out, w.id);
    put16(out, w.scriptIndex);
    put16(out, w.kind);
    for (const float v : w.position) {
        putF32(out, v);
    }
    put16(out, w.flags);
    put16(out, w.shape);
    putF32(out, w.extentX);
    putF32(out, w.extentZ);
    putList(out, w.listA);
    putList(out, w.listB);
    put16(out, static_cast<int32_t>(w.points.size()));
    for (const ScriptPoint& p : w.points) {
        put16(out, p.value);
        for (const float v : p.offset) {
            putF32(out, v);
        }
    }
}

void putRule(Bytes& out, const ScriptRule& r) {
    put16(out, r.value1);
    put16(out, r.codeWord);
    put16(out, r.value2);
    put16(out, r.value3);
    put16(out, r.value4);
    putList(out, r.values);
}

}  // namespace

uint32_t scriptBufferSize(const ScriptBlockImage& b) {
    const Totals t = totalsOf(b);
    // One wp record with three values in listA and nothing else needs 56 + 2 * 4 = 64 bytes here,
    // though it takes 36 + 6 = 42 in the file. Rule values are the pool left unrounded: a cs
    // record with one rule of three values needs 24 + 20 + 6 = 50. A new list must be added both
    // here and in totalsOf.
    return 56 * static_cast<uint32_t>(b.wp.size()) + 2 * even(t.listA) + 2 * even(t.listB) + 20 * even(t.points) +
           8 * static_cast<uint32_t>(b.ca.size()) + 2 * even(t.caValues) + 16 * static_cast<uint32_t>(b.sc.size()) +
           8 * t.commands + 2 * even(t.args) + 24 * static_cast<uint32_t>(b.cs.size()) + 8 * t.entries + 20 * t.rules +
           2 * t.ruleValues;
}

Bytes writeScriptBlock(const ScriptBlockImage& b) {
    const Totals t = totalsOf(b);
    Bytes out = {'b', 'e'};
    putU32(out, scriptBufferSize(b));
    // Five zero words keep the place between the size and the counts; with the two tag bytes and
    // fourteen counts the header comes to 2 + 4 + 20 + 28 = 54 bytes.
    for (int i = 0; i < 5; ++i) {
        putU32(out, 0);
    }
    // The order is part of the format. Each total must itself fit 16 bits signed, so many short
    // lists can abort here although none is too long alone.
    for (const uint32_t count :
         {static_cast<uint32_t>(b.wp.size()), t.listA, t.listB, t.points, static_cast<uint32_t>(b.ca.size()),
          static_cast<uint32_t>(b.caValuesPerRecord), t.caValues, static_cast<uint32_t>(b.sc.size()), t.commands,
          t.args, static_cast<uint32_t>(b.cs.size()), t.entries, t.rules, t.ruleValues}) {
        put16(out, static_cast<int32_t>(count));
    }
    out.insert(out.end(), {'w', 'p'});
    for (const ScriptWp& w : b.wp) {
        putWp(out, w);
    }
    out.insert(out.end(), {'c', 'a'});
    for (const ScriptCa& c : b.ca) {
        // The header states one width for the whole section, so a record of another length would
        // contradict it and the total.
        if (c.values.size() != static_cast<size_t>(b.caValuesPerRecord)) {
            std::fprintf(stderr, "packbuild: every ca record holds %d values\n", b.caValuesPerRecord);
            std::abort();
        }
        put16(out, c.value);
        // Any negative count word selects the real size, so an override can only be zero or
        // positive.
        put16(out, c.countWord < 0 ? static_cast<int32_t>(c.values.size()) : c.countWord);
        for (const int16_t v : c.values) {
            put16(out, v);
        }
    }
    out.insert(out.end(), {'s', 'c'});
    for (const ScriptSc& s : b.sc) {
        put16(out, s.type);
        // The third parameter goes ahead of the first two in the file, unlike the order of the
        // struct.
        put16(out, s.param3);
        put16(out, s.param1);
        put16(out, s.param2);
        put16(out, static_cast<int32_t>(s.commands.size()));
        for (const ScriptCommand& c : s.commands) {
            put16(out, c.opcode);
            putList(out, c.args);
        }
    }
    out.insert(out.end(), {'c', 's'});
    for (const ScriptCs& s : b.cs) {
        put16(out, s.param1);
        put16(out, s.param2);
        put16(out, static_cast<int32_t>(s.entries.size()));
        // Both rule counts stand before the entries, and the rules follow them, list A complete
        // before list B; without the split in these counts the two lists could not be told apart.
        put16(out, static_cast<int32_t>(s.rulesA.size()));
        put16(out, static_cast<int32_t>(s.rulesB.size()));
        for (const auto& entry : s.entries) {
            for (const int16_t v : entry) {
                put16(out, v);
            }
        }
        for (const auto* rules : {&s.rulesA, &s.rulesB}) {
            for (const ScriptRule& r : *rules) {
                putRule(out, r);
            }
        }
    }
    return out;
}

Bytes writeScriptPack(const std::vector<Bytes>& blocks) {
    std::vector<IdEntry> entries;
    for (size_t k = 0; k < blocks.size(); ++k) {
        // The id repeats the position, so blocks must be passed in the order in which they are to
        // be numbered.
        entries.push_back({static_cast<uint16_t>(k), blocks[k]});
    }
    return writePackContainer(writeIdIndexed(entries));
}

}  // namespace packbuild
