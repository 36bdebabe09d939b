// Stand-in until the career is built.

#include "menus/career.h"

namespace menus {

int32_t Career::loadCareer() {
    loaded = true;
    return 0;
}

void Career::destroyCareer() {}

}  // namespace menus
