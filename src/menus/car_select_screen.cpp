// The car screen of the single-race set-up: the cars in the car order from
// the race's car, with its paints; the preview follows the page every
// update before the set-up's update runs.

#include <algorithm>
#include <array>

#include "core/game_app.h"
#include "menus/car_preview_screen.h"
#include "menus/career_tables.h"
#include "menus/race_setup_screens.h"

namespace menus {
namespace {

constexpr TextId kCarTitle = 261;
constexpr TextId kHiddenItem = 32;  // placed, never drawn, acted on by nothing

class CarSelectScreen final : public CarPreviewScreen {
public:
    explicit CarSelectScreen(core::GameApp& owner) : CarPreviewScreen(owner) {
        count = kCarCount;
        const auto& order = carOrder();
        const auto at = std::find(order.begin(), order.end(), owner.raceSetup.raceCar[0]);
        current = at != order.end() ? static_cast<int32_t>(at - order.begin()) : 0;
        paintChoice = true;
    }

    void update() override {
        setPreviewCar();
        layoutExtras();
        CarPreviewScreen::update();
    }

protected:
    void defineItems() override {
        defineTables(tabList, itemList);
        titleTextId = kCarTitle;
        currentTab = 1;
        headerRegions = 1;
        extraRegions = kPaintCount;
    }

private:
    std::array<MenuItem, 4> tabList = kRaceSetupTabs;
    std::array<MenuItem, 5> itemList = {
        menuItem(kTextStart, 0, 1, 2),  menuItem(kTextPrevious, 0, 1, 2), menuItem(kTextNext, 0, 1, 2),
        menuItem(kHiddenItem, 0, 1, 2), menuItem(kTextBack, 0, 7, 8),
    };
};

}  // namespace

core::GameState* createCarSelectScreen(core::GameApp& app) {
    return new CarSelectScreen(app);
}

}  // namespace menus
