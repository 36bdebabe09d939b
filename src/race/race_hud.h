#pragma once
// The HUD over the race: the player's place, the speed panel with score,
// gear and rev needle, the minimap, the sliding standings window, the
// sliding lap panel with the lap message, the lap counter and the mission
// indicators. Everything is 2D drawing with sprite bank 3 and the HUD fonts.

#include <cstddef>
#include <cstdint>

namespace content {
struct SpriteBank;
}

namespace race {

class RaceSession;

constexpr int32_t kHudBank = 3;
constexpr int32_t kHudLabelFont = 13;
constexpr int32_t kHudNumberFont = 17;
constexpr int32_t kNameFont = 22;
constexpr int32_t kMessageTextFont = 24;
constexpr int32_t kRaceMessageFont = 25;
constexpr int32_t kMinimapScale = 1587;  // track units per minimap pixel
constexpr int32_t kMinimapX = 39;        // the minimap's centre on the screen
constexpr int32_t kMinimapY = 91;

// Nothing during countdown steps 0 to 2.
void drawRaceHud(RaceSession& session);
// A rectangle in the colour and, with a value, the value alone (alignment
// 2 right, else centred) or the label left and the value right.
void drawHudField(RaceSession& session, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                  const char* label, const char* value, int32_t alignment);
void drawStandingsRow(RaceSession& session, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                      int32_t carIndex);
// A bar of percent of 160 pixels centred on x, at the fixed height 63.
void drawProgressBar(RaceSession& session, int32_t centreX, int32_t percent);
void drawMinimap(RaceSession& session);

// The slide of a window shown for `shown` frames with t frames left: in
// over its first 10 frames, out over its last 10, `step` pixels a frame.
int32_t slideOffset(int32_t t, int32_t shown, int32_t step);
// The name shortened to fit maxWidth in the font: a name that fits is kept
// whole, one that does not ends in "..." with as many of its characters as
// leave it narrower. Never writes before the name or past the capacity.
void shortenName(const content::SpriteBank& font, const char* name, char* out, size_t capacity, int32_t maxWidth);
// The rev needle's angle in radians for an engine speed.
double revNeedleAngle(int32_t rpm);
// The speed shown: |model speed| in km/h, truncated.
int32_t shownSpeed(int32_t modelSpeed);

}  // namespace race
