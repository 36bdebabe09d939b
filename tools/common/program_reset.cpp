#include "common/program_reset.h"

#include "base/alloc_hooks.h"
#include "content/blit_state.h"
#include "core/display.h"
#include "core/input.h"
#include "core/program.h"
#include "core/settings.h"
#include "menus/career_tables.h"
#include "platform/headless.h"

namespace tools {

void resetProgramState() {
    platform::headless::reset();
    base::restoreDefaultHooks();
    core::stylus() = core::Stylus{};
    core::display() = core::Display{};
    content::blitState() = content::BlitState{};
    core::program() = core::ProgramState{};
    core::discardSettings();
    menus::resetCareerTables();
}

}  // namespace tools
