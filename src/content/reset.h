#pragma once
// The content floor's program-wide records back to their start, for the
// tests and fuzz harnesses that run many short lives of the game in one
// process.

namespace content {

// A cleared blit state and no sprite texture library.
void resetContent();

}  // namespace content
