/*
 * Prints printf-style messages to stderr behind two different gates: debugLog asks the environment
 * at run time, while reportMisuse is settled by NDEBUG when compiled.
 */
#include "base/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace base {

void debugLog(const char* format, ...) {
    // Static, so the environment is read once, at the first call; later changes to it have no
    // effect.
    static const bool enabled = std::getenv("OSTRAVEL_DEBUG_LOG") != nullptr;
    if (!enabled) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

}  // namespace base

namespace base {

void reportMisuse(const char* format, ...) {
#ifndef NDEBUG
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
#else
    (void)format;
#endif
}

}  // namespace base
