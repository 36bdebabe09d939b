#pragma once
// The demo race scripts of "scripts.bar": entry t is the script of track t
// (1 to 8; entry 0 is an empty block), every position taken from the track
// generator, in the scripts' axes.
//
// Record 0 of each script is the start record (kind 4): its script index 0
// names both the record the race begins from, in the middle of segment 0,
// and sc record 0, the start commands (the sky model). Records 1 to 8 are
// the grid, slots 0 to 7 two abreast behind the start line; then three
// checkpoints at a quarter, half and three quarters of the lap, a circle
// zone that shows a timed icon and a box zone that may change the weather,
// each of which disables itself once it has fired.

#include "packbuild/script_block_writer.h"

namespace packbuild {

constexpr int16_t kDemoSkyModel = 999;

ScriptBlockImage demoRaceScript(int track);
// The whole pack.
Bytes writeDemoRaceScripts();

}  // namespace packbuild
