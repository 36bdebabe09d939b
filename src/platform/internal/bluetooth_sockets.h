#pragma once
// Where the emulated radio meets the sockets; not part of the game's interface.

#include <cstdint>
#include <string>

namespace platform {

// What lastSocketError() answers next on this thread.
void setLastSocketError(int32_t error);

namespace bluetooth {

// closeSocket tells the radios before it closes: a socket bound to a
// channel gives the channel and its services up.
void socketClosing(int32_t socket);
// Forgets this program's radio (its entry goes once no link holds it), so
// that the next use opens one with the settings of that time.
void dropLocalRadio();

// When the process started, as /proc counts it; false when it is gone (or a
// zombie) or cannot be read.
bool processStartTime(uint32_t pid, uint64_t& startTime);

}  // namespace bluetooth
}  // namespace platform
