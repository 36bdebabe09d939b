#pragma once
// CarouselScreen: a menu screen that pages through a list one entry at a
// time with previous and next items (402 and 403, the second and third of
// its item table), over a black background with a header picture. A start
// item (255, the first) goes straight on to the race summary.

#include <cstdint>

#include "menus/menu_screen.h"

namespace menus {

class CarouselScreen : public MenuScreen {
public:
    using MenuScreen::MenuScreen;

    // The race set-up's update: back pops the screen, start and the test
    // drive load the race once the leave delay has run out.
    void update() override;
    void onCommand(int32_t region, int32_t flags) override;
    // kept: the arrows' regions as they are with four tabs
    void valueLeft() override { onCommand(5, 0); }
    void valueRight() override { onCommand(6, 0); }
    void drawBackground() override;

    // Draws the two arrows and places their regions.
    virtual void drawArrows(int32_t x, int32_t y);
    // Blends a band of the colour across the content from y down, as high
    // as the header picture.
    void fillColorBand(int32_t y, uint32_t argb);

    int32_t current = 0;  // the page shown, 0..count - 1
    int32_t count = 0;
    bool steppedBack = false;  // the last step went back

protected:
    // After every page step; screens that show the page follow it here.
    virtual void refreshPage(int32_t, int32_t) {}
    // Draws an arrow (its lit frame while pressed) and gives its rectangle,
    // grown on every side, to the region of item `index`.
    void placeArrow(int32_t index, int32_t frame, int32_t x, int32_t y, int32_t grow);

private:
    void stepPage(int32_t step);
    void startRace();
};

}  // namespace menus
