/*
 * Checks the racing line, a ring of Bezier curves laid along a track's main route: how a curve's
 * points are computed, how a stored line is read, and which curve holds a given point. Lines come
 * either from bytes written as a scene entry and read back by the loader, or from hand-made curves
 * that have only a starting segment. Both need a track loaded first, since reading and searching
 * work against its route. A curve's stretch runs from the cross line of its own segment to that of
 * the next curve, and the last one ends at the first. A search starts from a hint, usually the
 * curve found before, and gives an index or -1.
 */
#include "race/racing_line.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "content/entry_reader.h"
#include "packbuild/demo_scenes.h"
#include "race/race_fixture.h"
#include "race/scene_axes.h"
#include "sim/track_queries.h"

namespace {

using math::Vec3Q15;
using race::RacingLine;
using race_testing::scenePointOf;

// The tests share one line member, which readLine and handLine fill anew. The path comes from the
// race fixture, so a demo track has to be loaded before either is used.
class RacingLineTest : public race_testing::RaceFixture {
protected:
    // The line of `bytes` read for track `track` against the loaded path.
    int32_t readLine(const packbuild::Bytes& bytes, int32_t track) {
        writeScenes({bytes});
        race::SceneEntry entry = openEntry(0);
        content::EntryReader in(*entry.stream, entry.size);
        const int32_t r = race::loadRacingLine(line, in, path, track);
        // Closed before the line is used, so the line must not depend on the entry's stream
        // afterwards.
        race::closeSceneEntry(entry);
        return r;
    }

    // A line over the loaded path whose curves begin in the given segments.
    void handLine(const std::vector<int16_t>& sectors) {
        // Cleared first, so a test can lay several lines in turn. Only the sectors are set below,
        // which is enough for searches but not for checks on samples.
        line.clear();
        line.segments = base::allocArray<race::RacingLineSegment>(sectors.size());
        line.count = static_cast<int32_t>(sectors.size());
        for (size_t i = 0; i < sectors.size(); ++i) {
            line.segments[i].sector = sectors[i];
        }
    }

    // The middle of segment s of demo track t.
    static Vec3Q15 inSegment(int t, int s, double lateral = 0) {
        const packbuild::DemoTrack& track = packbuild::demoTrack(t);
        const auto& main = track.main;
        // The last segment has no successor to end it, so it ends at the length of the main route.
        // A segment from 1000 to 1200 gives a point at 1100, well away from both cross lines.
        const double end = s + 1 < static_cast<int>(main.size()) ? main[s + 1].distance : track.mainLength;
        const packbuild::TrackPlace place = packbuild::placeOnTrack(track, (main[s].distance + end) / 2, lateral);
        // Guards the helper itself: a point placed in another segment would make the search
        // results below meaningless.
        EXPECT_EQ(place.segment, s);
        return scenePointOf(place.point);
    }

