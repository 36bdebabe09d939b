// Stand-in until the boot chain is built: the splash state stands still.

#include "core/boot_states.h"

namespace core {

void SplashState::update() {}

}  // namespace core
