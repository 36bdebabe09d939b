#pragma once
// CarouselScreen: a menu screen that pages through a list one entry at a
// time with previous and next items (402 and 403, the second and third of
// its item table), over a black background with a header picture. A start
// item (255, the first) goes straight on to the race summary. Its update is
// the race set-up's: back pops the screen, start and the test drive load
// the race once the leave delay has run out.

#include <cstdint>

#include "menus/race_setup_screen.h"

namespace menus {

class CarouselScreen : public RaceSetupScreen {
public:
    using RaceSetupScreen::RaceSetupScreen;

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
    // Blends the rectangle toward the colour by its alpha byte.
    void blendBox(uint32_t argb, int32_t x, int32_t y, int32_t w, int32_t h);

    int32_t current = 0;  // the page shown, 0..count - 1
    int32_t count = 0;
    bool steppedBack = false;  // the last step went back

protected:
    // A command of an item or extra region in phase 1: the arrows turn the
    // page, anything else is chosen.
    virtual void onItemCommand(int32_t region, TextId id);
    // An item chosen: those that leave the screen wait out the leave delay,
    // the others wait for the screen's update. The start item then puts a
    // summary that starts by itself in place of this screen, which is gone
    // when the call returns.
    void chooseItem(TextId id);
    void stepPage(int32_t step);
    // After every page step; screens that show the page follow it here.
    virtual void refreshPage(int32_t, int32_t) {}
    // The height of the title bar, where the carousel's pictures start.
    int32_t titleBarHeight() const;
    // The name plate centred on (content middle, y) with the name on it.
    void drawNamePlate(const char* name, int32_t y);
    // The page cannot be chosen: the header darkened by the band's colour
    // and the lock at lockY.
    void drawLocked(uint32_t band, int32_t lockY);
    // The start item (the first) is drawn and can be touched only while
    // the page shown can be chosen.
    void showStartItem(bool available);
    // One line of the figures of the car and track screens: the label in
    // white, its value in the figures' blue beside it, `step` pixels a line.
    void drawFigure(content::SpriteBank& font, const char* label, const char* value, int32_t line, int32_t step);
    // Draws an arrow (its lit frame while pressed) and gives its rectangle,
    // grown on every side, to the region of item `index`.
    void placeArrow(int32_t index, int32_t frame, int32_t x, int32_t y, int32_t grow);
};

}  // namespace menus
