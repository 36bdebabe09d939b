#pragma once
// The "be" script blocks: the race script of each track ("scripts.bar") and
// the career's mission library ("missionslib.bar", entry 0). A header of
// counts is followed by four tagged sections of records, "wp", "ca", "sc"
// and "cs"; the parser lays every record and list out in one zero-filled
// buffer that the block owns. The block carries data only: the race script
// and the career decide what its records mean.

#include <cstddef>
#include <cstdint>

#include "math/vector_q15.h"

namespace sim {

enum ScriptBlockResult : int32_t {
    kScriptOk = 0,
    kScriptFailed = -1,       // no pack, no "be" tag, or no memory
    kScriptNoEntry = -2,      // the pack has no such entry, or its index is damaged
    kScriptBadCounts = -3,    // a negative count, lists that overrun their pool, or a buffer size below the counts
    kScriptTruncated = -4,    // the data ends before the block does
    kScriptBadPosition = -5,  // a position that is not a number
    kScriptBadWpTag = -10,
    kScriptBadCaTag = -11,
    kScriptBadScTag = -12,
    kScriptBadCsTag = -13,
};

// What a wp record is to the race script.
enum WpKind : int16_t {
    kWpIndexed = 0,  // a start-grid slot: listA[0] is the slot
    kWpTriggerZone = 2,
    kWpStart = 4,
    kWpCheckpoint = 5,
    kWpList = 7,
};

// Trigger-zone shapes.
enum WpShape : int16_t {
    kWpCircle = 1,  // radius extentX
    kWpBox = 2,     // half sizes extentX, extentZ
};

struct WpPoint {
    math::Vec3Q15 position{};  // scene axes, Q15, absolute
    int16_t value = 0;
};

struct WpRecord {
    int16_t id = 0;
    math::Vec3Q15 position{};  // scene axes, Q15
    int16_t scriptIndex = 0;  // the sc record run when it fires; the start record's also names the wp record raced from
    int16_t kind = 0;         // WpKind
    int16_t listBCount = 0;
    int16_t pointCount = 0;
    int16_t listACount = 0;
    int16_t shape = 0;     // WpShape of a trigger zone
    uint32_t extentX = 0;  // IEEE single bits as stored: radius, or half size along x
    uint32_t extentZ = 0;  // IEEE single bits: half size along z
    int32_t flags = 0;     // bit 0 disabled, bit 2 fires inside, bit 3 fires outside
    int16_t* listA = nullptr;
    int16_t* listB = nullptr;
    WpPoint* points = nullptr;
};

struct CaRecord {
    int32_t value = 0;
    int16_t* values = nullptr;  // the block's caValueCount values
};

struct ScCommand {
    int16_t opcode = 0;
    int16_t argCount = 0;
    int16_t* args = nullptr;
};

struct ScRecord {
    int16_t type = 0;  // the career reads its low byte: 'P' first main-line event, 'c' final event
    int16_t param1 = 0;
    int16_t param2 = 0;
    int16_t param3 = 0;
    int16_t commandCount = 0;
    ScCommand* commands = nullptr;
};

struct CsEntry {
    int16_t values[4] = {};
};

struct CsRule {
    uint8_t code = 0;  // the low byte of its file value
    int16_t value1 = 0;
    int16_t valueCount = 0;
    int16_t value2 = 0;
    int16_t value3 = 0;
    int16_t value4 = 0;
    int16_t* values = nullptr;
};

struct CsRecord {
    int16_t param1 = 0;
    int16_t param2 = 0;
    int16_t ruleCountA = 0;
    int16_t ruleCountB = 0;
    int16_t entryCount = 0;
    CsEntry* entries = nullptr;
    CsRule* rulesA = nullptr;
    CsRule* rulesB = nullptr;  // directly after rulesA in the rule pool
};

// The arrays of a parsed block, all pointing into `buffer`: they stay valid
// until the next parse or destroy. A pool or record array with no entries is
// null. After a failed parse no record may be read.
struct ScriptRecords {
    WpRecord* wpRecords = nullptr;
    int16_t* wpListAPool = nullptr;
    int16_t* wpListBPool = nullptr;
    WpPoint* wpPointPool = nullptr;
    int32_t wpCount = 0;
    int32_t caCount = 0;
    int32_t caValueCount = 0;  // values of every ca record
    CaRecord* caRecords = nullptr;
    int16_t* caValuePool = nullptr;
    int32_t scCount = 0;
    ScCommand* scCommandPool = nullptr;
    int16_t* scArgPool = nullptr;
    ScRecord* scRecords = nullptr;
    int32_t csCount = 0;
    CsEntry* csEntryPool = nullptr;
    CsRule* csRulePool = nullptr;
    int16_t* csValuePool = nullptr;
    CsRecord* csRecords = nullptr;
    void* buffer = nullptr;   // owned, through the allocation hooks; null when empty
    int32_t bufferSize = -1;  // bytes of buffer; -1 before a parse has laid the records out
};

// One block; it owns its buffer.
class ScriptBlock : public ScriptRecords {
public:
    ScriptBlock() = default;
    ScriptBlock(const ScriptBlock&) = delete;
    ScriptBlock& operator=(const ScriptBlock&) = delete;
    ~ScriptBlock() { destroy(); }

    // Frees the records; the block is empty again (no buffer, size -1).
    void destroy();
};

// Parses one block from `size` bytes, freeing the previous records first.
// A failure in a section keeps the sections before it.
int32_t parseScriptBlock(ScriptBlock& block, const uint8_t* data, size_t size);

// Entry k of "scripts.bar", the race script of track k.
int32_t loadScriptBlock(ScriptBlock& block, int32_t k);
// Entry 0 of "missionslib.bar".
int32_t loadMissionLibrary(ScriptBlock& block);

constexpr const char* kScriptsFile = "scripts.bar";
constexpr const char* kMissionLibraryFile = "missionslib.bar";

}  // namespace sim
