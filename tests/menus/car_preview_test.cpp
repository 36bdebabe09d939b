// The car screen: paging through the cars with their locks, the paints, a
// car without a menu model, and the regions each layout leaves out of reach.

#include <gtest/gtest.h>

#include "core/car_models.h"
#include "core/display.h"
#include "menus/car_preview_screen.h"
#include "menus/career_tables.h"
#include "menus/race_setup_fixture.h"
#include "menus/race_setup_screens.h"
#include "scene/car_model.h"

namespace {

using menus_testing::RaceSetupFixture;

constexpr int32_t kFourthTab = 3;
// Zones are numbered with the tabs first, then the items, then the paint swatches, so with four
// tabs the fourth item is zone 7.
constexpr int32_t kFourthItem = 7;

class CarPreviewTest : public RaceSetupFixture {
protected:
    void SetUp() override {
        RaceSetupFixture::SetUp();
        core::buildCarModels(app());
        setup().raceCar[0] = 1;
    }
    menus::CarPreviewScreen* openCars() {
        // The cast gives null when the opened screen is of another kind. The tick lets the new
        // screen run once before a test looks at it.
        auto* screen = dynamic_cast<menus::CarPreviewScreen*>(open(menus::createCarSelectScreen(app())));
        ticks(1);
        return screen;
    }
    static const core::TouchZone& swatch(const menus::CarPreviewScreen& screen, int32_t k) {
        // k must be below kPaintCount, since the zone found is dereferenced directly. A swatch
        // that is out of reach still has its zone.
        return *screen.findZone(screen.tabCount + screen.itemCount + k);
    }
    // Out of reach means placed at or past the right edge of the game area, not removed, so tests
    // compare x1 with the width rather than look for a missing zone.
    static bool reachable(const core::TouchZone& zone) { return zone.x1 < core::display().gameWidth; }
    void tapSwatch(const menus::CarPreviewScreen& screen, int32_t k) {
        const core::TouchZone& zone = swatch(screen, k);
        tap((zone.x1 + zone.x2) / 2, (zone.y1 + zone.y2) / 2);
        ticks(1);
    }
    void page(core::TextId arrow) {
        tapItem(arrow);
        ticks(1);
    }
};

TEST_F(CarPreviewTest, PagingWrapsAndALockedCarKeepsTheRaceCarWithoutStartOrSwatches) {
    menus::CarPreviewScreen* cars = openCars();
    ASSERT_NE(cars, nullptr);
    EXPECT_EQ(cars->current, 0) << "car 1 stands first in the car order";
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_TRUE(cars->itemCentre(menus::kTextStart, x, y));

    page(menus::kTextPrevious);
    // current is a position in the car order and shownCar() the number of the car there; the two
    // can differ, as position 3 holding car 9 shows below.
    EXPECT_EQ(cars->current, menus::kCarCount - 1) << "from the first back to the last";
    EXPECT_EQ(cars->shownCar(), 31);
    EXPECT_EQ(setup().raceCar[0], 1) << "car 31 is locked: the race keeps car 1";
    EXPECT_FALSE(cars->paintChoice);
    EXPECT_FALSE(cars->itemCentre(menus::kTextStart, x, y));
    for (int32_t k = 0; k < menus::kPaintCount; ++k) {
        EXPECT_FALSE(reachable(swatch(*cars, k))) << k;
    }

    page(menus::kTextNext);
    EXPECT_EQ(cars->current, 0) << "from the last on to the first";
    for (int32_t k = 0; k < 3; ++k) {
        page(menus::kTextNext);
    }
    EXPECT_EQ(cars->shownCar(), 9);
    EXPECT_EQ(setup().raceCar[0], 9);
    EXPECT_TRUE(cars->itemCentre(menus::kTextStart, x, y));
}

TEST_F(CarPreviewTest, APaintIsChosenAtOnceCarriedToTheNextCarScreenAndResetOnAnotherCar) {
    menus::CarPreviewScreen* cars = openCars();
    ASSERT_EQ(cars->paintCount, menus::kPaintCount);
    for (int32_t k = 0; k < menus::kPaintCount; ++k) {
        EXPECT_EQ(swatch(*cars, k).x1, swatch(*cars, 0).x1 + 60 * k) << "side by side from the left";
    }
    EXPECT_EQ(cars->paintColours[0], menus::kFirstPaint);

    // One tap and one tick reach the preview model, the race setup and the remembered paint
    // together, while the screen stays in its running phase.
    tapSwatch(*cars, 2);
    EXPECT_EQ(cars->previewModel->colourIndex, 2);
    EXPECT_EQ(setup().racePaint[0], 2);
    EXPECT_EQ(setup().lastPaint, 2);
    EXPECT_EQ(cars->phase, menus::kPhaseRunning) << "no leave delay";

    tapItem(252);
    ticks(1);
    tapItem(251);
    ticks(1);
    // The earlier pointer refers to the first car screen; a new one is on top now, so it is
    // fetched again before use.
    cars = dynamic_cast<menus::CarPreviewScreen*>(top());
    ASSERT_NE(cars, nullptr);
    ticks(1);
    EXPECT_EQ(setup().racePaint[0], 2) << "the same car keeps its paint on a new car screen";
    EXPECT_EQ(cars->previewModel->colourIndex, 2);

    // Next and then Previous ends on the same car, yet its paint falls back to 0, because showing
    // the car in between resets racePaint and lastPaint.
    page(menus::kTextNext);
    page(menus::kTextPrevious);
    EXPECT_EQ(setup().racePaint[0], 0) << "another car was shown: the first paint again";
    EXPECT_EQ(setup().lastPaint, 0);
}

TEST_F(CarPreviewTest, ACarWithoutAMenuModelShowsNoCarAndOnlyItsFirstPaint) {
    app().carModels[1].reset();
    // A remembered paint of 2 would otherwise carry over to the new screen; without a model there
    // is one paint, so the race paint must fall to 0.
    setup().lastPaint = 2;
    menus::CarPreviewScreen* cars = openCars();
    EXPECT_EQ(cars->previewModel, nullptr);
    EXPECT_EQ(cars->paintCount, 1);
    EXPECT_FALSE(cars->paintChoice);
    EXPECT_EQ(setup().racePaint[0], 0);
    for (int32_t k = 0; k < menus::kPaintCount; ++k) {
        EXPECT_FALSE(reachable(swatch(*cars, k))) << k;
    }
    ticks(3);  // drawn without a car, under the sanitizers
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_TRUE(cars->itemCentre(menus::kTextStart, x, y)) << "the car can still be raced";
}

TEST_F(CarPreviewTest, TheFourthTabInPortraitAndTheFourthItemInLandscapeCannotBeTouched) {
    const menus::CarPreviewScreen* cars = openCars();
    EXPECT_FALSE(reachable(*cars->findZone(kFourthItem)));
    EXPECT_TRUE(reachable(*cars->findZone(kFourthTab)));
    // The screen is dropped before the orientation changes, so the second one is opened in the
    // landscape layout. cars is stale until openCars() assigns it again.
    app().states.clearStates();
    setOrientation(4);
    cars = openCars();
    EXPECT_FALSE(reachable(*cars->findZone(kFourthTab)));
    EXPECT_TRUE(reachable(*cars->findZone(kFourthItem)));
}

}  // namespace
