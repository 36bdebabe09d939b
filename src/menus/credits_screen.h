#pragma once
// The credits: language texts scrolling up for as long as the screen is
// shown, starting again from the bottom once the last has passed the top.
// A drag moves them along with the pen.

#include <array>
#include <cstdint>

#include "menus/menu_screen.h"

namespace menus {

class CreditsScreen final : public MenuScreen {
public:
    explicit CreditsScreen(core::GameApp& app);

    void update() override;
    // The list offset of the base stays 0 here (its range is 0): the
    // credits take each pen movement themselves, once.
    void penMove() override;
    void draw() override;

    int32_t scrollY;          // y of the first text
    int32_t dragPending = 0;  // pen movement since the last update

protected:
    void defineItems() override;
    void updateLeaving() override;

private:
    std::array<MenuItem, 1> itemList;
};

// Null when the screen cannot be allocated.
core::GameState* createCreditsScreen(core::GameApp& app);

}  // namespace menus
