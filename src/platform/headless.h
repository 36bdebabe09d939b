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

// Main-loop passes since the last reset that presented a frame or kept the
// last one (presentFrame and keepLastFrame).
uint32_t presentedFrames();
// Of those, the passes that brought a new picture (presentFrame).
uint32_t newPictures();

// Called at every pass with what the window shows (pixels, width, height):
// the new frame, or the last one again when it was kept (null, 0, 0 when
// nothing was ever presented).
using PresentHook = std::function<void(const uint16_t*, int, int)>;
void setPresentHook(PresentHook hook);

// Makes the next createWindow fail, to exercise a failed start-up.
void failNextWindow();

bool windowOpen();
int windowWidth();
int windowHeight();

}  // namespace platform::headless
