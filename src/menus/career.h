#pragma once
// The career record that GameApp holds, and the track table whose records
// the settings reset touches.

#include <array>
#include <cstdint>

#include "base/alloc_hooks.h"

namespace core {
class SaveReader;
class SaveWriter;
}  // namespace core

namespace menus {

class Career : public base::HookAllocated {
public:
    // Reads "data.sav" once per career: 0, -1 no file, -2 wrong magic.
    int32_t loadCareer();
    // Saves the game; the caller frees the record afterwards.
    void destroyCareer();
    // Rebuilds the career from its defaults and reads the save file again; 0.
    int32_t resetCareer();
    // The career block of "data.sav", written last in the file; 0. Reading
    // leaves each field that the file does not hold as it was.
    int32_t writeCareerBlock(core::SaveWriter& writer) const;
    int32_t readCareerBlock(core::SaveReader& reader);
    // Stamps the events marked as notices with the current month.
    void dateCareerNotices();
    // Unlocks event n and updates its new and seen bits.
    void unlockCareerEvent(int32_t n);
    // Sets the race parameters of event n in GameApp and pushes the state
    // the event needs.
    void startCareerEvent(int32_t n, int32_t, int32_t);

    int32_t stage = 0;  // the career's progress stage; 5 replays event 2 on a restart

private:
    bool loaded = false;
};

// One row of the track table.
struct TrackRecord {
    int32_t bestTime = 0x3FFFFFFF;  // 0x3FFFFFFF: no time
    int32_t bestScore = 0;
};

// The eight rows of the track table, alive for the whole program.
std::array<TrackRecord, 8>& trackTable();

// The text of championship slot 0..9; -1 for any other slot.
int32_t championshipTextId(int32_t slot);
// The music track of a track identifier 1..8; -1 for any other.
int32_t trackMusic(int32_t trackId);

}  // namespace menus
