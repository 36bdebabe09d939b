/*
 * Draws the race display over the scene from the player's car, the session's timers and the
 * selected career event. drawRaceHud collects the sprite banks in a Hud and chooses the panels,
 * whose texts are partly placed by records in the artwork, read through moduleOffset. The
 * standings window and the lap panel count their own timers down while they are drawn, so a second
 * call in a frame would run them twice as fast. The small text, number and frame helpers skip a
 * bank that is not loaded, so a missing font leaves out its own texts and the rest is still drawn.
 */
#include "race/race_hud.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/text_format.h"
#include "content/bank_text.h"
#include "content/canvas2d.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/text_manager.h"
#include "menus/career.h"
#include "race/race_session.h"
#include "race/race_tick.h"
#include "sim/car.h"
#include "sim/track_path.h"

namespace race {
namespace {

constexpr int32_t kAnchorRightMiddle = content::kAnchorRight | content::kAnchorCentreY;
constexpr int32_t kAnchorCentred = content::kAnchorCentreX | content::kAnchorCentreY;
constexpr uint32_t kPlayerRowColour = 0xFF842929;
constexpr uint32_t kRowColour = 0xFF747474;
constexpr uint32_t kDarkRowColour = 0xFF535353;
constexpr uint32_t kPlaceSquareColour = 0x77000000;
constexpr uint32_t kMinimapBoxColour = 0x44000000;
constexpr int32_t kStandingsShown = 120;
constexpr int32_t kLapPanelShown = 80;
// drawLapPanel stops its count here. At 66 the panel is fully in view, as slideOffset gives 0 from
// 70 down to 10, and it shows the running lap time. The panel stays like this until display is set
// to another value.
constexpr int32_t kLapPanelHeld = 66;
constexpr int32_t kLapPanelLapTime = 65;
constexpr int32_t kNeedleLength = 20;
constexpr int32_t kRevLimit = 8000;
constexpr int32_t kStandingSpeed = 5;

// Frames and texts of the HUD.
constexpr int32_t kPlacePanel = 16;
constexpr int32_t kSpeedPanel = 17;
constexpr int32_t kCarDot = 25;
constexpr int32_t kPlayerDot = 26;
constexpr int32_t kAvoidIcon = 41;
constexpr int32_t kCollectIcon = 42;
constexpr core::TextId kPlaceText = 4160;
constexpr core::TextId kLastLapText = 4161;
constexpr core::TextId kLapTimeText = 4162;
constexpr core::TextId kBestSplitText = 4163;
constexpr core::TextId kLapText = 4164;
constexpr core::TextId kSpeedUnitText = 1107;
constexpr core::TextId kPointsText = 4187;

// Banks and screen size, looked up once for each drawRaceHud call. It owns none of the banks, and
// each pointer may be null, so code that reads a bank directly has to test it first.
struct Hud {
    core::GameApp& app;
    content::SpriteBank* frames = nullptr;
    content::SpriteBank* labels = nullptr;
    content::SpriteBank* numbers = nullptr;
    content::SpriteBank* names = nullptr;
    content::SpriteBank* messages = nullptr;
    content::SpriteBank* raceMessages = nullptr;
    int32_t w = 0;
    int32_t h = 0;

