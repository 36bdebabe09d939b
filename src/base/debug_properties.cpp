/*
 * Keeps an append-only list of named values in one process-wide table, looked up by key with a
 * linear search. The built-in set is registered in one call and dropped by another; registering it
 * again without a clear between appends a second copy.
 */
#include "base/debug_properties.h"

namespace base {

bool DebugPropertyTable::registerDebugProperty(int32_t type, const char* label, const char* key, int32_t defaultValue,
                                               int32_t minimum, int32_t maximum) {
    if (properties.size() >= kCapacity) {
        return false;
    }
    // Reserving the full capacity before the first append means push_back never reallocates, so
    // pointers handed out by find stay valid while more properties are added. clear ends their
    // validity.
    if (properties.capacity() == 0) {
        properties.reserve(kCapacity);
    }
    // The current value starts at the default, and the literal 1 is the step.
    properties.push_back({defaultValue, label, key, type, defaultValue, 1, minimum, maximum});
    return true;
}

const DebugProperty* DebugPropertyTable::find(std::string_view key) const {
    for (const DebugProperty& p : properties) {
        // Compares the characters, not the pointers. With duplicate keys the first one registered
        // wins.
        if (key == p.key) {
            return &p;
        }
    }
    return nullptr;
}

void DebugPropertyTable::clear() {
    properties = {};
}

DebugPropertyTable& debugProperties() {
    static DebugPropertyTable table;
    return table;
}

void registerBuiltInDebugProperties() {
    static constexpr const char* kOffsetKeys[7][2] = {
        {"GENOFF_X0", "GENOFF_Y0"}, {"GENOFF_X1", "GENOFF_Y1"}, {"GENOFF_X2", "GENOFF_Y2"}, {"GENOFF_X3", "GENOFF_Y3"},
        {"GENOFF_X4", "GENOFF_Y4"}, {"GENOFF_X5", "GENOFF_Y5"}, {"GENOFF_X6", "GENOFF_Y6"}};
    static constexpr const char* kOffsetLabels[7][2] = {{"gen.off x0", "gen.off y0"}, {"gen.off x1", "gen.off y1"},
                                                        {"gen.off x2", "gen.off y2"}, {"gen.off x3", "gen.off y3"},
                                                        {"gen.off x4", "gen.off y4"}, {"gen.off x5", "gen.off y5"},
                                                        {"gen.off x6", "gen.off y6"}};
    DebugPropertyTable& table = debugProperties();
    // Seven x and y pairs make 14 entries, and the three below bring the total to 17.
    for (int i = 0; i < 7; ++i) {
        table.registerDebugProperty(2, kOffsetLabels[i][0], kOffsetKeys[i][0], 0, -640, 640);
        table.registerDebugProperty(2, kOffsetLabels[i][1], kOffsetKeys[i][1], 0, -480, 480);
    }
    table.registerDebugProperty(0, "property draw x", "EDIT_CONST_X", 180, 0, 480);
    table.registerDebugProperty(0, "property draw y", "EDIT_CONST_Y", 50, 0, 320);
    table.registerDebugProperty(0, "property draw dy", "EDIT_CONST_DY", 15, 0, 100);
}

void releaseDebugProperties() {
    debugProperties().clear();
}

}  // namespace base
