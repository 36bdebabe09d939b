/*
 * Checks how a script block is parsed from bytes into records whose lists point into shared pools,
 * and how blocks are found in pack files. A block typed out by hand is first matched with the
 * writer's output, after which tests may build their input either way. The damage tests patch the
 * hand-made bytes at fixed offsets, so a change to that layout means changing those offsets too.
 * The last tests swap the allocation hooks to observe frees and failed allocations, then write
 * packs to a temporary folder and load them by position.
 */
#include "sim/script_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/alloc_hooks.h"
#include "packbuild/script_block_writer.h"
#include "support/app_fixture.h"
#include "support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One record of each kind, written out by hand field by field.
Bytes handBlock() {
    // Values are little-endian. The header is 54 bytes long, then the tags stand at 54 (wp), 108
    // (ca), 116 (sc) and 136 (cs), and the block ends at 170. The offsets in kHeaderCounts and in
    // the damage test count from this layout.
    return {
        'b', 'e', 0xC2, 0x00, 0x00, 0x00,                            // buffer size 194
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // five unread words
        1, 0, 1, 0, 0, 0, 1, 0,                                      // wp records, listA, listB, points
        1, 0, 1, 0, 1, 0,                                            // ca records, values per record, ca values
        1, 0, 1, 0, 2, 0,                                            // sc records, commands, arguments
        1, 0, 1, 0, 1, 0, 1, 0,                                      // cs records, entries, rules, rule values
        'w', 'p', 7, 0, 2, 0, 4, 0,                                  // id 7, script index 2, kind 4
        0x00, 0x00, 0x00, 0x40,                                      // x 2.0
        0x00, 0x00, 0x80, 0xBF,                                      // y -1.0
        0x00, 0x00, 0x00, 0x3F,                                      // z 0.5
        0xFF, 0xFF, 1, 0,                                            // flags -1, shape 1
        0x00, 0x00, 0x40, 0x40,                                      // extent x 3.0
        0x00, 0x00, 0x00, 0x00,                                      // extent z 0
        1, 0, 3, 0,                                                  // listA {3}
        0, 0,                                                        // listB {}
        1, 0, 9, 0,                                                  // one point, value 9
        0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0,              // at (1.0, 0, 0) from the record
        'c', 'a', 0xFE, 0xFF, 5, 0, 11, 0,                           // value -2, own count 5 (not read), {11}
        's', 'c', 'P', 0, 3, 0, 1, 0, 2, 0,                          // type 'P', param3 3, param1 1, param2 2
        1, 0, 0x92, 0x01, 2, 0, 0xFE, 0x00, 0xFF, 0xFF,              // opcode 402 {254, -1}
        'c', 's', 5, 0, 6, 0, 1, 0, 1, 0, 0, 0,                      // params 5, 6; one entry, one rule A, no
                                                                     // rule B
        1, 0, 2, 0, 3, 0, 4, 0,                                      // entry
        8, 0, 0x34, 0x12, 9, 0, 10, 0, 11, 0, 1, 0, 12, 0,           // rule: code word 0x1234
    };
}

// The same block as handBlock, described by its fields. The values mostly differ from one another
// so that two swapped fields show up in the comparison.
packbuild::ScriptBlockImage handImage() {
    packbuild::ScriptBlockImage b;
    packbuild::ScriptWp wp;
    wp.id = 7;
    wp.scriptIndex = 2;
    wp.kind = 4;
    wp.position = {2.0f, -1.0f, 0.5f};
    wp.flags = -1;
    wp.shape = 1;
    wp.extentX = 3.0f;
    wp.listA = {3};
    wp.points = {{9, {1.0f, 0.0f, 0.0f}}};
    b.wp = {wp};
    b.caValuesPerRecord = 1;
    // The record claims five values but holds one; the section's values-per-record count is what
    // the parser goes by.
    b.ca = {{-2, 5, {11}}};
    // The parameters are listed here as 1, 2, 3, but the bytes hold param3 first, then param1 and
    // param2.
    b.sc = {{'P', 1, 2, 3, {{402, {254, -1}}}}};
    packbuild::ScriptCs cs;
    cs.param1 = 5;
    cs.param2 = 6;
    cs.entries = {{1, 2, 3, 4}};
    cs.rulesA = {{8, 0x1234, 9, 10, 11, {12}}};
    b.cs = {cs};
    return b;
}

