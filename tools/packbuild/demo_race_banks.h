#pragma once
// The race's pictures: the HUD and in-race buttons of sprite bank 3, the
// finish-view figures of bank 42, the track minimaps and the countdown
// sprite.

#include "packbuild/bank_builder.h"
#include "packbuild/sprite_writer.h"

namespace packbuild {

// The "sprites.bar" entry that holds the countdown: one the race loads.
constexpr int kCountdownSpriteIndex = 6;
// Track units per minimap pixel; the map's x runs mirrored.
constexpr int kMinimapScale = 1587;

void hudBank(BankBuilder& b);
void figureBank(BankBuilder& b);
// The minimap bank of a track (1 to 8): frame 0 centred on the point the
// race draws it at.
void minimapBank(BankBuilder& b, int track);
// The sprite bank of a track's minimap (19, 31 to 37); the track of one, or 0.
int minimapBankOfTrack(int track);
int trackOfMinimapBank(int bank);
// Frames (step - 3) + 4k: "3", "2", "1" and the start, in four fade stages.
SpriteData countdownSprite();

}  // namespace packbuild
