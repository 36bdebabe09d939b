#pragma once
// The help pages: a carousel over a run of language texts. Each page is a
// heading, body texts, and a closing text "~".

#include <cstdint>

#include "core/text_manager.h"

namespace core {
class GameApp;
class GameState;
}  // namespace core

namespace menus {

// Null when the screen cannot be allocated. The page count passed is not
// used: the pages are always three.
core::GameState* createHelpPages(core::GameApp& app, core::TextId title, core::TextId firstText, int32_t pageCount);

}  // namespace menus