int32_t parse(sim::ScriptBlock& block, const Bytes& bytes) {
    return sim::parseScriptBlock(block, bytes.data(), bytes.size());
}

TEST(ScriptBlockTest, TheHandBlockParsesEveryField) {
    // Ties the writer to the hand-made bytes before anything is parsed, since later tests take
    // their input from the writer.
    EXPECT_EQ(packbuild::writeScriptBlock(handImage()), handBlock());
    sim::ScriptBlock b;
    ASSERT_EQ(parse(b, handBlock()), sim::kScriptOk);
    ASSERT_EQ(b.wpCount, 1);
    const sim::WpRecord& wp = b.wpRecords[0];
    EXPECT_EQ(wp.id, 7);
    EXPECT_EQ(wp.scriptIndex, 2);
    EXPECT_EQ(wp.kind, sim::kWpStart);
    // Positions become fixed point with 32768 to the unit: 2.0 gives 65536, -1.0 gives -32768 and
    // 0.5 gives 16384.
    EXPECT_EQ(wp.position, (math::Vec3Q15{65536, -32768, 16384}));
    EXPECT_EQ(wp.flags, -1);
    EXPECT_EQ(wp.shape, sim::kWpCircle);
    EXPECT_EQ(wp.extentX, 0x40400000u);  // float bits as stored
    EXPECT_EQ(wp.extentZ, 0u);
    ASSERT_EQ(wp.listACount, 1);
    // A record does not own its lists: the pointer leads into the pool that all records of the
    // block share.
    EXPECT_EQ(wp.listA, b.wpListAPool);
    EXPECT_EQ(wp.listA[0], 3);
    EXPECT_EQ(wp.listBCount, 0);
    ASSERT_EQ(wp.pointCount, 1);
    EXPECT_EQ(wp.points[0].value, 9);
    // (1.0, 0, 0) from a record at (2.0, -1.0, 0.5): 3.0 x 32768.
    EXPECT_EQ(wp.points[0].position, (math::Vec3Q15{98304, -32768, 16384}));

    ASSERT_EQ(b.caCount, 1);
    EXPECT_EQ(b.caValueCount, 1);
    EXPECT_EQ(b.caRecords[0].value, -2);
    EXPECT_EQ(b.caRecords[0].values[0], 11);

    ASSERT_EQ(b.scCount, 1);
    const sim::ScRecord& sc = b.scRecords[0];
    EXPECT_EQ(sc.type & 0xFF, 'P');
    EXPECT_EQ(sc.param1, 1);
    EXPECT_EQ(sc.param2, 2);
    EXPECT_EQ(sc.param3, 3);
    ASSERT_EQ(sc.commandCount, 1);
    EXPECT_EQ(sc.commands[0].opcode, 402);
    ASSERT_EQ(sc.commands[0].argCount, 2);
    // The bytes FE 00 must give 254 and FF FF must give -1, so arguments are read as signed 16-bit
    // values and not as single bytes.
    EXPECT_EQ(sc.commands[0].args[0], 254);
    EXPECT_EQ(sc.commands[0].args[1], -1);

    ASSERT_EQ(b.csCount, 1);
    const sim::CsRecord& cs = b.csRecords[0];
    EXPECT_EQ(cs.param1, 5);
    EXPECT_EQ(cs.param2, 6);
    ASSERT_EQ(cs.entryCount, 1);
    EXPECT_EQ(cs.entries[0].values[3], 4);
    ASSERT_EQ(cs.ruleCountA, 1);
    EXPECT_EQ(cs.ruleCountB, 0);
    EXPECT_EQ(cs.rulesA[0].code, 0x34);  // the low byte only
    EXPECT_EQ(cs.rulesA[0].value1, 8);
    EXPECT_EQ(cs.rulesA[0].value4, 11);
    ASSERT_EQ(cs.rulesA[0].valueCount, 1);
    EXPECT_EQ(cs.rulesA[0].values[0], 12);
    EXPECT_GT(b.bufferSize, 0);
    EXPECT_NE(b.buffer, nullptr);
}

