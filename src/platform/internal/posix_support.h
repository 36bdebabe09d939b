#pragma once
// POSIX services that both backends share; not part of the game's interface.

#include <string>

namespace platform::posix {

// The executable's folder with a trailing '/', read from /proc/self/exe.
std::string executableFolder();

// A running copy holds an abstract UNIX socket named after `name`; a second
// copy finds it taken, sends it a raise request and is told it is not first.
bool claimInstance(const std::string& name);
// True once for each raise request that reached the running copy.
bool takeRaiseRequest();
void releaseInstance();

}  // namespace platform::posix
