// A race as a player starts it: the headless runner sets the race up once
// the title is up, the loading screen waits for a tap, the countdown runs
// 84 updates and the race goes on. The runner's dump shows every opponent
// advancing on the road and the standings following the distances.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "packbuild/collisions_writer.h"
#include "packbuild/track_generator.h"
#include "sim/track_path.h"
#include "support/autoplay_run.h"
#include "support/demo_app_fixture.h"
#include "support/temp_folder.h"

namespace {

constexpr int kLanguageTick = 545;  // the first start's language list is up
constexpr int kTicks = 1150;
constexpr int kRaceTicks = 84 + 200;  // at least this many race ticks reach the dump

struct CarLine {
    int32_t x = 0, y = 0, z = 0, yaw = 0, speed = 0, laps = 0, place = 0, distance = 0, previous = 0, current = 0;
};

struct TickLine {
    int32_t tick = 0, phase = 0, countdown = 0;
    std::vector<CarLine> cars;
};

std::vector<TickLine> readDump(const std::string& path) {
    std::vector<TickLine> lines;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        if (text.rfind("race ", 0) == 0) {
            continue;  // a race's set-up
        }
        std::istringstream row(text);
        TickLine line;
        std::string word;
        row >> word >> line.tick >> word >> line.phase >> word >> line.countdown;
        while (row >> word && word == "|") {
            CarLine c;
            row >> c.x >> c.y >> c.z >> c.yaw >> c.speed >> c.laps >> c.place >> c.distance >> c.previous >> c.current;
            line.cars.push_back(c);
        }
        lines.push_back(line);
    }
    return lines;
}

// On the road: between the walls of the two segments the car lies between.
bool onTheRoad(const sim::TrackPath& path, const CarLine& c) {
    const sim::TrackRoute& route = path.route;
    if (c.previous < 0 || c.current < 0 || c.previous >= route.segmentCount || c.current >= route.segmentCount) {
        return false;
    }
    const sim::TrackSegment& s = route.segments[c.previous];
    const sim::TrackSegment& n = route.segments[c.current];
    return sim::sideOfLine(c.x, c.z, s.points[7].x, s.points[7].z, n.points[7].x, n.points[7].z) != 0 &&
           sim::sideOfLine(c.x, c.z, s.points[1].x, s.points[1].z, n.points[1].x, n.points[1].z) != 1;
}

class RaceEndToEndTest : public ::testing::TestWithParam<int> {};

TEST_P(RaceEndToEndTest, SevenOpponentsRaceOnTheRoadAfterTheTapAndTheCountdown) {
    const int track = GetParam();
    testing_support::TempFolder folder;
    const std::string dump = folder.file("dump.txt");
    std::string arguments = "--dir " + testing_support::demoDataPath() + " --ticks " + std::to_string(kTicks) +
                            " --tap-item " + std::to_string(kLanguageTick) + ":23 --race " + std::to_string(track) +
                            ",0,7,3,0 --dump " + dump;
    // The loading screen waits for a tap once it is done; taps at the top
    // of the screen touch no driving area afterwards.
    for (int t = kLanguageTick + 20; t < 900; t += 20) {
        arguments += " --tap " + std::to_string(t) + ":200,30";
    }
    const testing_support::RunnerResult run = testing_support::runAutoplay(OSTRAVEL_AUTOPLAY, arguments);
    ASSERT_TRUE(testing_support::ranCleanly(run)) << run.output;
    const std::string states = testing_support::stateLines(run.output);
    ASSERT_NE(states.find(": LoadingState"), std::string::npos) << states;
    ASSERT_NE(states.find(": RaceState"), std::string::npos) << states;
    EXPECT_EQ(states.find("MessageBoxState"), std::string::npos) << states;

    const std::vector<TickLine> lines = readDump(dump);
    ASSERT_GE(lines.size(), static_cast<size_t>(kRaceTicks)) << run.output;
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].tick, static_cast<int32_t>(i + 1)) << "one line a race tick";
        ASSERT_EQ(lines[i].cars.size(), 8u);
        EXPECT_EQ(lines[i].countdown > 0, i + 1 < 84) << "tick " << i + 1;
    }

    sim::TrackPath path;
    const packbuild::TrackPoint s = packbuild::startPlace(packbuild::demoTrack(track)).point;
    const sim::SimVec3 start = {s.x, s.y, s.z};
    const packbuild::Bytes entry =
        packbuild::writeCollisionEntry(packbuild::collisionEntryOf(packbuild::demoTrack(track)));
    ASSERT_EQ(sim::parseTrackPath(path, entry.data(), entry.size(), 8, 0, &start), sim::kTrackOk);

    const TickLine& atStart = lines[84];
    const TickLine& last = lines.back();
    for (size_t i = 84; i < lines.size(); ++i) {
        const TickLine& line = lines[i];
        ASSERT_EQ(line.phase, 0);
        // The places follow the distances covered.
        std::vector<CarLine> byPlace = line.cars;
        std::sort(byPlace.begin(), byPlace.end(), [](const CarLine& a, const CarLine& b) { return a.place < b.place; });
        for (size_t p = 0; p < byPlace.size(); ++p) {
            ASSERT_EQ(byPlace[p].place, static_cast<int32_t>(p + 1)) << "tick " << line.tick;
            if (p > 0) {
                ASSERT_GE(byPlace[p - 1].distance, byPlace[p].distance) << "tick " << line.tick << " place " << p + 1;
            }
        }
        for (size_t c = 1; c < line.cars.size(); ++c) {
            ASSERT_TRUE(onTheRoad(path, line.cars[c])) << "opponent " << c << " at tick " << line.tick;
        }
    }
    for (size_t c = 1; c < last.cars.size(); ++c) {
        // 200 ticks at racing speed cover a good many segments of 4096.
        EXPECT_GT(last.cars[c].distance - atStart.cars[c].distance, 20 * 4096) << "opponent " << c;
        // Still racing at the end: a spin or a knock may hold it a moment.
        int32_t fastest = 0;
        for (size_t i = lines.size() - 30; i < lines.size(); ++i) {
            fastest = std::max(fastest, lines[i].cars[c].speed);
        }
        EXPECT_GT(fastest, 0) << "opponent " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(DemoTracks, RaceEndToEndTest, ::testing::Range(1, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Track" + std::to_string(info.param);
                         });

}  // namespace
