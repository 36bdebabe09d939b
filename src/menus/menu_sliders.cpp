// The two slider widgets. Each places its own touch regions, changes its
// value from taps on its buttons and drags of its knob, and draws itself.

#include <algorithm>

#include "content/sprite_bank.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/ui_helpers.h"
#include "menus/menu_frames.h"
#include "menus/menu_screen.h"

namespace menus {
namespace {

constexpr int32_t kBarWidth = 150;
constexpr int32_t kButtonGap = 85;  // from the bar's centre to the inner edge of a button
constexpr int32_t kKnobReach = 15;  // the knob's region reaches this far above and below it
constexpr int32_t kVerticalTravel = 120;
constexpr int32_t kVerticalBank = 8;  // frame 6 the track, 7 the knob
constexpr uint32_t kDisabledSlider = 0x100000;

// The slider's buttons are the page arrows of the menu bank.
constexpr int32_t kLess = kPreviousArrow;
constexpr int32_t kMore = kNextArrow;
// Bank 8's frames.
constexpr int32_t kVerticalTrack = 6;
constexpr int32_t kVerticalKnob = 7;

bool anyDragging(std::span<const core::TouchZone> zones) {
    return std::any_of(zones.begin(), zones.end(), [](const core::TouchZone& zone) { return zone.dragging; });
}

// Places a region, or makes it unreachable.
void placeRegion(MenuScreen& screen, int32_t region, bool reachable, int32_t x, int32_t y, int32_t w, int32_t h) {
    screen.setZoneRect(region, x, y, reachable ? w : -1, reachable ? h : -1);
}

}  // namespace

void MenuScreen::drawHorizontalSlider(int32_t k, bool enabled, int32_t cx, int32_t cy, int32_t min, int32_t max,
                                      int32_t* value) {
    int32_t bw = 0;
    int32_t bh = 0;
    int32_t kw = 0;
    int32_t kh = 0;
    frameSize(kLess, bw, bh);
    frameSize(kSliderKnob, kw, kh);
    const int64_t range = int64_t{max} - min;
    const int32_t travel = kBarWidth - kw;
    // bounded: a slider with no range, or a knob as wide as the bar, would
    // divide by zero; it takes no value and cannot be touched
    const bool usable = value != nullptr && range > 0 && travel > 0;
    if (usable) {
        *value = std::clamp(*value, min, max);
    }
    const int32_t left = cx - kBarWidth / 2;
    int32_t knobX = left + (usable ? static_cast<int32_t>((int64_t{*value} - min) * travel / range) : 0);
    const int32_t base = k * 3 + tabCount + itemCount;
    const bool reachable = enabled && usable;
    placeRegion(*this, base, reachable, cx - bw - kButtonGap, cy - bh / 2, bw, bh);
    placeRegion(*this, base + 1, reachable, cx + kButtonGap, cy - bh / 2, bw, bh);
    placeRegion(*this, base + 2, reachable, knobX, cy - kh / 2 - kKnobReach, kw, kh + 2 * kKnobReach);
    core::TouchZone* knob = findZone(base + 2);
    if (usable) {
        // A tap on a button reaches here through onCommand, the frame after.
        if (chosenId + tabCount == base || chosenId + tabCount == base + 1) {
            const bool less = chosenId + tabCount == base;
            *value = less ? std::max(*value - 1, min) : std::min(*value + 1, max);
            chosenId = -1;
            playMenuEffect(app, kEffectClick);
        }
        if (knob != nullptr && (knob->pressed || knob->dragging)) {
            if (!anyDragging(touchZones())) {
                knob->dragging = true;
            }
            const core::PointerEvent& pen = core::stylus().pointer;
            knobX = std::clamp(pen.x - knob->grabX, left, left + travel);
            if (pen.dx != 0) {
                playMenuEffect(app, kEffectClick);
            }
            *value = min + static_cast<int32_t>(int64_t{knobX - left} * range / travel);
        }
    }
    const content::SpriteBank* parts = menuBank();
    if (parts == nullptr) {
        return;
    }
    const uint32_t flags = enabled ? 0 : kDisabledSlider;
    const core::TouchZone* less = findZone(base);
    const core::TouchZone* more = findZone(base + 1);
    const bool dragged = knob != nullptr && knob->dragging;
    content::drawBankFrame(*parts, less != nullptr && less->pressed ? kLess + 1 : kLess, cx - bw / 2 - kButtonGap, cy,
                           flags);
    content::drawBankFrame(*parts, kSliderBar, cx, cy, flags);
    content::drawBankFrame(*parts, dragged ? kSliderKnobDragged : kSliderKnob, knobX + kw / 2, cy, flags);
    content::drawBankFrame(*parts, more != nullptr && more->pressed ? kMore + 1 : kMore, cx + bw / 2 + kButtonGap, cy,
                           flags);
}

void MenuScreen::drawVerticalSlider(int32_t cx, int32_t cy, int32_t min, int32_t max, int32_t* value) {
    const content::SpriteBank* parts = bank(kVerticalBank);
    int32_t kw = 0;
    int32_t kh = 0;
    core::bankFrameSize(parts, kVerticalKnob, kw, kh);
    const int64_t range = int64_t{max} - min;
    const int64_t step = range > 0 ? (kVerticalTravel - kh) / range : 0;
    // bounded: no range, or more values than the travel has pixels, would
    // divide by zero; such a slider takes no value and cannot be touched
    const bool usable = value != nullptr && step > 0;
    if (usable) {
        *value = std::clamp(*value, min, max);
    }
    const int32_t top = cy - kVerticalTravel / 2;
    int32_t knobTop = top + (usable ? static_cast<int32_t>((int64_t{*value} - min) * step) : 0);
    const int32_t region = tabCount + itemCount;
    placeRegion(*this, region, usable, cx - kw / 2, knobTop - 16, kw, kh + 30);
    core::TouchZone* knob = findZone(region);
    if (usable && knob != nullptr && (knob->pressed || knob->dragging)) {
        if (!anyDragging(touchZones())) {
            knob->dragging = true;
        }
        const core::PointerEvent& pen = core::stylus().pointer;
        knobTop = std::clamp(pen.y - knob->grabY, top, top + kVerticalTravel - kh);
        if (pen.dy != 0) {
            playMenuEffect(app, kEffectClick);
        }
        // bounded: the last step may reach past the maximum
        *value = static_cast<int32_t>(std::min<int64_t>(min + (knobTop - top) / step, max));
    }
    if (parts != nullptr) {
        content::drawBankFrame(*parts, kVerticalTrack, cx, cy, 0);
        content::drawBankFrame(*parts, kVerticalKnob, cx, knobTop + kh / 2, 0);
    }
}

}  // namespace menus
