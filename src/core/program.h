#pragma once
// The program entry and the window's messages.

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace core {

// Values of the program run, alive from the entry to its end.
struct ProgramState {
    bool paused = false;            // from the loss of the focus to its return: no ticks
    uint8_t autoRotation = 0;       // the "AutoOrientation" byte read at start
    bool autoRotationRead = false;  // written back only when it was read
};

ProgramState& program();

// The whole program run; its exit code.
int WinMain();
void windowProc(const platform::Message& message);

// Sets the program folder from the executable's.
void initModulePaths();

// The application floor's program-wide records back to their start (the
// window surface, the stylus, the display, the program record, the settings
// and the track table), for the tests and fuzz harnesses. The application
// object is not touched: its owner ends it first.
void resetApplication();

uint8_t readAutoOrientation(bool& found);
void writeAutoOrientation(uint32_t value);

}  // namespace core
