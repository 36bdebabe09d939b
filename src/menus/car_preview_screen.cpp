/*
 * Shows one car of a carousel with its name, figures and paint swatches, and records the player's
 * car and paint in the race setup. The page number leads through the car order to a car;
 * setPreviewCar() then fetches that car's model and paints, settles which paint is in use and has
 * layoutExtras() place the swatch zones. It has to run after a page change, because draw() takes
 * name and figures from the page but the 3D car from previewModel. Touches come in through
 * onItemCommand(), which picks a paint or turns the page.
 */
#include "menus/car_preview_screen.h"

#include <array>
#include <cstdlib>

#include "base/text_format.h"
#include "content/bank_text.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/ui_helpers.h"
#include "menus/career_rules.h"
#include "menus/career_tables.h"
#include "menus/menu_frames.h"
#include "scene/car_model.h"

namespace menus {
namespace {

constexpr int32_t kHeaderBank = 10;  // frame 0: the car screens' header picture
constexpr int32_t kFigureFont = 22;
constexpr int32_t kNamePlateY = 80;
constexpr int32_t kLockY = 100;
constexpr uint32_t kLockedBand = 0x55000000;
constexpr int32_t kCarFigureStepPortrait = 12;
constexpr int32_t kCarFigureStepLandscape = 11;

constexpr int32_t kSwatchWidth = 60;
constexpr int32_t kSwatchHeight = 26;
constexpr uint32_t kSwatchShade = 0x77000000;
constexpr uint32_t kSwatchFrame = 0xFFFFFFFF;
// kept: the fourth tab in portrait, and the fourth item in landscape, cannot be touched
constexpr int32_t kFourthTab = 3;
constexpr int32_t kFourthItem = 7;

constexpr TextId kTopSpeedLabel = 268;
constexpr TextId kAccelerationLabel = 263;
constexpr TextId kCylindersLabel = 269;
constexpr TextId kPowerLabel = 270;
constexpr TextId kPowerUnit = 271;

// "%.2f" of hundredths: whole units, a point and two digits.
void formatHundredths(int32_t hundredths, std::array<char, 32>& out) {
    // The sign goes into the format string and not into the quotient, so that -5 gives "-0.05 s";
    // the two digits are made apart to keep a leading zero, as in 705, "7.05 s".
    const int32_t magnitude = std::abs(hundredths);
    const char digits[3] = {static_cast<char>('0' + magnitude % 100 / 10), static_cast<char>('0' + magnitude % 10),
                            '\0'};
    base::formatText(out.data(), out.size(), hundredths < 0 ? "-%d.%s s" : "%d.%s s", {magnitude / 100, digits});
}

}  // namespace

// Turns the page, which is a place in the car order, into the car number that indexes the models,
// the figures and the names.
int32_t CarPreviewScreen::shownCar() const {
    // bounded: a page outside the car order shows its first car
    return current >= 0 && current < kCarCount ? carOrder()[static_cast<size_t>(current)] : carOrder()[0];
}

void CarPreviewScreen::setPreviewCar() {
    const int32_t car = shownCar();
    scene::CarModel* model = app.carModels[static_cast<size_t>(car)].get();
    // The model is compared as well as the car, so a model that was replaced or has gone is picked
    // up even when the page stays the same.
    if (car == previewCar && model == previewModel) {
        return;
    }
    core::RaceSetup& setup = app.raceSetup;
    // On the first call there is no earlier car, so the paint remembered in the setup is kept for
    // the car shown first.
    if (previewCar != kNoCar) {
        setup.lastPaint = 0;  // another car starts from its first paint
    }
    setup.racePaint[0] = setup.lastPaint;
    previewCar = car;
    // bounded: a car whose model the boot could not build shows no car and
    // its first paint alone
    previewModel = model;
    paintColours = {kFirstPaint, kFirstPaint, kFirstPaint, kFirstPaint};
    paintCount = 1;
    if (previewModel != nullptr) {
        for (int32_t k = 0; k < kPaintCount; ++k) {
            paintColours[static_cast<size_t>(k)] = scene::carPaintColour(*previewModel, k);
            // Paint 0 is counted from the start; a later one counts only when its colour differs
            // from the marker. Colours of marker, blue, marker, marker give a count of 2.
            paintCount += k > 0 && paintColours[static_cast<size_t>(k)] != kFirstPaint ? 1 : 0;
        }
    }
    paintChoice = paintCount >= 2 && !isCarLocked(app, car);
    const int32_t paint = setup.racePaint[0];
    // paintChoice implies a model, since the count passes 1 only when there is one, so the pointer
    // needs no test here. A locked car, or a paint the car lacks, falls back to paint 0.
    if (paintChoice && paint > 0 && paint < paintCount) {
        previewModel->colourIndex = paint;
    } else {
        setup.racePaint[0] = 0;
    }
    layoutExtras();
    // drawCarPreview() copies lastPaint into the model every frame, so it must end up equal to the
    // paint settled above.
    setup.lastPaint = setup.racePaint[0];
}

void CarPreviewScreen::layoutExtras() {
    const core::Display& d = core::display();
    const int32_t base = tabCount + itemCount;
    // Four swatches of 60 make 240, so half of that left of the middle centres a full row; a
    // content width of 400 starts it at 80.
    int32_t x = contentWidth / 2 - 120;
    const int32_t y = headerOffset + (core::isPortrait(app) ? 222 : 165);
    for (int32_t k = 0; k < kPaintCount; ++k) {
        setZoneRect(base + k, x, y, kSwatchWidth, kSwatchHeight);
        hideZone(base + k);
        // x moves on only past a swatch that is shown, which leaves no gap for a missing paint,
        // while each zone keeps the number of its own paint.
        if (paintChoice && (k == 0 || paintColours[static_cast<size_t>(k)] != kFirstPaint)) {
            showZone(base + k);
            x += kSwatchWidth;
        }
    }
    hideZone(contentWidth == d.gameWidth ? kFourthTab : kFourthItem);
}

void CarPreviewScreen::onItemCommand(int32_t region, TextId id) {
    // Region numbers run tabs first, then items, then swatches, so what remains after both counts
    // is the paint number, negative for a tab or an item.
    const int32_t swatch = region - tabCount - itemCount;
    if (swatch >= 0) {
        // bounded: only the four swatch regions choose a paint
        if (swatch < kPaintCount) {
            if (previewModel != nullptr) {
                previewModel->colourIndex = swatch;
            }
            app.raceSetup.racePaint[0] = static_cast<uint8_t>(swatch);
            // Both fields are written: racePaint is the choice for the race, and without lastPaint
            // the next frame would put the old paint back on the model.
            app.raceSetup.lastPaint = static_cast<uint8_t>(swatch);
        }
        chosenId = region - tabCount;
        return;
    }
    if (id == kTextPrevious || id == kTextNext) {
        stepPage(id == kTextPrevious ? -1 : 1);
        const int32_t car = shownCar();
        // The page turns to a locked car all the same, but raceCar keeps the last car that was not
        // locked.
        if (!isCarLocked(app, car)) {
            app.raceSetup.raceCar[0] = static_cast<uint8_t>(car);
        }
        chosenId = -1;
        refreshPage(region, -1);
        return;
    }
    chooseItem(id);
}

void CarPreviewScreen::drawColourSwatches() {
    const int32_t base = tabCount + itemCount;
    for (int32_t k = 0; k < kPaintCount; ++k) {
        const core::TouchZone* zone = findZone(base + k);
        // A zone that starts at or beyond the right edge of the screen is taken as hidden and gets
        // no swatch.
        if (zone == nullptr || zone->x1 >= core::display().gameWidth) {
            continue;
        }
        const int32_t w = zone->x2 - zone->x1 + 1;
        const int32_t h = zone->y2 - zone->y1 + 1;
        const int32_t cx = zone->x1 + w / 2;
        const int32_t cy = zone->y1 + h / 2;
        blendBox(kSwatchShade, zone->x1, zone->y1, w, h);
        // The frame is 46 by 22 and the paint 44 by 20 about the same centre, which leaves a
        // border one pixel wide.
        blendBox(kSwatchFrame, cx - 23, cy - 11, 46, 22);
        blendBox(paintColours[static_cast<size_t>(k)], cx - 22, cy - 10, 44, 20);
        if (zone->pressed) {
            // A pressed swatch gets the shade a second time, now over its paint.
            blendBox(kSwatchShade, zone->x1, zone->y1, w, h);
        }
    }
}

void CarPreviewScreen::draw() {
    const int32_t car = shownCar();
    const int32_t cx = contentWidth / 2;
    const int32_t titleHeight = titleBarHeight();
    drawBackground();
    if (const content::SpriteBank* header = bank(kHeaderBank)) {
        content::drawBankFrame(*header, 0, cx, titleHeight, 0);
    }
    // This comes after the background and before the plate, lock, figures and swatches that lie
    // over the car. It sets the viewport back to the whole game screen, which the drawing below
    // relies on.
    drawCarPreview();
    drawTabBar();  // again: the car's shadow may reach past the content into it
    drawNamePlate(getItemText(kCarNameText + car), kNamePlateY);
    const bool locked = isCarLocked(app, car);
    if (locked) {
        drawLocked(kLockedBand, kLockY);
    }
    drawFigures();
    // A locked car can be looked at but not started with, so its start item is not shown.
    showStartItem(!locked);
    drawColourSwatches();
    drawArrows(0, 0);
}

void CarPreviewScreen::drawFigures() {
    content::SpriteBank* font = bank(kFigureFont);
    if (font == nullptr) {
        return;
    }
    const CarInfo& info = carInfoTable()[static_cast<size_t>(shownCar())];
    const int32_t step = core::isPortrait(app) ? kCarFigureStepPortrait : kCarFigureStepLandscape;
    std::array<char, 32> value{};
    // The speed is shown without its sign, and with ">" when the table marks it as a lower bound.
    base::formatText(value.data(), value.size(), info[kCarTopSpeedAtLeast] == 1 ? ">%d %s" : "%d %s",
                     {std::abs(info[kCarTopSpeed]), core::getText1107()});
    drawFigure(*font, core::getText(kTopSpeedLabel), value.data(), 0, step);
    // One buffer serves all four figures, so each has to be drawn before the next is formatted.
    formatHundredths(info[kCarAcceleration], value);
    drawFigure(*font, core::getText(kAccelerationLabel), value.data(), 1, step);
    base::formatText(value.data(), value.size(), "V %d", {info[kCarCylinders]});
    drawFigure(*font, core::getText(kCylindersLabel), value.data(), 2, step);
    base::formatText(value.data(), value.size(), "%d %s", {info[kCarPower], core::getText(kPowerUnit)});
    drawFigure(*font, core::getText(kPowerLabel), value.data(), 3, step);
}

}  // namespace menus