    RacingLine line;
};

// The results are compared without a tolerance, so regrouping the products may fail here through a
// different last bit. At t 0.5 the weights are 1, 3, 3, 1 over 8: x is 16401.625 / 8 =
// 2050.203125, which times 32768 is 67181056.
TEST_F(RacingLineTest, BezierPointsAreTheHornerFormWithItsTruncationsBitForBit) {
    const race::BezierControlPoints p = {{
        {math::floatToQ15(1000.5f), math::floatToQ15(-2000.25f), math::floatToQ15(20.0f)},
        {math::floatToQ15(1733.75f), math::floatToQ15(-1500.125f), math::floatToQ15(31.5f)},
        {math::floatToQ15(2400.0f), math::floatToQ15(-400.5f), math::floatToQ15(-7.25f)},
        {math::floatToQ15(2999.875f), math::floatToQ15(100.0f), math::floatToQ15(12.0f)},
    }};
    // Worked out apart, each product truncated in the order of the Horner form.
    const struct {
        float t;
        Vec3Q15 point;
    } cases[] = {
        {0.0f, {32784384, -65544192, 1146880}},  // P0, raised by 15.0
        {0.125f, {41691688, -58554536, 1217936}}, {0.3f, {53811455, -46548182, 1137164}},
        {0.5f, {67181056, -31138304, 920576}},    {0.875f, {90826648, -3716888, 730352}},
        {0.999f, {98238281, 3227507, 882840}},
    };
    for (const auto& k : cases) {
        Vec3Q15 out{};
        race::bezierPoint(p, k.t, out);
        EXPECT_EQ(out, k.point) << "t " << k.t;
    }
}

TEST_F(RacingLineTest, TracksThreeAndSevenLowerTheStoredHeights) {
    loadDemoTrack(1);
    // All four control points have the same height, so each sample has it too, whatever its t. The
    // stored 20 is raised by 15 to 35; track 3 then takes off 10 and track 7 takes off 5.
    const packbuild::BezierCurve flat = {{{100, 200, 20}, {300, 200, 20}, {500, 200, 20}, {700, 200, 20}}};
    const struct {
        int32_t track;
        float height;
    } cases[] = {{3, 25.0f}, {7, 30.0f}, {1, 35.0f}, {6, 35.0f}};
    for (const auto& k : cases) {
        // Only the track number passed to the loader changes; the path stays that of demo track 1.
        ASSERT_EQ(readLine(packbuild::writeRacingLine({flat, flat, flat}), k.track), race::kLineOk);
        ASSERT_EQ(line.count, 3);
        for (const Vec3Q15& s : line.segments[1].samples) {
            EXPECT_EQ(s[2], math::floatToQ15(k.height)) << "track " << k.track;
        }
        // The first sample is the first control point, and its x is not touched by the height
        // change.
        EXPECT_EQ(line.segments[0].samples[0][0], math::floatToQ15(100.0f));
        EXPECT_EQ(line.sceneTrack, k.track);
    }
}

// The second argument of writeRacingLine replaces the stored count, while two curves still follow
// it. A count of zero or less reads as a valid line without curves, in which no hint finds
// anything.
TEST_F(RacingLineTest, ACountOfZeroOrLessIsAnEmptyLineAndAShortOneIsRefused) {
    loadDemoTrack(1);
    const packbuild::BezierCurve c = {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}};
    for (const int16_t count : {0, -1, -32768}) {
        ASSERT_EQ(readLine(packbuild::writeRacingLine({c, c}, count), 1), race::kLineOk) << count;
        EXPECT_EQ(line.count, 0);
        EXPECT_EQ(line.segments, nullptr);
        for (const int32_t hint : {-1, 0, 3}) {
            EXPECT_EQ(race::findRacingLineSegment(line, path.route, inSegment(1, 5), hint), -1);
        }
    }
    // Three curves are announced and two are there: the read fails and leaves an empty line, not
    // the two curves that could be read.
    EXPECT_EQ(readLine(packbuild::writeRacingLine({c, c}, 3), 1), race::kLineDamaged);
    EXPECT_EQ(line.count, 0);
    // One byte is too short even for the 16-bit count.
    EXPECT_EQ(readLine({0x01}, 1), race::kLineDamaged);
}

// Strictly rising sectors that start at 0 give each curve a stretch of at least one segment and
// leave no gap round the route, which the search relies on.
TEST_F(RacingLineTest, EachDemoCurveIsTiedToTheMainSegmentOfItsFirstSampleInRouteOrder) {
    for (int t = packbuild::kFirstDemoTrack; t <= packbuild::kLastDemoTrack; ++t) {
        loadDemoTrack(t);
        ASSERT_EQ(readLine(packbuild::writeRacingLine(packbuild::demoRacingLine(t)), t), race::kLineOk);
        ASSERT_GE(line.count, 3);
        EXPECT_EQ(line.segments[0].sector, 0) << "track " << t;
        for (int32_t i = 0; i < line.count; ++i) {
            const int32_t sector = line.segments[i].sector;
            EXPECT_LT(sector, path.route.mainCount) << "track " << t << " curve " << i;
            // Samples are in scene axes and the route in track axes, so the sample is converted
            // before the test.
            EXPECT_TRUE(sim::isPointInSegment(path.route, race::trackPointOf(line.segments[i].samples[0]), sector))
                << "track " << t << " curve " << i;
            if (i > 0) {
                EXPECT_GT(sector, line.segments[i - 1].sector) << "track " << t << " curve " << i;
            }
        }
    }
}