// Each record's list has to start where the previous record's list ended. The lists differ in
// length from record to record, so an offset computed from the record index alone would miss.
TEST(ScriptBlockTest, ListsFollowOneAnotherThroughTheirPools) {
    packbuild::ScriptBlockImage image;
    for (int16_t i = 0; i < 3; ++i) {
        packbuild::ScriptWp wp;
        wp.id = i;
        // Round brackets pick the count-and-value constructor. Record i gets i + 1 values in
        // listA, 2 - i in listB and i points, so the listA starts are 0, 1 and 3.
        wp.listA = std::vector<int16_t>(static_cast<size_t>(i + 1), i);
        wp.listB = std::vector<int16_t>(static_cast<size_t>(2 - i), static_cast<int16_t>(10 + i));
        wp.points = std::vector<packbuild::ScriptPoint>(static_cast<size_t>(i), {i, {0.25f, 0.5f, -0.75f}});
        wp.position = {100.0f * i, -3.0f, 70000.0f};
        image.wp.push_back(wp);
        // Each record has two commands, of which only the first has arguments. Record 2's commands
        // therefore start at 4, and record 1's arguments start at 2.
        image.sc.push_back({i, 0, 0, 0, {{400, {i, 1}}, {static_cast<int16_t>(401 + i), {}}}});
    }
    image.caValuesPerRecord = 2;
    // The record's own count is -1 here and must do no harm; two values per record put the second
    // list at pool index 2.
    image.ca = {{1, -1, {1, 2}}, {2, -1, {3, 4}}};
    packbuild::ScriptCs cs;
    // One rule in A and two in B make three rules per record, with values {5}, {6, 7} and none, so
    // three values per record as well.
    cs.rulesA = {{1, 2, 0, 0, 0, {5}}};
    cs.rulesB = {{3, 4, 0, 0, 0, {6, 7}}, {5, 0x1FF, 0, 0, 0, {}}};
    image.cs = {cs, cs};

    sim::ScriptBlock b;
    ASSERT_EQ(parse(b, packbuild::writeScriptBlock(image)), sim::kScriptOk);
    EXPECT_EQ(b.wpRecords[1].listA, b.wpListAPool + 1);
    EXPECT_EQ(b.wpRecords[2].listA, b.wpListAPool + 3);
    EXPECT_EQ(b.wpRecords[1].listB, b.wpListBPool + 2);
    EXPECT_EQ(b.wpRecords[2].listB, nullptr);  // an empty list has no place
    EXPECT_EQ(b.wpRecords[2].points, b.wpPointPool + 1);
    // 70000 x 32768 is 2293760000, above the 32-bit limit of 2147483647, so the result is held at
    // that limit instead of wrapping to a negative number.
    EXPECT_EQ(b.wpRecords[2].position[2], INT32_MAX);  // 70000.0 saturates
    // 200.0 from the record plus 0.25 from the point: 8192 is 0.25 x 32768.
    EXPECT_EQ(b.wpRecords[2].points[0].position[0], 200 * 32768 + 8192);
    // The point's -0.75, or -24576, is added to the record's position after that has been held at
    // the limit, not to the original 70000.0.
    EXPECT_EQ(b.wpRecords[2].points[0].position[2], INT32_MAX - 24576);
    EXPECT_EQ(b.caRecords[1].values, b.caValuePool + 2);
    EXPECT_EQ(b.scRecords[2].commands, b.scCommandPool + 4);
    EXPECT_EQ(b.scRecords[2].commands[1].opcode, 403);
    EXPECT_EQ(b.scRecords[2].commands[1].args, nullptr);
    EXPECT_EQ(b.scRecords[1].commands[0].args, b.scArgPool + 2);
    // rulesB right after rulesA, and the next record's rules after those.
    EXPECT_EQ(b.csRecords[0].rulesB, b.csRulePool + 1);
    EXPECT_EQ(b.csRecords[1].rulesA, b.csRulePool + 3);
    EXPECT_EQ(b.csRecords[0].rulesB[1].code, 0xFF);
    // Record 0 uses values 0 to 2 and the A rule of record 1 uses value 3, so this list starts at
    // 4.
    EXPECT_EQ(b.csRecords[1].rulesB[0].values, b.csValuePool + 4);
    EXPECT_EQ(b.csRecords[1].rulesB[0].values[1], 7);
}

