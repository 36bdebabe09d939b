#pragma once
// The pictures of the carousel screens: the dark stage under their title
// bar, the light that the car screens add behind the turning car, and a map
// of each demo track for the track screens.

#include "packbuild/image.h"
#include "packbuild/track_generator.h"

namespace packbuild::art {

// The stage: as wide as the wide screen's content, as high as the band
// that darkens it; a gradient that ends in a thin line.
constexpr int kStageWidth = 320;
constexpr int kStageHeight = 136;
Image carouselStage();
// The car screens' backdrop, drawn over the stage: opaque, as the car
// screens' header texture is, with a soft light where the car turns.
Image carShowroom();

// The track's routes as roads on a card, seen from above the way the race's
// minimap shows them (x mirrored), turned a quarter when that lets the
// track fill the card better, with the start line marked.
constexpr int kTrackMapWidth = 220;
constexpr int kTrackMapHeight = 78;
Image trackMap(const DemoTrack& track);

}  // namespace packbuild::art
