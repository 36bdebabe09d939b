// Stand-ins until the menus are built: the language screen of a first start
// goes straight on to the title screen with the menu music, as a choice of
// language would, and the main menu is a plain screen that says it is not
// there yet.

#include "menus/main_menu.h"

#include "audio/sound_effects.h"
#include "content/bank_text.h"
#include "content/canvas2d.h"
#include "content/sprite_bank.h"
#include "content/sprite_font.h"
#include "core/boot_states.h"
#include "core/display.h"
#include "core/game_app.h"

namespace menus {
namespace {

constexpr int32_t kMessageFont = 24;
constexpr uint16_t kBackground = 0x10A6;  // a dark navy

class MainMenuPlaceholder final : public core::GameState {
public:
    using GameState::GameState;
    bool isKind(int32_t kind) const override { return kind == core::kKindMenuScreen; }
    void update() override {}
    void draw() override {
        const int32_t w = core::display().gameWidth;
        const int32_t h = core::display().gameHeight;
        app.spriteSet.canvas.colour565 = kBackground;
        content::fillRect2D(app.spriteSet.canvas, 0, 0, w, h);
        if (content::SpriteBank* font = content::loadedBank(app.spriteSet, kMessageFont)) {
            content::drawText(*font, "The main menu is not built yet.", w / 2, h / 2,
                              content::kAnchorCentreX | content::kAnchorCentreY, 0);
        }
    }
};

}  // namespace

core::GameState* createMainMenu(core::GameApp& app) {
    return new MainMenuPlaceholder(app);
}

core::GameState* createLanguageScreen(core::GameApp& app) {
    audio::playMusic(app.audio, 1);
    return new core::TitleScreen(app);
}

}  // namespace menus
