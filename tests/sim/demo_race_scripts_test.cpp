// The demo race scripts as the game reads them, against the tracks they
// belong to.

#include "packbuild/demo_race_scripts.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "packbuild/demo_objects.h"
#include "packbuild/track_generator.h"
#include "sim/script_block.h"
#include "support/app_fixture.h"
#include "support/temp_folder.h"

namespace {

// A script position back in track axes, as the race converts it.
packbuild::TrackPoint trackPointOf(const math::Vec3Q15& p) {
    // Positions are fixed point with 15 fraction bits, and the shift drops the fraction. Script x
    // is negated, while script y and z change places. The shift rounds down before the negation,
    // so 1.5 in p[0] becomes -1, while -1.5 in p[2] becomes -2.
    return {-(p[0] >> 15), p[2] >> 15, p[1] >> 15};
}

// Gives the side of the line from a to b on which p lies, seen on the ground plane with height
// left out; 0 means on the line. For a = (0, 0), b = (0, 10) and p = (5, 5) in x and z it is 0 * 5
// - 10 * 5 = -50. The products are 64-bit because two differences above 46340 would overflow 32
// bits.
int64_t cross(const packbuild::TrackPoint& a, const packbuild::TrackPoint& b, const packbuild::TrackPoint& p) {
    return int64_t{b.x - a.x} * (p.z - a.z) - int64_t{b.z - a.z} * (p.x - a.x);
}

// Whether the point lies strictly inside the ground quad of a segment:
// between the walls (cross-section points 1 and 7) of its two slices, on
// none of its four edges.
bool strictlyInside(const packbuild::TrackSlice& from, const packbuild::TrackSlice& to,
                    const packbuild::TrackPoint& p) {
    // The corners go round the outline: out along point 1 and back along point 7. Listing them by
    // slice instead would make two edges cross, and the sign test would fail for points inside.
    const std::array<packbuild::TrackPoint, 4> quad = {from.points[1], to.points[1], to.points[7], from.points[7]};
    int positive = 0;
    int negative = 0;
    for (size_t k = 0; k < quad.size(); ++k) {
        const int64_t c = cross(quad[k], quad[(k + 1) % quad.size()], p);
        positive += c > 0 ? 1 : 0;
        negative += c < 0 ? 1 : 0;
    }
    // Either sign will do, since it depends only on which way round the corners run. A point on an
    // edge gives 0, which counts for neither side, so it can't reach four.
    return positive == 4 || negative == 4;
}

// The main-route segments that hold the point.
std::set<int32_t> segmentsHolding(const packbuild::DemoTrack& track, const packbuild::TrackPoint& p) {
    std::set<int32_t> held;
    for (size_t i = 0; i < track.main.size(); ++i) {
        // The modulo pairs the last slice with slice 0, so the segment that closes the lap is
        // searched too.
        if (strictlyInside(track.main[i], track.main[(i + 1) % track.main.size()], p)) {
            held.insert(track.main[i].segment);
        }
    }
    return held;
}

// Writes freshly built scripts into a temporary folder that stands as the program folder, so
// loadScriptBlock reads them by the same path the game uses.
class DemoRaceScriptsTest : public testing_support::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        folder.useAsProgramFolder();
        testing_support::writeBytes(folder.file("scripts.bar"), packbuild::writeDemoRaceScripts());
    }
    testing_support::TempFolder folder;
};

