/*
 * Builds one race script block for each demo track and packs them into a single byte buffer. A
 * block has two lists that refer to each other by index: wp records placed along the track, and sc
 * command lists that the start and zone records name through scriptIndex. Two of those command
 * lists in turn carry the wp index of their zone, so the order in which both lists are filled is
 * part of the data. Positions are worked out from the track's geometry and converted to scene axes
 * on the way in.
 */
#include "packbuild/demo_race_scripts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "packbuild/track_generator.h"

namespace packbuild {
namespace {

// Record kinds and zone shapes of the race script.
constexpr int16_t kIndexedKind = 0;
constexpr int16_t kZoneKind = 2;
constexpr int16_t kStartKind = 4;
constexpr int16_t kCheckpointKind = 5;
constexpr int16_t kCircle = 1;
constexpr int16_t kBox = 2;
constexpr int16_t kFiresInside = 4;

constexpr int kGridSlots = 8;
constexpr double kGridRowSpacing = 900;  // world units between rows of two
constexpr double kGridFirstRow = 500;    // the first row's distance behind the start line
constexpr double kGridLateral = 400;

// The commands of the script's sc records, in order.
enum ScRecordIndex : int16_t { kStartCommands, kIconCommands, kWeatherCommands };
// Counts the wp records pushed before the circle zone: the start is 0, the grid 1 to 8, the
// checkpoints 9 to 11, so the circle is 12 and the box 13. Adding or moving a push in
// demoRaceScript means changing this sum.
constexpr int16_t kIconZoneRecord = 1 + kGridSlots + 3;
constexpr int16_t kWeatherZoneRecord = kIconZoneRecord + 1;
constexpr int16_t kTimedIcon = 2;  // frame 12 of the HUD bank
constexpr int16_t kIconTicks = 45;
constexpr int16_t kWeatherKind = 2;
constexpr int16_t kWeatherChance = 60;  // percent
constexpr int16_t kWeatherSeconds[2] = {10, 30};

// The largest magnitude a script position keeps: the game saturates beyond.
constexpr float kLargestPosition = 65535.0f;

std::array<float, 3> scriptPosition(const TrackPlace& place) {
    const ScenePoint p = toSceneAxes(place.point);
    const std::array<float, 3> v = {p.x, p.y, p.z};
    for (const float c : v) {
        // The test runs on the converted axes and also refuses the limit itself, so the build
        // stops instead of writing a record that would land elsewhere.
        if (std::fabs(c) >= kLargestPosition) {
            std::fprintf(stderr, "packbuild: a race script position (%g) lies beyond what the game keeps\n", c);
            std::abort();
        }
    }
    return v;
}

ScriptWp record(int16_t kind, int16_t scriptIndex, const TrackPlace& place) {
    ScriptWp wp;
    wp.kind = kind;
    wp.scriptIndex = scriptIndex;
    wp.position = scriptPosition(place);
    return wp;
}

}  // namespace

ScriptBlockImage demoRaceScript(int number) {
    const DemoTrack& track = demoTrack(number);
    ScriptBlockImage script;
    ScriptWp start = record(kStartKind, kStartCommands, startPlace(track));
    script.wp.push_back(start);
    for (int16_t slot = 0; slot < kGridSlots; ++slot) {
        // Integer division pairs the slots: 0 and 1 sit 500 behind the line, 2 and 3 at 1400, 6
        // and 7 at 3200.
        const double behind = kGridFirstRow + kGridRowSpacing * (slot / 2);
        const double lateral = slot % 2 == 0 ? -kGridLateral : kGridLateral;
        ScriptWp grid = record(kIndexedKind, 0, placeOnTrack(track, -behind, lateral));
        grid.id = slot;
        grid.listA = {slot};
        script.wp.push_back(grid);
    }
    for (const double fraction : {0.25, 0.5, 0.75}) {
        script.wp.push_back(record(kCheckpointKind, 0, placeOnTrack(track, track.mainLength * fraction, 0)));
    }
    ScriptWp circle = record(kZoneKind, kIconCommands, placeOnTrack(track, track.mainLength * 0.15, 0));
    circle.shape = kCircle;
    circle.flags = kFiresInside;
    circle.extentX = 1500.0f;
    script.wp.push_back(circle);
    ScriptWp box = record(kZoneKind, kWeatherCommands, placeOnTrack(track, track.mainLength * 0.6, 0));
    box.shape = kBox;
    box.flags = kFiresInside;
    box.extentX = 1200.0f;
    box.extentZ = 1200.0f;
    script.wp.push_back(box);

    // The entries must stay in ScRecordIndex order, since the wp records select them by that
    // number.
    script.sc = {
        {0, 0, 0, 0, {{205, {kDemoSkyModel}}}},
        {0, 0, 0, 0, {{100, {0, kTimedIcon, kIconTicks}}, {300, {kIconZoneRecord, 1}}}},
        {0,
         0,
         0,
         0,
         {{200, {kWeatherKind, kWeatherKind, kWeatherChance, kWeatherSeconds[0], kWeatherSeconds[1], 0}},
          {300, {kWeatherZoneRecord, 1}}}},
    };
    return script;
}

Bytes writeDemoRaceScripts() {
    // The empty block fills index 0, so with tracks counted from 1 each script's index is its
    // track number.
    std::vector<Bytes> entries = {writeScriptBlock({})};  // no track 0
    for (int t = kFirstDemoTrack; t <= kLastDemoTrack; ++t) {
        entries.push_back(writeScriptBlock(demoRaceScript(t)));
    }
    return writeScriptPack(entries);
}

}  // namespace packbuild
