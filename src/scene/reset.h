#pragma once
// The scene floor's program-wide records back to their start, for the tests
// and fuzz harnesses that run many short lives of the game in one process.

namespace scene {

// No engine, texture library or object library, no car texture names, and
// animations back on the platform's clock.
void resetScene();

}  // namespace scene
