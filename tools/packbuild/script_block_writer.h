#pragma once
// The "be" script blocks of "scripts.bar" and "missionslib.bar": the header
// of counts and the four tagged sections, and the packs that hold them (the
// index with ids, entry k for track k or the mission library's entry 0).

#include <array>
#include <cstdint>
#include <vector>

#include "packbuild/pack_writer.h"

namespace packbuild {

struct ScriptPoint {
    int16_t value = 0;
    std::array<float, 3> offset{};  // scene axes, relative to the record
};

struct ScriptWp {
    int16_t id = 0;
    int16_t scriptIndex = 0;
    int16_t kind = 0;
    std::array<float, 3> position{};  // scene axes: x = -track x, y = track z, z = height
    int16_t flags = 0;
    int16_t shape = 0;
    float extentX = 0.0f;
    float extentZ = 0.0f;
    std::vector<int16_t> listA;
    std::vector<int16_t> listB;
    std::vector<ScriptPoint> points;
};

struct ScriptCa {
    int16_t value = 0;
    int16_t countWord = -1;  // the record's own count word, which nothing reads; -1 writes the value count
    std::vector<int16_t> values;
};

struct ScriptCommand {
    int16_t opcode = 0;
    std::vector<int16_t> args;
};

struct ScriptSc {
    int16_t type = 0;
    int16_t param1 = 0;
    int16_t param2 = 0;
    int16_t param3 = 0;
    std::vector<ScriptCommand> commands;
};

struct ScriptRule {
    int16_t value1 = 0;
    int16_t codeWord = 0;  // the reader keeps its low byte
    int16_t value2 = 0;
    int16_t value3 = 0;
    int16_t value4 = 0;
    std::vector<int16_t> values;
};

struct ScriptCs {
    int16_t param1 = 0;
    int16_t param2 = 0;
    std::vector<std::array<int16_t, 4>> entries;
    std::vector<ScriptRule> rulesA;
    std::vector<ScriptRule> rulesB;
};

struct ScriptBlockImage {
    std::vector<ScriptWp> wp;
    int16_t caValuesPerRecord = 0;  // every ca record holds this many values
    std::vector<ScriptCa> ca;
    std::vector<ScriptSc> sc;
    std::vector<ScriptCs> cs;
};

// The record buffer size that the header states: the arrays of the block's
// 32-bit layout (wp records 56 bytes, points 20, ca records 8, sc records
// 16, commands 8, cs records 24, entries 8, rules 20, values 2), the
// sixteen-bit pools but the last and the point pool rounded to even counts.
uint32_t scriptBufferSize(const ScriptBlockImage& block);
// One block, its header counts summed from the records.
Bytes writeScriptBlock(const ScriptBlockImage& block);
// A pack of blocks: entry k is blocks[k], with id k.
Bytes writeScriptPack(const std::vector<Bytes>& blocks);

}  // namespace packbuild
