#pragma once
// Controls of the headless backend, for tests and tools that drive the game
// without a display. Only code that links the headless backend includes this.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace platform::headless {

// Back to a fresh machine: no window, empty queue, display rotation 0, an
// empty registry, the manual clock at 1000 ms, the executable's folder.
void reset();

void setProgramFolder(const std::string& folder);

// Queues a message for the window, to be taken once `frame` frames have
// been presented (0: at once). Messages of one frame keep their order.
void scheduleMessage(uint32_t frame, const Message& message);

// Frames presented since the last reset.
uint32_t presentedFrames();

// Called with every presented frame (pixels, width, height).
using PresentHook = std::function<void(const uint16_t*, int, int)>;
void setPresentHook(PresentHook hook);

// Makes the next createWindow fail, to exercise a failed start-up.
void failNextWindow();

bool windowOpen();
int windowWidth();
int windowHeight();

}  // namespace platform::headless
