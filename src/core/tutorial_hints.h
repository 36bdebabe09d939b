#pragma once
// The tutorial hints: a sequence of small framed notes, each with an arrow
// at a part of the screen, kept in GameApp and advanced and drawn once per
// frame by the drawing of the screens that show them.

#include <cstdint>

namespace core {

class GameApp;

constexpr int32_t kHintNone = -1;  // hintPhase while no sequence runs
constexpr int32_t kHintFirstText = 435;
constexpr int32_t kHintFinalStep = 12;

// Starts the notes first..last and forgets every pen point, so that the
// tap that started them does not close the first one.
void startTutorialHints(GameApp& app, int32_t first, int32_t last);

// Advances and draws the running sequence; 1 on the update in which a
// sequence has just ended (after its settings are saved), else 0.
int32_t updateTutorialHint(GameApp& app);

}  // namespace core