TEST(ScriptBlockTest, EmptySectionsParseAndAMissingTagFailsAfterTheSectionsBeforeIt) {
    sim::ScriptBlock b;
    ASSERT_EQ(parse(b, packbuild::writeScriptBlock({})), sim::kScriptOk);
    // An empty block is a success without an allocation. Its size is 0, whereas a failed parse or
    // destroy leaves -1.
    EXPECT_EQ(b.buffer, nullptr);
    EXPECT_EQ(b.bufferSize, 0);
    EXPECT_EQ(b.wpCount + b.caCount + b.scCount + b.csCount, 0);

    struct Case {
        const char* tag;
        int32_t result;
        bool wpFilled, scFilled;
    };
    // Sections are read in the order wp, ca, sc, cs, and a bad tag stops the parse there. What was
    // read before it stays filled, so the wp records survive a bad ca tag and the sc records
    // survive a bad cs tag.
    const Case cases[] = {
        {"be", sim::kScriptFailed, false, false},  {"wp", sim::kScriptBadWpTag, false, false},
        {"ca", sim::kScriptBadCaTag, true, false}, {"sc", sim::kScriptBadScTag, true, false},
        {"cs", sim::kScriptBadCsTag, true, true},
    };
    const Bytes whole = handBlock();
    for (const Case& c : cases) {
        Bytes bytes = whole;
        size_t at = 0;
        // The search has no end check, so a tag added to the cases must occur in the hand block,
        // and its first occurrence must be the real tag.
        while (bytes[at] != static_cast<uint8_t>(c.tag[0]) || bytes[at + 1] != static_cast<uint8_t>(c.tag[1])) {
            ++at;
        }
        bytes[at + 1] = 'x';
        EXPECT_EQ(parse(b, bytes), c.result) << c.tag;
        // The count is tested first so that the record is read only if it exists. The point's x of
        // 98304 shows that its position was filled in, not just its count.
        EXPECT_EQ(b.wpCount == 1 && b.wpRecords[0].pointCount == 1 && b.wpRecords[0].points[0].position[0] == 98304,
                  c.wpFilled)
            << c.tag;
        EXPECT_EQ(b.scCount == 1 && b.scRecords[0].commands != nullptr, c.scFilled) << c.tag;
    }
}

TEST(ScriptBlockTest, OddCountsTakeAnExtraSlotInTheStatedBufferSize) {
    // One wp record with one point: the point pool takes two 20-byte slots.
    packbuild::ScriptBlockImage image;
    image.wp.resize(1);
    image.wp[0].points.resize(1);
    EXPECT_EQ(packbuild::scriptBufferSize(image), 56u + 40u);
    image.wp[0].listA = {1, 2, 3};  // three values take four slots
    image.sc = {{0, 0, 0, 0, {{400, {1}}}}};
    // One record of 56, four list slots of 2, two point slots of 20, an sc record of 16, a command
    // of 8, and a single argument rounded up to two slots of 2: 132 bytes.
    EXPECT_EQ(packbuild::scriptBufferSize(image), 56u + 8u + 40u + 16u + 8u + 4u);
    // A stated size below what the counts need is refused; more is accepted.
    for (const int32_t change : {-2, -1, 0, 1, 1000}) {
        Bytes bytes = packbuild::writeScriptBlock(image);
        // A negative change wraps as an unsigned number, and the addition wraps back, so -2 really
        // lowers the size by two. The loop below stores it in bytes 2 to 5, lowest first.
        const uint32_t size = packbuild::scriptBufferSize(image) + static_cast<uint32_t>(change);
        for (size_t i = 0; i < 4; ++i) {
            bytes[2 + i] = static_cast<uint8_t>(size >> (8 * i));
        }
        sim::ScriptBlock b;
        EXPECT_EQ(parse(b, bytes), change < 0 ? sim::kScriptBadCounts : sim::kScriptOk) << change;
    }
}

