#pragma once
// Checks that more than one harness makes of the loaders: the tables that
// load entries by need bytes (sprites, sprite banks), and the renderer's
// texture names and memory that a library must give back.

#include <array>
#include <cstddef>
#include <cstdint>

namespace content {
struct PackOffsetTable;
}

namespace fuzz {

// Reads the offset index of `file` in the program folder as the loaders
// read it; true when it reads and holds exactly `count` entries.
bool readEntryIndex(const char* file, uint32_t count, content::PackOffsetTable& index);

// Which entries a load by need bytes keeps, given which entries load on
// their own: a load that succeeded keeps every needed one; one that failed
// keeps the needed ones before the first needed entry that fails.
template <size_t N>
std::array<bool, N> entriesKept(const std::array<uint8_t, N>& needed, const std::array<bool, N>& loads,
                                bool succeeded) {
    std::array<bool, N> kept{};
    bool failed = false;
    for (size_t i = 0; i < N; ++i) {
        failed = failed || (needed[i] != 0 && !loads[i]);
        kept[i] = needed[i] != 0 && (succeeded || !failed);
    }
    return kept;
}

// Whether every entry with an odd index loads: what a second load needs
// once the even entries are no longer needed.
template <size_t N>
bool oddEntriesLoad(const std::array<bool, N>& loads) {
    for (size_t i = 1; i < N; i += 2) {
        if (!loads[i]) {
            return false;
        }
    }
    return true;
}

// The renderer's texture names in use, and whether its texture memory is
// wholly free.
int32_t textureNamesInUse();
bool texturePoolEmpty();

}  // namespace fuzz
