#pragma once
// The icon shown for a while in the middle of the screen, which the race
// script's commands show and hide and the race step times out. Drawing it
// belongs to the HUD.

#include <cstdint>

namespace race {

class RaceSession;

constexpr int32_t kIconBank = 3;         // the race HUD's sprite bank
constexpr int32_t kFirstIconFrame = 10;  // icon i is frame i + 10

// Icon i (-1: no icon, only the timing) for `ticks` ticks, centred and
// raised 90 pixels above the middle of the screen. Nothing for an icon
// that is not below the bank's frame count. The first argument is not read.
void showTimedIcon(RaceSession& session, int32_t ignored, int32_t icon, int32_t ticks);
void hideTimedIcon(RaceSession& session);
// One race update: a shown icon's timer runs down and the icon goes at 0.
void tickTimedIcon(RaceSession& session);

}  // namespace race
