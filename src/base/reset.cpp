/*
 * Puts the namespace's shared state back by calling the functions of the units that own it.
 */
#include "base/reset.h"

#include "base/alloc_hooks.h"
#include "base/debug_properties.h"
#include "base/program_folder.h"
#include "base/random.h"

namespace base {

void resetBase() {
    restoreDefaultHooks();
    releaseDebugProperties();
    raceRandom() = {};
    uiRandom() = {};
    setProgramFolder({});
}

}  // namespace base
