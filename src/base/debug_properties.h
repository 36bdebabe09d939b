#pragma once
// Named tuning values with their ranges. Nothing in the game reads them; the
// table holds them for whoever inspects the running game.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace base {

struct DebugProperty {
    int32_t value = 0;
    const char* label = "";  // static text
    const char* key = "";    // static text
    int32_t type = 0;
    int32_t defaultValue = 0;
    int32_t step = 1;
    int32_t minimum = 0;
    int32_t maximum = 0;
};

class DebugPropertyTable {
public:
    static constexpr size_t kCapacity = 200;

    // Fills a property from its defaults and appends it; false when the
    // table is full (bounded: the table never grows past its capacity).
    bool registerDebugProperty(int32_t type, const char* label, const char* key, int32_t defaultValue, int32_t minimum,
                               int32_t maximum);
    const DebugProperty* find(std::string_view key) const;
    size_t size() const { return properties.size(); }
    const DebugProperty& operator[](size_t i) const { return properties[i]; }
    void clear();

private:
    std::vector<DebugProperty> properties;
};

DebugPropertyTable& debugProperties();

// The 17 properties the game registers at start.
void registerBuiltInDebugProperties();
void releaseDebugProperties();

}  // namespace base
