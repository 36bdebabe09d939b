#pragma once
// Setting the need bytes of the sprites and sprite banks and loading what
// they ask for. A load that fails is written to the debug log and the game
// goes on with what did load: a picture that is missing is not drawn.

#include <cstdint>
#include <initializer_list>

namespace core {

class GameApp;

void needSprites(GameApp& app, std::initializer_list<int32_t> sprites, bool needed);
void needBanks(GameApp& app, std::initializer_list<int32_t> banks, bool needed);
void loadSprites(GameApp& app);
void loadBanks(GameApp& app);

constexpr int32_t kKeepSpacing = INT32_MIN;
// The font settings of a loaded sprite; kKeepSpacing leaves a spacing as it is.
void setSpriteFont(GameApp& app, int32_t sprite, uint8_t charset, int32_t letterSpacing, int32_t lineSpacing);

}  // namespace core
