// Stand-in until the save file is built: nothing is written.

#include "core/save_file.h"

namespace core {

int32_t saveGame(GameApp&, bool) {
    return 0;
}

}  // namespace core