TEST_F(DemoRaceScriptsTest, EveryTrackStartsInsideSegmentZeroWithItsGridCheckpointsAndZonesOnTheRoad) {
    std::set<int32_t> objectIds;
    for (const auto& [id, model] : packbuild::demoModels()) {
        objectIds.insert(id);
    }
    for (int t = packbuild::kFirstDemoTrack; t <= packbuild::kLastDemoTrack; ++t) {
        SCOPED_TRACE("track " + std::to_string(t));
        const packbuild::DemoTrack& track = packbuild::demoTrack(t);
        sim::ScriptBlock b;
        ASSERT_EQ(sim::loadScriptBlock(b, t), sim::kScriptOk);

        // The start record: the first of kind 4 names itself and the start commands.
        int32_t s = -1;
        // Takes the first start record whose scriptIndex is not negative. That one number then
        // indexes both wpRecords and scRecords, so it is checked against both counts before use.
        for (int32_t i = 0; i < b.wpCount && s < 0; ++i) {
            if (b.wpRecords[i].kind == sim::kWpStart && b.wpRecords[i].scriptIndex >= 0) {
                s = b.wpRecords[i].scriptIndex;
            }
        }
        ASSERT_GE(s, 0);
        ASSERT_LT(s, b.wpCount);
        ASSERT_LT(s, b.scCount);
        // Comparing with the whole set {0} also demands that no other segment holds the point, as
        // an overlap near the start would.
        EXPECT_EQ(segmentsHolding(track, trackPointOf(b.wpRecords[s].position)), (std::set<int32_t>{0}));
        const sim::ScRecord& startCommands = b.scRecords[s];
        ASSERT_EQ(startCommands.commandCount, 1);
        EXPECT_EQ(startCommands.commands[0].opcode, 205);
        EXPECT_EQ(objectIds.count(startCommands.commands[0].args[0]), 1u) << "the sky model";

        std::set<int16_t> slots;
        int32_t checkpoints = 0;
        int32_t zones = 0;
        for (int32_t i = 0; i < b.wpCount; ++i) {
            const sim::WpRecord& r = b.wpRecords[i];
            // Worked out for all records but required only of grid slots, checkpoints and trigger
            // zones. Only the main route is searched, so a record on a branch would count as off
            // the road.
            const bool onRoad = !segmentsHolding(track, trackPointOf(r.position)).empty();
            if (r.kind == sim::kWpIndexed) {
                // Must stop the test when it fails, because the next line reads listA[0].
                ASSERT_GE(r.listACount, 1);
                slots.insert(r.listA[0]);
                EXPECT_TRUE(onRoad) << "grid slot " << r.listA[0];
            } else if (r.kind == sim::kWpCheckpoint) {
                ++checkpoints;
                EXPECT_TRUE(onRoad) << "checkpoint " << i;
            } else if (r.kind == sim::kWpTriggerZone) {
                ++zones;
                EXPECT_TRUE(r.shape == sim::kWpCircle || r.shape == sim::kWpBox);
                EXPECT_NE(r.flags & 0xC, 0) << "a zone that never fires";
                EXPECT_TRUE(r.scriptIndex >= 0 && r.scriptIndex < b.scCount);
                EXPECT_TRUE(onRoad) << "zone " << i;
            }
        }
        EXPECT_EQ(slots, (std::set<int16_t>{0, 1, 2, 3, 4, 5, 6, 7}));
        EXPECT_GE(checkpoints, 1);
        EXPECT_LE(checkpoints, 7);
        EXPECT_EQ(zones, 2);

        // Commands that name records name ones that exist.
        for (int32_t i = 0; i < b.scCount; ++i) {
            for (int32_t k = 0; k < b.scRecords[i].commandCount; ++k) {
                const sim::ScCommand& c = b.scRecords[i].commands[k];
                // For these opcodes args[0] is an index into wpRecords; with 200 that holds only
                // when the sixth argument is above 0. The argCount test comes first so that
                // args[5] is read only when it was given.
                if (c.opcode == 300 || (c.opcode == 200 && c.argCount > 5 && c.args[5] > 0)) {
                    EXPECT_TRUE(c.args[0] >= 0 && c.args[0] < b.wpCount) << "record " << i << " command " << k;
                }
                if (c.opcode == 100) {
                    EXPECT_GE(c.argCount, 3);
                }
            }
        }
    }
    // Number 0 loads without error but brings no waypoint records, while 9 has no entry at all and
    // must say so with its own code.
    sim::ScriptBlock none;
    EXPECT_EQ(sim::loadScriptBlock(none, 0), sim::kScriptOk);
    EXPECT_EQ(none.wpCount, 0);
    EXPECT_EQ(sim::loadScriptBlock(none, 9), sim::kScriptNoEntry);
}

}  // namespace
