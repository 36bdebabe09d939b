/*
 * Helpers that act on the application's own data: a tap is a position with a countdown of 2, banks
 * are flagged before they are loaded, and pixels come from the back buffer, row by row.
 */
#include "core/boot_fixture.h"

#include "core/display.h"
#include "core/game_app.h"
#include "core/sprite_needs.h"

namespace core_testing {

void BootFixture::tapAt(int32_t x, int32_t y) {
    app().tap.tapX = x;
    app().tap.tapY = y;
    app().tap.tapCountdown = 2;
}

void BootFixture::loadBanks(std::initializer_list<int32_t> banks) {
    core::needBanks(app(), banks, true);
    core::loadBanks(app());
}

uint16_t BootFixture::pixel(int x, int y) const {
    const core::Display& d = core::display();
    return d.backBuffer[static_cast<size_t>(y) * d.gameWidth + x];
}

}  // namespace core_testing
