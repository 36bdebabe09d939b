#pragma once
// The demo data set: every file the game reads from its program folder that
// the content builder can make so far.

#include <string>
#include <vector>

namespace packbuild {

// The file names of the data set, in the order they are written.
std::vector<std::string> demoDataFiles();
// Writes the data set into `folder`; false with a message on stderr when a
// file cannot be written.
bool writeDemoDataSet(const std::string& folder);
// The "server" file's text: our own score service on this machine, at the
// port and path it serves by default.
std::string demoServerFile();

}  // namespace packbuild
