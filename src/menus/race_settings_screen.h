#pragma once
// The race settings of the single-race set-up: the race mode, one page a
// mode, with its laps and opponents on two sliders. What each mode's
// sliders allow is one rule, which the screen shows and stores.

#include <array>
#include <cstdint>

#include "menus/carousel_screen.h"
#include "menus/race_setup_screen.h"

namespace menus {

// The laps and opponents a race mode allows: the values it fixes, and each
// within its slider's range. A mode outside 0..3 is taken as mode 0.
void keepToRaceMode(int32_t mode, int32_t& laps, int32_t& opponents);

class RaceSettingsScreen final : public CarouselScreen {
public:
    // The page of the race's mode (the first for a career event's or any
    // other mode), its opponents (7 for none, but in a time trial) and laps.
    explicit RaceSettingsScreen(core::GameApp& app);
    // The mode, laps and opponents go to the race set-up whichever way the
    // screen is left.
    ~RaceSettingsScreen() override;

    void draw() override;

    int32_t opponents = 0;
    int32_t laps = 0;

protected:
    void defineItems() override;
    // Each page starts from its mode's opponents and 3 laps.
    void refreshPage(int32_t region, int32_t flags) override;

private:
    // The mode of the page shown.
    int32_t pageMode() const;
    void storeRaceSettings();
    void drawSliderLabel(content::SpriteBank& font, TextId label, int32_t value, int32_t y);

    std::array<MenuItem, 4> tabList = kRaceSetupTabs;
    std::array<MenuItem, 4> itemList = kSetupCarouselItems;
};

}  // namespace menus
