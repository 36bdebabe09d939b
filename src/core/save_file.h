#pragma once
// "data.sav": the settings, two saved blocks of GameApp and the career.

#include <cstdint>

namespace core {

class GameApp;

// 0 on success, -1 when the file cannot be written.
int32_t saveGame(GameApp& app, bool settingsOnly);

}  // namespace core