TEST_F(RacingLineTest, TheHintIsTriedFirstThenTheNextCurveThenTheOneBefore) {
    loadDemoTrack(1);
    const Vec3Q15 p = inSegment(1, 15);
    // Curves 0 and 2 both cover segment 15; 3 covers nothing.
    handLine({10, 20, 10, 30});
    EXPECT_EQ(race::findRacingLineSegment(line, path.route, p, 0), 0);
    EXPECT_EQ(race::findRacingLineSegment(line, path.route, p, 2), 2);
    EXPECT_EQ(race::findRacingLineSegment(line, path.route, p, 3), 0) << "after the last comes curve 0";
    // From hint 1 the next curve is 2 and the one before is 0. Both hold segment 15, so the answer
    // shows which is tried first.
    EXPECT_EQ(race::findRacingLineSegment(line, path.route, p, 1), 2) << "the next before the one before";
    // Curves 2 and 4 cover it; from hint 0 the one before (4) comes before
    // the ring scan, which would start at curve 2.
    handLine({20, 30, 10, 20, 10});
    // The ring scan would start at 0 - 3 + 5 = 2, which holds the point as well, so the answer 4
    // proves that the neighbour came first.
    EXPECT_EQ(race::findRacingLineSegment(line, path.route, p, 0), 4);
    EXPECT_EQ(race::findRacingLineSegment(line, path.route, p, -1), 2) << "without a hint, the first that holds";
    // Off the road beside segment 15: between curve 0's cross lines but
    // outside its walls. On track 6 the hint is held to the full test.
    handLine({10, 20, 30});
    const Vec3Q15 beside = inSegment(1, 15, 3000);
    EXPECT_EQ(race::findRacingLineSegment(line, path.route, beside, 0), 0);
    line.sceneTrack = 6;
    // The same point and hint gave 0 before; only the track number differs. The next check shows
    // that a point on the road still passes the full test.
    EXPECT_EQ(race::findRacingLineSegment(line, path.route, beside, 0), -1);
    EXPECT_EQ(race::findRacingLineSegment(line, path.route, p, 0), 0);
    // Put back so that the last case runs under the ordinary rule for hints.
    line.sceneTrack = 0;
    // Neither neighbour: the ring scan from three curves back.
    handLine({0, 10, 20, 30, 40, 50, 60});
    // Only curve 1, from segment 10 to 20, holds the point. Curves 5, 6 and 4 are tried in vain,
    // and the scan starts at 5 - 3 = 2.
    EXPECT_EQ(race::findRacingLineSegment(line, path.route, p, 5), 1);
}

// Both sides of a cross line are strict. Curve 0 ends and curve 1 begins at segment 20, and a
// point exactly on that line belongs to neither, with or without the full test.
TEST_F(RacingLineTest, ThePointOnACrossLineIsInNeitherCurveBesideIt) {
    loadDemoTrack(1);
    handLine({10, 20, 30});
    const sim::TrackSegment& s = path.route.segments[20];
    for (const sim::SimVec3& q : {s.points[1], s.points[7]}) {
        // Whole track units to Q15 scene axes: x changes sign, y and z trade places, and 32768
        // stands for 1.0.
        const Vec3Q15 onLine = {-q.x * 32768, q.z * 32768, q.y * 32768};
        for (const bool full : {false, true}) {
            EXPECT_FALSE(race::isInRacingLineSegment(line, path.route, onLine, 1, full));
            EXPECT_FALSE(race::isInRacingLineSegment(line, path.route, onLine, 0, full));
        }
    }
    // A point inside the segment is accepted, so the refusals above come from the line itself.
    EXPECT_TRUE(race::isInRacingLineSegment(line, path.route, inSegment(1, 20), 1, true));
}

