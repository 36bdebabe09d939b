// Stand-in until the career is built: its block in the save file is empty.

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

std::array<TrackRecord, 8>& trackTable() {
    static std::array<TrackRecord, 8> table;
    return table;
}

}  // namespace menus
