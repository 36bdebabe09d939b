#pragma once
// The application over the demo data set, as the program's start leaves
// it before the first state: the data written into a folder of the
// system's temporary folder, the back buffer and renderer, the boot load;
// no state on the stack.

#include <string>

namespace core {
class GameApp;
}

namespace bench {

// Null when the application or its boot load fails.
core::GameApp* startDemoGame(const std::string& folderName);

}  // namespace bench
