#pragma once
// The menus over the demo data set: the back buffer, the boot's libraries,
// the texts of a chosen language and the banks the menu screens draw with,
// and a menu screen of the tests' own.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "base/alloc_hooks.h"
#include "menus/menu_screen.h"
#include "support/demo_app_fixture.h"

namespace menus_testing {

using testing_support::demoDataPath;

// A menu screen with given tables. It records each command it acts on when
// the leave delay has run out, and then takes commands again.
class TestScreen : public menus::MenuScreen {
public:
    TestScreen(core::GameApp& app, std::vector<core::MenuItem> tabs, std::vector<core::MenuItem> items)
        : MenuScreen(app), tabList(std::move(tabs)), itemList(std::move(items)) {}

    void resume() override;
    void draw() override;

    // Set before the push.
    int32_t wantedTab = -1;
    int32_t wantedHeaderRegions = 0;
    int32_t wantedExtraRegions = 0;
    core::TextId wantedTitle = core::kNoText;
    int32_t wantedHeaderOffset = 0;
    int32_t wantedFirstRowY = -1;
    // Places the extra regions after the base layout: {region, x, y, w, h}.
    std::vector<std::array<int32_t, 5>> extraPlaces;

    // Drawn after the screen, every frame: the widgets under test.
    std::function<void(TestScreen&)> drawWidgets;

    std::vector<core::TextId> acted;  // chosen commands, when acted on
    int32_t resumes = 0;

protected:
    void updateLeaving() override;
    void defineItems() override;
    void layoutExtras() override;

private:
    std::vector<core::MenuItem> tabList;
    std::vector<core::MenuItem> itemList;
};

// Allocations through the hooks fail while it lives; frees still go back.
class NoMemory {
public:
    NoMemory();
    NoMemory(const NoMemory&) = delete;
    NoMemory& operator=(const NoMemory&) = delete;
    ~NoMemory();

private:
    base::AllocHooks saved;
};

class MenuFixture : public testing_support::DemoAppFixture {
protected:
    void SetUp() override;
    // A pen down and up at a game position, as the window would give them.
    void tap(int32_t x, int32_t y);
    // A tap on the middle of the top screen's tab or item labelled textId.
    void tapItem(core::TextId textId);
    // A tap on the button of the message box on top labelled textId.
    void tapBoxButton(core::TextId textId);
    // The menu sound that plays, -1 none since the last forgetEffects.
    int32_t lastEffect();
    void forgetEffects();
    // Layout modes: 2 landscape, 4 portrait.
    void setOrientation(int32_t mode);
    // Writes the language pack of the demo texts with some replaced.
    void writeTexts(const std::map<core::TextId, std::string>& replaced, uint8_t language);
    // The same, made the language in use and loaded.
    void useTexts(const std::map<core::TextId, std::string>& replaced, uint8_t language = 0);
    core::GameState* top() { return app().states.top(); }
    menus::MenuScreen* topMenu() { return dynamic_cast<menus::MenuScreen*>(top()); }
    // A test screen, not pushed yet.
    TestScreen* newTestScreen(std::vector<core::MenuItem> tabs, std::vector<core::MenuItem> items);
};

}  // namespace menus_testing