// Three curves back from hint 0 is -3, and adding the length of a one- or two-curve line once
// still leaves it negative. The hints also run past the last curve, and the points reach the ends
// of the 32-bit range, so neither may lead to an index outside the line.
TEST_F(RacingLineTest, AShortLineOrAFarPointKeepsTheSearchInRange) {
    loadDemoTrack(1);
    const Vec3Q15 far[] = {{INT32_MIN, INT32_MAX, 0}, {INT32_MAX, INT32_MIN, INT32_MIN}, inSegment(1, 15, 5000)};
    for (const std::vector<int16_t>& sectors :
         {std::vector<int16_t>{10}, std::vector<int16_t>{10, 100}, std::vector<int16_t>{10, 100, 150}}) {
        handLine(sectors);
        for (int32_t hint = -1; hint < line.count + 2; ++hint) {
            for (const Vec3Q15& p : far) {
                const int32_t found = race::findRacingLineSegment(line, path.route, p, hint);
                EXPECT_TRUE(found >= -1 && found < line.count) << sectors.size() << " curves, hint " << hint;
            }
        }
    }
    // The next curve after the only one is itself, so its stretch runs from segment 10 to segment
    // 10 and is empty.
    handLine({10});
    EXPECT_EQ(race::findRacingLineSegment(line, path.route, inSegment(1, 15), 0), -1)
        << "a curve that ends where it starts";
    // A line tied to segments this track does not have finds nothing.
    handLine({10, 20, SHRT_MAX});
    EXPECT_EQ(race::findRacingLineSegment(line, path.route, inSegment(1, 15), -1), 0);
    // Curve 1 would hold segment 25, but its end lies in a segment the route does not have. Curve
    // 0 ends at segment 20, which exists, and is still found above.
    EXPECT_EQ(race::findRacingLineSegment(line, path.route, inSegment(1, 25), 1), -1);
}

TEST_F(RacingLineTest, EachDemoLineIsFoundUnderAPointMovedRoundItsTrack) {
    for (int t = packbuild::kFirstDemoTrack; t <= packbuild::kLastDemoTrack; ++t) {
        loadDemoTrack(t);
        ASSERT_EQ(readLine(packbuild::writeRacingLine(packbuild::demoRacingLine(t)), t), race::kLineOk);
        ASSERT_GE(line.count, 3);
        const packbuild::DemoTrack& track = packbuild::demoTrack(t);
        const int32_t segments = path.route.mainCount;
        for (const double lateral : {-600.0, 0.0, 600.0}) {
            // Each trip round starts without a hint; after that the curve just found is the hint
            // for the next point, 150 further on.
            int32_t hint = -1;
            for (double d = 0; d < track.mainLength; d += 150) {
                const packbuild::TrackPlace place = packbuild::placeOnTrack(track, d, lateral);
                hint = race::findRacingLineSegment(line, path.route, scenePointOf(place.point), hint);
                // Has to stop the test, because the hint is used as an index right below.
                ASSERT_GE(hint, 0) << "track " << t << " at " << d << ", " << lateral;
                // The curve's stretch runs from its segment to the next curve's.
                const int32_t first = line.segments[hint].sector;
                const int32_t end = line.segments[(hint + 1) % line.count].sector;
                // The remainder of a negative number is negative in C++, hence the added count. On
                // a route of 60 segments, a curve from 50 to 0 has a span of 10, and segment 55
                // lies 5 into it.
                const int32_t span = ((end - first) % segments + segments) % segments;
                const int32_t into = ((place.segment - first) % segments + segments) % segments;
                EXPECT_LT(into, span) << "track " << t << " at " << d << ": segment " << place.segment << " in curve "
                                      << hint;
            }
        }
    }
}

}  // namespace
