#pragma once
// The debug log sink. Release builds keep it silent, as the game always was;
// builds with OSTRAVEL_DEBUG_LOG set in the environment print to stderr.

namespace base {

void debugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace base

namespace base {

// A caller broke a rule the game keeps (a full state stack, a pop of an
// empty one). Printed to stderr in debug builds, silent in release builds;
// the operation itself is refused either way.
void reportMisuse(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace base
