#pragma once
// Puts every program-wide record of the game back to its start, for the
// tests and the fuzz harnesses, which run many short lives of the game in one
// process. A record that joins the program-wide ones joins this reset.

namespace tools {

// Back to a fresh start on the headless backend: the platform's state and
// every floor's program-wide records, each floor by its own reset. The
// application object is not touched: its owner ends it first.
void resetProgramState();

}  // namespace tools