    explicit Hud(core::GameApp& a) : app(a) {
        const content::SpriteSet& set = a.spriteSet;
        frames = content::loadedBank(set, kHudBank);
        labels = content::loadedBank(set, kHudLabelFont);
        numbers = content::loadedBank(set, kHudNumberFont);
        names = content::loadedBank(set, kNameFont);
        messages = content::loadedBank(set, kMessageTextFont);
        raceMessages = content::loadedBank(set, kRaceMessageFont);
        w = core::display().gameWidth;
        h = core::display().gameHeight;
    }
};

void text(content::SpriteBank* font, const char* s, int32_t x, int32_t y, int32_t anchor) {
    if (font != nullptr && s != nullptr) {
        content::drawText(*font, s, x, y, anchor, 0);
    }
}

// The buffer is large enough for the short formats used here: -2147483648 takes 11 characters,
// plus one for a space or slash and one for the terminator.
void number(content::SpriteBank* font, const char* format, int32_t n, int32_t x, int32_t y, int32_t anchor) {
    std::array<char, 24> buffer{};
    base::formatText(buffer.data(), buffer.size(), format, {n});
    text(font, buffer.data(), x, y, anchor);
}

void frame(const content::SpriteBank* bank, int32_t f, int32_t x, int32_t y) {
    if (bank != nullptr) {
        content::drawBankFrame(*bank, f, x, y, 0);
    }
}

// The offset of record k of frame f of the HUD bank: where the artwork
// places a text. (0, 0) for a record the frame lacks.
void moduleOffset(const content::SpriteBank* bank, int32_t f, int32_t k, int32_t& x, int32_t& y) {
    x = y = 0;
    if (bank == nullptr || f < 0 || f >= bank->frameCount || k < 0 || k >= bank->frameModuleCounts[f]) {
        return;
    }
    // A record is 6 bytes long, and frameFirst gives the index of the frame's first one. Bytes 1
    // and 2 hold x, bytes 3 and 4 hold y, low byte first. The cast to int16_t restores the sign:
    // the bytes F6 FF read as 0xFFF6, which is -10.
    const uint8_t* r = bank->frameModules + 6 * (bank->frameFirst[f] + k);
    x = static_cast<int16_t>(r[1] | (r[2] << 8));
    y = static_cast<int16_t>(r[3] | (r[4] << 8));
}

int32_t frameWidth(const content::SpriteBank* bank, int32_t f) {
    if (bank == nullptr || f < 0 || f >= bank->frameCount) {
        return 0;
    }
    int32_t rect[4];
    content::getBankFrameRect(*bank, rect, f, 0, 0);
    // A frame without modules counts as 0 wide, and its rectangle is not used.
    return bank->frameModuleCounts[f] == 0 ? 0 : rect[2] - rect[0];
}

void blendRect(core::GameApp& app, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    content::Canvas2D& canvas = app.spriteSet.canvas;
    canvas.colour = colour;
    // Keeps the top 5, 6 and 5 bits of red, green and blue and drops the alpha, which only the
    // 32-bit colour carries. 0xFF842929 becomes 0x8000 + 0x0140 + 0x0005 = 0x8145.
    canvas.colour565 =
        static_cast<uint16_t>(((colour >> 8) & 0xF800) | ((colour >> 5) & 0x07E0) | ((colour >> 3) & 0x1F));
    content::blendRect2D(canvas, x, y, w, h);
}

// The number of cars a place is counted among.
int32_t carsRacing(const RaceSession& session) {
    // In an elimination race the total follows carsRemaining, and so do the number after the slash
    // and the last place the standings window may show. The track is not tested here; drawRaceHud
    // has returned already if there is none.
    return session.track->gameMode == kEliminationRace ? session.track->carsRemaining : session.carCount;
}

const menus::CareerEvent* selectedEvent(const core::GameApp& app) {
    return app.career ? app.career->event(app.career->selectedEvent) : nullptr;
}

// Frame 16 with the numbers at its three anchors: a value, a label and "/n".
void drawCountPanel(const Hud& hud, int32_t x, int32_t y, int32_t value, core::TextId label, int32_t of) {
    frame(hud.frames, kPlacePanel, x, y);
    int32_t ox = 0;
    int32_t oy = 0;
    moduleOffset(hud.frames, kPlacePanel, 1, ox, oy);
    number(hud.numbers, "%d", value, x + ox, y + oy, kAnchorRightMiddle);
    moduleOffset(hud.frames, kPlacePanel, 2, ox, oy);
    text(hud.labels, core::getText(label), x + ox, y + oy, 0);
    moduleOffset(hud.frames, kPlacePanel, 3, ox, oy);
    number(hud.labels, "/%d", of, x + ox, y + oy, content::kAnchorBottom);
}

void drawSpeedPanel(Hud& hud, const sim::Car& car) {
    const int32_t w = hud.w;
    frame(hud.frames, kSpeedPanel, w - 111, 0);
    int32_t x6 = 0, y6 = 0, x5 = 0, y5 = 0, x4 = 0, y4 = 0;
    moduleOffset(hud.frames, kSpeedPanel, 6, x6, y6);
    moduleOffset(hud.frames, kSpeedPanel, 5, x5, y5);
    moduleOffset(hud.frames, kSpeedPanel, 4, x4, y4);
    // Speed and unit share the point w + x6 - 116: the number ends there and the unit begins
    // there, so a longer number grows to the left and the unit stays in place.
    number(hud.numbers, "%d", shownSpeed(car.modelSpeed), w + x6 - 116, y6, kAnchorRightMiddle);
    text(hud.labels, core::getText(kSpeedUnitText), w + x6 - 116, y6, content::kAnchorCentreY);
    std::array<char, 48> score{};
    base::formatText(score.data(), score.size(), "%d %s", {car.score, core::getText(kPointsText)});
    text(hud.messages, score.data(), w + x6 - 126, y6 + 20, kAnchorCentred);
    number(hud.labels, "%d", car.gear, w - 16, y5, 0);
    const double a = revNeedleAngle(car.soundRpm);
    content::Canvas2D& canvas = hud.app.spriteSet.canvas;
    canvas.colour565 = 0xFFFF;
    const int32_t cx = w + x4 - 110;
    // At 0 rpm the angle 4.35 has a cosine of -0.35 and a sine of -0.94, which puts the tip about
    // 7 pixels right of the hub and 18 below it. With rising revs the needle swings clockwise
    // through the left, and at the limit it points up and slightly right.
    content::drawLine2D(canvas, cx, y4, static_cast<int32_t>(cx - kNeedleLength * std::cos(a)),
                        static_cast<int32_t>(y4 - kNeedleLength * std::sin(a)));
}

// Shows up to three places from standingsWindowTop on. The car of a place is searched by
// racePosition; if no car holds the place, carIndex stays -1 and drawStandingsRow draws the bars
// without a text. Rows are 11 pixels high and 12 apart, which leaves a gap of one pixel.
void drawStandingsWindow(RaceSession& session) {
    int32_t& t = session.standingsWindowTimer;
    if (session.app == nullptr || !session.app->assistOverlayShown) {
        --t;  // the assistance overlay holds the window where it is
    }
    // The window slides at the left edge. A timer of 119 gives an offset of 90 and x = -82, from
    // 110 down to 10 the window rests at x = 8, and from 9 down it moves out again.
    const int32_t s = slideOffset(t, kStandingsShown, 10);
    const int32_t last = carsRacing(session);
    const int32_t player = session.track->playerIndex;
    for (int32_t p = session.standingsWindowTop, row = 0; p <= last && p < session.standingsWindowTop + 3; ++p, ++row) {
        int32_t carIndex = -1;
        for (int32_t i = 0; i < session.carCount; ++i) {
            const sim::Car* car = session.carList[static_cast<size_t>(i)];
            if (car != nullptr && car->racePosition == p) {
                carIndex = i;
                break;
            }
        }
        const uint32_t colour = carIndex == player ? kPlayerRowColour : kRowColour;
        drawStandingsRow(session, 8 - s, 24 + 12 * row, session.nameColumnWidth, 11, colour, carIndex);
    }
}

void drawLapPanel(Hud& hud, RaceSession& session, const sim::Car& car) {
    Checkpoints& timing = session.checkpoints;
    int32_t& t = timing.display;
    if (t != kLapPanelHeld) {
        --t;
    }
    const int32_t s = slideOffset(t, kLapPanelShown, 8);
    // The panel slides at the right edge, so the offset is added. Ten steps of 8 make 80, the
    // panel's width, so at full offset it begins exactly where the screen ends.
    const int32_t x = hud.w + s - 80;
    // The value indexes split and best below, so it is kept within the arrays whatever the
    // checkpoint counter holds.
    const int32_t next = std::clamp(timing.next, 0, kMaxCheckpoints - 1);
    std::array<char, 24> value{};
    base::formatText(value.data(), value.size(), "%d/%d", {car.lapsCompleted + 1, hud.app.raceSetup.raceLaps});
    drawHudField(session, x, 45, 80, 11, kDarkRowColour, core::getText(kLapText), value.data(), 2);
    // While the count is 65 or more the lap time runs on in the panel; below that the split stored
    // for the next index stands still.
    const int32_t lapTime = t >= kLapPanelLapTime ? raceMilliseconds(car.lapTime) : timing.split[next];
    base::formatRaceTime(static_cast<uint32_t>(lapTime), value.data(), value.size());
    drawHudField(session, x, 57, 80, 11, kRowColour, core::getText(kLapTimeText), value.data(), 1);
    if (timing.shownTime == 0) {
        std::strcpy(value.data(), "--:--.---");
    } else {
        base::formatRaceTime(static_cast<uint32_t>(timing.best[next]), value.data(), value.size());
    }
    drawHudField(session, x, 69, 80, 11, kRowColour, core::getText(kBestSplitText), value.data(), 1);

    // With 3 laps, one completed lap shows 2/3, two show the last-lap text, and three show
    // nothing, as the lap count is reached. In a race of 2 laps the first message is already the
    // last-lap text.
    if (car.lapsCompleted != 0 && session.newLapFlag && car.lapsCompleted < session.track->lapCount) {
        std::array<char, 64> message{};
        if (car.lapsCompleted == session.track->lapCount - 1) {
            base::formatText(message.data(), message.size(), "%s", {core::getText(kLastLapText)});
        } else {
            base::formatText(message.data(), message.size(), "%s %d/%d",
                             {core::getText(kLapText), car.lapsCompleted + 1, hud.app.raceSetup.raceLaps});
        }
        // Placed for the wide screen: partly off an upright one, clipped.
        text(hud.raceMessages, message.data(), 190, 30, content::kAnchorCentreX);
        base::formatRaceTime(static_cast<uint32_t>(session.lapTimeMs), value.data(), value.size());
        text(hud.raceMessages, value.data(), 190, 50, content::kAnchorCentreX);
        // Cleared before draw2DLayer comes to drawTimedIcon, which it calls after the HUD in the
        // same frame.
        session.timedIcon.iconVisible = false;
    }
    // drawRaceHud calls this method only while the count is above 0, so the call whose decrement
    // reaches 0 is the last one that can end the message.
    if (t <= 0) {
        session.newLapFlag = false;
    }
}

// Works only in a career mission with a selected event. Types 12 and 13 show a bar, types 1 and 14
// an icon with the number of props hit, and other types nothing.
void drawMissionIndicators(Hud& hud, RaceSession& session) {
    const menus::CareerEvent* event = selectedEvent(hud.app);
    if (hud.app.raceSetup.raceMode != kCareerMission || event == nullptr) {
        return;
    }
    // With opponents the place panel stands at x = 4 at the same height, so the icon moves right,
    // by the width of the kAvoidIcon frame plus 14. Type 14 uses that same width although it draws
    // another frame.
    const int32_t iconX = hud.app.raceSetup.opponentCount > 0 ? frameWidth(hud.frames, kAvoidIcon) + 14 : 4;
    switch (event->objectiveType) {
        case 12:
            // The bar appears at 15 ticks, already at 15 * 100 / 75 = 20 percent, and reaches 100
            // percent at 75 ticks.
            if (session.statistics.objectiveTicks >= 15) {
                drawProgressBar(session, hud.w / 2, session.statistics.objectiveTicks * 100 / 75);
            }
            break;
        case 13:
            // bounded: an event without a target shows no bar.
            if (session.view.carHitCount > 0 && event->objectiveParamB > 0) {
                // Multiplying first keeps the fraction that whole numbers would lose: 3 hits of 8
                // give 300 / 8 = 37 percent, where 3 / 8 alone would be 0.
                drawProgressBar(session, hud.w / 2, session.view.carHitCount * 100 / event->objectiveParamB);
            }
            break;
        case 1: {
            frame(hud.frames, kAvoidIcon, iconX, 23);
            int32_t rect[4] = {0, 0, 0, 0};
            if (hud.frames != nullptr) {
                content::getBankFrameModuleRect(*hud.frames, rect, kAvoidIcon, 0);
            }
            number(hud.numbers, " %d", session.view.propHitCount, iconX + (rect[2] - rect[0]) - 15, 33,
                   content::kAnchorRight);
            break;
        }
        case 14:
            frame(hud.frames, kCollectIcon, iconX, 23);
            number(hud.numbers, " %d", session.view.propHitCount, iconX + 30, 33, 0);
            break;
        default:
            break;
    }
}

}  // namespace

// The count t runs down from shown to 0; the offset shrinks over the first 10 ticks and grows over
// the last 10. With shown = 80 and step = 8, a count of 79 gives 72, 71 gives 8, 70 to 10 give 0,
// 9 gives 8 and 0 gives 80. shown must be at least 20 for the panel to come to rest between the
// two slides.
int32_t slideOffset(int32_t t, int32_t shown, int32_t step) {
    if (shown - t < 10) {
        return (10 - (shown - t)) * step;
    }
    return t < 10 ? (10 - t) * step : 0;
}

// The factor 4.712389 is 3 pi / 2, spread over 10000 rpm, and 4.35 radians is the angle at 0. An
// engine at 4000 gives 1.885 + 4.35 = 6.235. From 8000 on the angle stays at 3.770 + 4.35 = 8.120;
// only this upper end is limited.
double revNeedleAngle(int32_t rpm) {
    const float r = static_cast<float>(std::min(rpm, kRevLimit));
    return static_cast<double>(r * 4.712389f * 0.0001f) + 4.35;
}

// The sign is dropped, so a car rolling backwards shows a positive speed: -160 shows 135, and 100
// shows 13500 / 160 = 84.
int32_t shownSpeed(int32_t modelSpeed) {
    return std::abs(modelSpeed * 135 / 160);
}

// Copies what fits into capacity and, if the text is wider than maxWidth, cuts it from the end and
// closes it with three dots. A null name becomes an empty string. The result is terminated
// whenever capacity is not 0.
void shortenName(const content::SpriteBank& font, const char* name, char* out, size_t capacity, int32_t maxWidth) {
    if (capacity == 0) {
        return;
    }
    std::strncpy(out, name != nullptr ? name : "", capacity - 1);
    out[capacity - 1] = '\0';
    auto width = [&] {
        int32_t w = 0;
        content::measureText(font, out, &w, nullptr, 0, static_cast<int32_t>(std::strlen(out)) - 1);
        return w;
    };
    if (width() <= maxWidth) {
        return;
    }
    // bounded: a name of fewer than three characters becomes dots from its
    // first character; the dots never start before the name.
    const auto length = static_cast<int32_t>(std::strlen(out));
    int32_t dots = std::max(length - 3, 0);
    // Makes sure that the dots and their terminator fit. From three characters on, dots + 3 is the
    // length itself and below capacity, so this concerns short names in tiny buffers: one
    // character in a buffer of 2 is left as it is.
    if (static_cast<size_t>(dots + 3) >= capacity) {
        return;
    }
    std::memcpy(out + dots, "...", 4);
    // Each turn moves the dots one character to the left: ABCDEFGH starts as ABCDE... and goes on
    // to ABCD... One new dot and a new terminator are enough, as the other two dots are already in
    // place. The loop also runs on at equal width, so the result is narrower than maxWidth or is
    // the dots alone.
    while (dots > 0 && width() >= maxWidth) {
        --dots;
        out[dots] = '.';
        out[dots + 3] = '\0';
    }
}

// alignment counts only without a label: 2 sets the value against the right edge, another number
// at the centre, and the number itself is added to the anchor as its horizontal part. With a
// label, the label stands left and the value right. A null value leaves the bare bar.
void drawHudField(RaceSession& session, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                  const char* label, const char* value, int32_t alignment) {
    blendRect(*session.app, x, y, width, height, colour);
    if (value == nullptr) {
        return;
    }
    content::SpriteBank* font = content::loadedBank(session.app->spriteSet, kNameFont);
    if (label == nullptr) {
        text(font, value, alignment == 2 ? x + width - 3 : x + width / 2, y + 5, alignment + content::kAnchorCentreY);
        return;
    }
    text(font, label, x + 2, y + 6, content::kAnchorCentreY);
    text(font, value, x + width - 2, y + 6, kAnchorRightMiddle);
}

void drawStandingsRow(RaceSession& session, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                      int32_t carIndex) {
    core::GameApp& app = *session.app;
    blendRect(app, x, y, width, height, colour);
    blendRect(app, x, y, 11, 11, kPlaceSquareColour);
    const sim::Car* car =
        carIndex >= 0 && carIndex < session.carCount ? session.carList[static_cast<size_t>(carIndex)] : nullptr;
    content::SpriteBank* font = content::loadedBank(app.spriteSet, kNameFont);
    if (car == nullptr || font == nullptr) {
        return;
    }
    number(font, "%d", car->racePosition, x + 5, y + 5, kAnchorCentred);
    std::array<char, 64> name{};
    // The name starts 16 pixels into the row, so a limit of width - 18 leaves 2 pixels free at the
    // right.
    shortenName(*font, car->driverName, name.data(), name.size(), width - 18);
    text(font, name.data(), x + 16, y + 5, content::kAnchorCentreY);
}

// One percent is 1.6 pixels, so 50 percent makes a bar of 80. It starts 2 pixels inside the box's
// left edge and has 2 pixels of the box above and below it.
void drawProgressBar(RaceSession& session, int32_t centreX, int32_t percent) {
    blendRect(*session.app, centreX - 80, 63, 160, 14, 0xAA000000);
    blendRect(*session.app, centreX - 78, 65, percent * 160 / 100, 10, 0xFFFF0000);
}

void drawMinimap(RaceSession& session) {
    core::GameApp& app = *session.app;
    blendRect(app, 7, 59, 65, 65, kMinimapBoxColour);
    if (session.minimap && session.minimap->spriteBank >= 0) {
        frame(content::loadedBank(app.spriteSet, session.minimap->spriteBank), 0, kMinimapX, kMinimapY);
    }
    const content::SpriteBank* hud = content::loadedBank(app.spriteSet, kHudBank);
    auto dot = [&](const sim::Car& car, int32_t f) {
        // Both coordinates are subtracted: growing x moves a dot to the left and growing z moves
        // it up. The world's origin falls on (kMinimapX, kMinimapY), where the map picture is
        // placed too.
        frame(hud, f, kMinimapX - car.position.x / kMinimapScale, kMinimapY - car.position.z / kMinimapScale);
    };
    const sim::Car* shown = playerCar(session);
    for (int32_t i = 0; i < session.carCount; ++i) {
        const sim::Car* car = session.carList[static_cast<size_t>(i)];
        // A finished opponent leaves the map at the same speed of 5 or less at which drawRaceCars
        // hides its model; the local player's car stays on it.
        if (car == nullptr || (car->flags & sim::kCarNotRacing) != 0 ||
            (car->finished != 0 && (car->flags & sim::kCarLocalPlayer) == 0 && car->modelSpeed <= kStandingSpeed)) {
            continue;
        }
        dot(*car, kCarDot);
    }
    // Drawn after the loop, so that the player's dot lies over the common one and over those of
    // cars close by.
    if (shown != nullptr) {
        dot(*shown, kPlayerDot);
    }
}

void drawRaceHud(RaceSession& session) {
    const sim::Car* car = playerCar(session);
    if (session.app == nullptr || !session.track || car == nullptr || session.view.countdownStep <= 2) {
        return;
    }
    Hud hud(*session.app);
    const core::RaceSetup& setup = hud.app.raceSetup;
    // The timer keeps the place panel and the standings window apart, as both use the upper left
    // corner. Without opponents there is no place to show.
    if (session.standingsWindowTimer <= 0 && setup.opponentCount >= 1) {
        drawCountPanel(hud, 4, 23, car->racePosition, kPlaceText, carsRacing(session));
    }
    drawSpeedPanel(hud, *car);
    drawMinimap(session);
    // The window also waits until countdownTicks is -1, so its timer does not run down before
    // that.
    if (session.view.countdownTicks == -1 && session.standingsWindowTimer > 0) {
        drawStandingsWindow(session);
    }
    // One of three things fills the place at the right: the lap panel while its count runs, the
    // lap time in a mission of objective type 7, or else the lap count.
    if (session.checkpoints.display > 0) {
        drawLapPanel(hud, session, *car);
    } else {
        const menus::CareerEvent* event = selectedEvent(hud.app);
        if (session.track->gameMode == kCareerMission && session.view.countdownTicks <= 0 && event != nullptr &&
            event->objectiveType == 7) {
            std::array<char, 24> value{};
            base::formatRaceTime(static_cast<uint32_t>(raceMilliseconds(car->lapTime)), value.data(), value.size());
            drawHudField(session, hud.w - 80, 45, 80, 11, kRowColour, core::getText(kLapTimeText), value.data(), 1);
        } else {
            const int32_t x = hud.w - frameWidth(hud.frames, kPlacePanel) - 5;
            drawCountPanel(hud, x, 45, car->lapsCompleted + 1, kLapText, session.track->lapCount);
        }
    }
    drawMissionIndicators(hud, session);
}

}  // namespace race