// Counts in the header that a damaged block may get wrong, by their offset.
struct HeaderCount {
    const char* name;
    size_t offset;
};
// The tag, the buffer size and the five unread words take 2 + 4 + 20 bytes, so the counts start at
// 26 and follow every two bytes.
constexpr HeaderCount kHeaderCounts[] = {
    {"wp records", 26},    {"listA", 28},     {"listB", 30},      {"points", 32},      {"ca records", 34},
    {"ca per record", 36}, {"ca values", 38}, {"sc records", 40}, {"commands", 42},    {"arguments", 44},
    {"cs records", 46},    {"entries", 48},   {"rules", 50},      {"rule values", 52},
};

// The low byte goes first. Passing through uint16_t before the shift keeps the sign out of the
// high byte's calculation; -1 is stored as FF FF.
void setI16(Bytes& bytes, size_t offset, int16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}

TEST(ScriptBlockTest, DamagedBlocksAreRefusedWithoutWritingPastTheirBuffer) {
    const Bytes whole = handBlock();
    std::vector<std::pair<std::string, Bytes>> damaged;
    for (const HeaderCount& c : kHeaderCounts) {
        Bytes negative = whole;
        setI16(negative, c.offset, -1);
        damaged.push_back({std::string("negative ") + c.name, negative});
        if (c.offset == 46) {
            continue;  // one cs record fewer is a whole block that ends before the last record
        }
        // A total one short of what the records take: their lists overrun
        // the pool. The stated buffer size stays large enough.
        Bytes shortTotal = whole;
        const int16_t now = static_cast<int16_t>(whole[c.offset] | (whole[c.offset + 1] << 8));
        // The listB total is 0 in the hand block, so one short gives -1 there, the same bytes as
        // its negative case.
        setI16(shortTotal, c.offset, static_cast<int16_t>(now - 1));
        damaged.push_back({std::string("one short: ") + c.name, shortTotal});
    }
    // Per-record counts beyond their totals, and negative ones.
    const std::pair<const char*, size_t> recordCounts[] = {
        {"listA count", 86},  {"point count", 92},   {"command count", 126}, {"argument count", 130},
        {"entry count", 142}, {"rule count A", 144}, {"rule count B", 146},  {"rule value count", 166},
    };
    for (const auto& [name, offset] : recordCounts) {
        // The totals in the hand block are at most 2, so 3 is just beyond every one of them and
        // 32767 is the largest count the field can hold.
        for (const int16_t value : {int16_t{-1}, int16_t{3}, int16_t{32767}}) {
            Bytes bytes = whole;
            setI16(bytes, offset, value);
            damaged.push_back({std::string(name) + " " + std::to_string(value), bytes});
        }
    }
    // Setting the two upper bytes to C0 7F turns 2.0 or 1.0 into the bit pattern 7FC00000, a NaN,
    // because the lower two bytes are already zero.
    for (const size_t nanAt : {size_t{62}, size_t{96}}) {  // the record's x, the point's x
        Bytes bytes = whole;
        bytes[nanAt + 2] = 0xC0;
        bytes[nanAt + 3] = 0x7F;
        damaged.push_back({"NaN at " + std::to_string(nanAt), bytes});
    }
    for (const auto& [name, bytes] : damaged) {
        sim::ScriptBlock b;
        // Damage may be noticed at different stages, so any negative result is accepted, not one
        // particular code.
        EXPECT_LT(parse(b, bytes), 0) << name;
    }
    // Every shorter prefix ends before the block does.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        sim::ScriptBlock b;
        EXPECT_LT(sim::parseScriptBlock(b, whole.data(), cut), 0) << "cut at " << cut;
    }
}

// Counts the frees that reach the hooks.
int gFrees = 0;
// A free of null is passed on but not counted, so the count stands for buffers actually released.
// Handing over to the default keeps the memory from leaking.
void countingFree(void* p) {
    if (p != nullptr) {
        ++gFrees;
    }
    base::defaultFree(p);
}

