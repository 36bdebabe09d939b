// Stand-ins until the results screens are built. The results of a single
// race show the standings as text under three buttons, restart, watch the
// replay and back to the menus, which leave the race that way; a tap
// anywhere leaves the end of a two-player race for the menus.

#include "menus/results_screen.h"

#include <array>
#include <cstdio>

#include "content/bank_text.h"
#include "content/canvas2d.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/race_load.h"
#include "core/ui_helpers.h"
#include "menus/stand_in_screen.h"
#include "race/race_session.h"
#include "sim/car.h"

namespace menus {
namespace {

constexpr int32_t kFont = 22;
constexpr int32_t kButtonHeight = 30;
constexpr int32_t kMargin = 10;
constexpr int32_t kRowHeight = 16;

struct Choice {
    core::TextId label;
    bool restart;
    bool replay;
};
constexpr std::array<Choice, 3> kChoices = {{{kResultsRestart, true, false},
                                             {kResultsReplay, true, true},
                                             {kResultsBack, false, false}}};

class RaceEndScreen : public StandInScreen {
public:
    explicit RaceEndScreen(core::GameApp& app) : StandInScreen(app, core::kKindMenuScreen) {}
    void penUp() override { core::leaveRace(app, false, false); }  // deletes this screen
};

class RaceResultsScreen final : public RaceEndScreen {
public:
    RaceResultsScreen(core::GameApp& owner, int32_t bestLapTime, int32_t position)
        : RaceEndScreen(owner), bestLapTime(bestLapTime), position(position) {}

    void draw() override;
    void penUp() override;

    int32_t bestLapTime;
    int32_t position;
};

// Left, top, right and bottom of choice k, inclusive.
std::array<int32_t, 4> buttonRect(size_t k) {
    const core::Display& d = core::display();
    const int32_t width = (d.gameWidth - 4 * kMargin) / 3;
    const int32_t left = kMargin + static_cast<int32_t>(k) * (width + kMargin);
    const int32_t top = d.gameHeight - kMargin - kButtonHeight;
    return {left, top, left + width - 1, top + kButtonHeight - 1};
}

void RaceResultsScreen::draw() {
    content::Canvas2D& canvas = app.spriteSet.canvas;
    const core::Display& d = core::display();
    canvas.colour = 0xC0000000;
    content::blendRect2D(canvas, 0, 0, d.gameWidth, d.gameHeight);
    content::SpriteBank* font = content::loadedBank(app.spriteSet, kFont);
    if (font == nullptr) {
        return;
    }
    if (const race::RaceSession* session = app.raceSession.get()) {
        for (int32_t i = 0; i < session->carCount; ++i) {
            const sim::Car* car = session->carList[static_cast<size_t>(session->standingsOrder[static_cast<size_t>(i)])];
            char row[64];
            std::snprintf(row, sizeof row, "%d. %s", i + 1,
                          car != nullptr && car->driverName != nullptr ? car->driverName : "");
            content::drawText(*font, row, 2 * kMargin, 2 * kMargin + i * kRowHeight, 0, 0);
        }
    }
    for (size_t k = 0; k < kChoices.size(); ++k) {
        const std::array<int32_t, 4> r = buttonRect(k);
        canvas.colour = 0xA0FFFFFF;
        content::blendRect2D(canvas, r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1);
        core::drawTextId(*font, kChoices[k].label, (r[0] + r[2]) / 2, (r[1] + r[3]) / 2,
                         content::kAnchorCentreX | content::kAnchorCentreY);
    }
}

void RaceResultsScreen::penUp() {
    const core::PointerEvent& pen = core::stylus().pointer;
    for (size_t k = 0; k < kChoices.size(); ++k) {
        const std::array<int32_t, 4> r = buttonRect(k);
        if (core::pointInRect(r.data(), pen.x, pen.y)) {
            core::leaveRace(app, kChoices[k].restart, kChoices[k].replay);  // deletes this screen
            return;
        }
    }
}

class NetworkRaceEndScreen final : public RaceEndScreen {
public:
    using RaceEndScreen::RaceEndScreen;
};

}  // namespace

core::GameState* createRaceResultsScreen(core::GameApp& app, int32_t bestLapTime, int32_t position) {
    return new RaceResultsScreen(app, bestLapTime, position);
}

core::GameState* createNetworkRaceEndScreen(core::GameApp& app) {
    return new NetworkRaceEndScreen(app);
}

bool resultsChoicePoint(const core::GameState* state, int32_t textId, int32_t& x, int32_t& y) {
    if (dynamic_cast<const RaceResultsScreen*>(state) == nullptr) {
        return false;
    }
    for (size_t k = 0; k < kChoices.size(); ++k) {
        if (kChoices[k].label == textId) {
            const std::array<int32_t, 4> r = buttonRect(k);
            x = (r[0] + r[2]) / 2;
            y = (r[1] + r[3]) / 2;
            return true;
        }
    }
    return false;
}

}  // namespace menus
