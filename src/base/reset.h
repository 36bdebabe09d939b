#pragma once
// The base floor's program-wide records back to their start, for the tests
// and fuzz harnesses that run many short lives of the game in one process.

namespace base {

// The default allocation hooks, an empty debug property table, both random
// streams at seed 0 and no program folder.
void resetBase();

}  // namespace base
