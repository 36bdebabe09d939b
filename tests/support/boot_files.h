#pragma once
// The archives the boot load cannot go on without, in their smallest form:
// for tests that run the boot but are about something else.

#include "support/temp_folder.h"

namespace testing_support {

// Writes "textureslib.bar" (one small texture) and "objectslib.bar" (one
// empty entry) into the folder.
void writeBootLibraries(const TempFolder& folder);

// Makes a folder holding them (one per test program, removed at exit) the
// program folder.
void useBootFolder();

}  // namespace testing_support
