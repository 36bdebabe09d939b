#pragma once
// The program folder: where every data file is opened and the save file is
// written. The program entry sets it once at start.

#include <string>

namespace base {

// folder ends in '/' (or is empty: paths are then the bare names).
void setProgramFolder(std::string folder);
const std::string& programFolder();
// A data file's path: the program folder followed by the name.
std::string programPath(const char* name);

}  // namespace base