TEST(ScriptBlockTest, ASecondParseFreesTheFirstBufferBeforeReadingAnything) {
    sim::ScriptBlock b;
    ASSERT_EQ(parse(b, handBlock()), sim::kScriptOk);
    // Installed after the first parse, so the counter sees only what the second one frees.
    base::allocHooks().free = countingFree;
    gFrees = 0;
    // One byte is too short for a header, yet the old buffer must be gone all the same: a failed
    // parse leaves nothing of the previous block behind.
    EXPECT_EQ(parse(b, Bytes{'x'}), sim::kScriptFailed);
    base::restoreDefaultHooks();
    EXPECT_EQ(gFrees, 1);
    EXPECT_EQ(b.buffer, nullptr);
    EXPECT_EQ(b.bufferSize, -1);
    EXPECT_EQ(b.wpCount + b.caCount + b.scCount + b.csCount, 0);
    EXPECT_EQ(b.wpRecords, nullptr);

    ASSERT_EQ(parse(b, handBlock()), sim::kScriptOk);
    b.destroy();
    EXPECT_EQ(b.buffer, nullptr);
    EXPECT_EQ(b.bufferSize, -1);
    EXPECT_EQ(b.scRecords, nullptr);
}

TEST(ScriptBlockTest, NoMemoryLeavesAnEmptyBlock) {
    sim::ScriptBlock b;
    base::installNoFreeArena();  // an arena with no room: every allocation fails
    const int32_t result = parse(b, handBlock());
    // The hooks are global, so they are put back before any check and before other tests allocate.
    base::restoreDefaultHooks();
    EXPECT_EQ(result, sim::kScriptFailed);
    EXPECT_EQ(b.bufferSize, -1);
    EXPECT_EQ(b.scCount, 0);
}

// Gives every test its own temporary program folder, so the loaders find the packs written there
// and no others.
class ScriptPackTest : public testing_support::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        folder.useAsProgramFolder();
    }
    testing_support::TempFolder folder;
};

// The pack holds an empty block at 0, the hand block at 1 and the one with id 22 at 2, so 3 is the
// first position beyond it.
TEST_F(ScriptPackTest, EntriesAreFoundByPositionAndAnEntryBeyondTheIndexIsRefused) {
    packbuild::ScriptBlockImage track2 = handImage();
    track2.wp[0].id = 22;
    testing_support::writeBytes(folder.file("scripts.bar"),
                                packbuild::writeScriptPack({packbuild::writeScriptBlock({}), handBlock(),
                                                            packbuild::writeScriptBlock(track2)}));
    sim::ScriptBlock b;
    ASSERT_EQ(sim::loadScriptBlock(b, 2), sim::kScriptOk);
    EXPECT_EQ(b.wpRecords[0].id, 22);
    ASSERT_EQ(sim::loadScriptBlock(b, 1), sim::kScriptOk);
    EXPECT_EQ(b.wpRecords[0].id, 7);
    for (const int32_t k : {3, 4, -1, 1000}) {
        EXPECT_EQ(sim::loadScriptBlock(b, k), sim::kScriptNoEntry) << k;
        // A missing entry is noticed before parsing starts, so unlike a damaged block it does not
        // cost the block its old contents.
        EXPECT_EQ(b.wpRecords[0].id, 7) << "the block is untouched";
    }
    // An entry that the data ends inside.
    Bytes cut = packbuild::writeIdIndexed({{0, handBlock()}});
    // The cut is made before the container is put around the data, so the container itself is
    // whole and only the entry inside runs short.
    cut.resize(cut.size() - 10);
    testing_support::writeBytes(folder.file("missionslib.bar"), packbuild::writePackContainer(cut));
    EXPECT_EQ(sim::loadMissionLibrary(b), sim::kScriptTruncated);

    testing_support::writeBytes(folder.file("missionslib.bar"), packbuild::writeScriptPack({handBlock()}));
    ASSERT_EQ(sim::loadMissionLibrary(b), sim::kScriptOk);
    EXPECT_EQ(b.scRecords[0].commands[0].opcode, 402);

    std::remove(folder.file("scripts.bar").c_str());
    EXPECT_EQ(sim::loadScriptBlock(b, 1), sim::kScriptFailed);
    EXPECT_EQ(b.scCount, 1) << "a missing pack leaves the block as it was";
}

}  // namespace
