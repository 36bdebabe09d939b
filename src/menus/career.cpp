// Stand-in until the career is built: its block in the save file is empty,
// it has no events to unlock or start, and of the track information only
// the music numbers are here.

#include "menus/career.h"

#include "core/game_app.h"
#include "core/save_file.h"

namespace menus {

int32_t Career::loadCareer() {
    if (loaded) {
        return 0;
    }
    loaded = true;
    core::GameApp* app = core::getApp();
    return app != nullptr ? core::loadGame(*app) : core::kSaveFailed;
}

void Career::destroyCareer() {}

int32_t Career::resetCareer() {
    loaded = false;
    loadCareer();
    return 0;
}

int32_t Career::writeCareerBlock(core::SaveWriter&) const {
    return 0;
}

int32_t Career::readCareerBlock(core::SaveReader&) {
    return 0;
}

void Career::dateCareerNotices() {}
void Career::unlockCareerEvent(int32_t) {}
void Career::startCareerEvent(int32_t, int32_t, int32_t) {}

std::array<TrackRecord, 8>& trackTable() {
    static std::array<TrackRecord, 8> table;
    return table;
}

int32_t championshipTextId(int32_t slot) {
    static constexpr std::array<int32_t, 10> kTexts = {85, 95, 86, 96, 87, 97, 88, 98, 89, 99};
    return slot >= 0 && slot < static_cast<int32_t>(kTexts.size()) ? kTexts[static_cast<size_t>(slot)] : -1;
}

int32_t trackMusic(int32_t trackId) {
    // The music column of the track information rows, tracks 1 to 8.
    static constexpr std::array<int32_t, 8> kMusic = {6, 9, 7, 8, 5, 6, 7, 8};
    return trackId >= 1 && trackId <= 8 ? kMusic[static_cast<size_t>(trackId - 1)] : -1;
}

}  // namespace menus
