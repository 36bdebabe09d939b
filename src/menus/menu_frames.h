#pragma once
// The frames of the menu bank (bank 21) that the menu screens place and
// draw; items are drawn from their top centre, tabs and the title bar from
// their top-left corner, arrows and slider parts from their centre.

#include <cstdint>

namespace menus {

enum MenuFrame : int32_t {
    kStartPortrait = 1,
    kStartLandscape = 3,  // frames 1 and 2 become 3 and 4 on the wide screen
    kBackButton = 7,
    kResumeButton = 9,
    kTitleBar = 11,
    kCornerButton = 12,
    kTabPortrait = 15,
    kTabLandscape = 16,
    kTabLitPortrait = 17,
    kTabLitLandscape = 18,
    kFirstRow = 39,
    kMiddleRow = 40,
    kLastRow = 41,
    kNamePlate = 42,  // the name plate of the car and track screens, drawn from its centre
    kScrollUp = 45,
    kScrollDown = 46,
    kSmallButton = 51,
    kFieldFrame = 53,
    kPreviousArrow = 54,  // its lit frame follows it
    kNextArrow = 56,      // its lit frame follows it
    kSliderBar = 58,
    kSliderKnob = 59,
    kSliderKnobDragged = 60,
    kLock = 64,
};

}  // namespace menus
