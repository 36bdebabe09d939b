/*
 * Paints the backdrops of the carousel screens and draws a track as a small road map. For the map,
 * slice centres become flat points, which are fitted to the card both as they are and after a
 * quarter turn; the better fit then places the roads and the start line. Points stay in track
 * units until MapFit::at converts them to card pixels, so turning has to come before fitting.
 */
#include "packbuild/demo_carousel_art.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "packbuild/demo_art.h"

namespace packbuild::art {
namespace {

constexpr float kMapMargin = 9.0f;
constexpr Rgba kRoadEdge = rgb(0x1E2228);
constexpr Rgba kRoad = rgb(0xA7ADB8);
constexpr Rgba kBranchRoad = rgb(0x7E8592);
constexpr Rgba kStartLine = rgb(0xFFFFFF);

struct MapPoint {
    float x = 0;
    float y = 0;
};

// Track axes to the map: x mirrored, z upward on the card.
MapPoint mapOf(const TrackPoint& p) {
    return {-static_cast<float>(p.x), -static_cast<float>(p.z)};
}

std::vector<MapPoint> centreLine(const std::vector<TrackSlice>& slices) {
    std::vector<MapPoint> line;
    line.reserve(slices.size());
    for (const TrackSlice& s : slices) {
        line.push_back(mapOf(s.centre()));
    }
    return line;
}

// Scales and moves the map's points into the card, keeping their shape.
struct MapFit {
    float scale = 1;
    float dx = 0;
    float dy = 0;
    // Scaling comes first, so dx and dy are in card pixels.
    MapPoint at(const MapPoint& p) const { return {p.x * scale + dx, p.y * scale + dy}; }
};

// A quarter turn of every point.
void turn(std::vector<std::vector<MapPoint>>& lines) {
    for (auto& line : lines) {
        for (MapPoint& p : line) {
            // A pure rotation, with no mirroring: (10, 0) goes to (0, -10), and left and right
            // bends keep their sense.
            p = {p.y, -p.x};
        }
    }
}

MapFit fitInCard(const std::vector<std::vector<MapPoint>>& lines, float roadWidth) {
    float x0 = std::numeric_limits<float>::max(), y0 = x0;
    float x1 = std::numeric_limits<float>::lowest(), y1 = x1;
    for (const auto& line : lines) {
        for (const MapPoint& p : line) {
            // Growing the box by roadWidth on all sides leaves room for the road beside its centre
            // line, and keeps the extents above zero even for a perfectly straight track.
            x0 = std::min(x0, p.x - roadWidth);
            x1 = std::max(x1, p.x + roadWidth);
            y0 = std::min(y0, p.y - roadWidth);
            y1 = std::max(y1, p.y + roadWidth);
        }
    }
    MapFit fit;
    // The tighter direction decides. The card leaves 202 by 60 pixels inside its margins, so a 400
    // by 100 box gives min(0.505, 0.6) = 0.505.
    fit.scale = std::min((kTrackMapWidth - 2 * kMapMargin) / (x1 - x0), (kTrackMapHeight - 2 * kMapMargin) / (y1 - y0));
    fit.dx = kTrackMapWidth / 2.0f - (x0 + x1) / 2.0f * fit.scale;
    fit.dy = kTrackMapHeight / 2.0f - (y0 + y1) / 2.0f * fit.scale;
    return fit;
}

void drawRoad(Image& card, const std::vector<MapPoint>& line, bool closed, const MapFit& fit, float width,
              Rgba colour) {
    const size_t count = line.size();
    // A closed line has one more segment, from the last point back to the first. Adding 1 to i,
    // instead of subtracting it from count, keeps an empty open line from wrapping around.
    for (size_t i = 0; i + (closed ? 0 : 1) < count; ++i) {
        const MapPoint a = fit.at(line[i]);
        const MapPoint b = fit.at(line[(i + 1) % count]);
        stroke(card, a.x, a.y, b.x, b.y, width, colour);
    }
}

}  // namespace

Image carouselStage() {
    Image stage(kStageWidth, kStageHeight);
    stage.verticalGradient(0, 0, kStageWidth, kStageHeight - 2, rgb(0x0E1B33), rgb(0x000000));
    stage.fillRect(0, kStageHeight - 2, kStageWidth, 1, rgb(kOrange, 160));
    return stage;
}

Image carShowroom() {
    Image room(kStageWidth, kStageHeight);
    room.verticalGradient(0, 0, kStageWidth, kStageHeight - 2, rgb(0x0E1B33), rgb(0x03070E));
    // Rings from the outside in, each a little lighter: a glow around the
    // place where the car turns. Blended over an opaque picture, so the
    // picture stays opaque.
    constexpr int kRings = 14;
    const float cx = kStageWidth / 2.0f;
    const float cy = kStageHeight * 0.7f;
    for (int ring = 0; ring < kRings; ++ring) {
        // Shrinks from 1 to about 0.16, so the outer ellipse is 150 by 52 in radius and the inner
        // one about 25 by 9. The centre lies inside all 14 and collects the most light.
        const float shrink = 1.0f - 0.9f * static_cast<float>(ring) / kRings;
        const float rx = 150.0f * shrink;
        const float ry = 52.0f * shrink;
        room.fillShape(0, 0, kStageWidth, kStageHeight - 2, rgb(0x4A78B0, 14), [=](float px, float py) {
            const float u = (px - cx) / rx;
            const float v = (py - cy) / ry;
            return u * u + v * v <= 1.0f;
        });
    }
    room.fillRect(0, kStageHeight - 2, kStageWidth, 2, rgb(kOrange));
    return room;
}

Image trackMap(const DemoTrack& track) {
    Image card(kTrackMapWidth, kTrackMapHeight);
    card.roundedRect(0, 0, kTrackMapWidth, kTrackMapHeight, 8, rgb(0x3A5F99, 200));
    card.roundedRect(1, 1, kTrackMapWidth - 2, kTrackMapHeight - 2, 7, rgb(0x13233F, 220));
    std::vector<std::vector<MapPoint>> lines = {centreLine(track.main)};
    for (const TrackBranch& branch : track.branches) {
        lines.push_back(centreLine(branch.slices));
    }
    MapFit fit = fitInCard(lines, static_cast<float>(kWallHalfWidth));
    std::vector<std::vector<MapPoint>> turned = lines;
    turn(turned);
    const MapFit turnedFit = fitInCard(turned, static_cast<float>(kWallHalfWidth));
    // Turning must gain more than a fifth in scale. A 100 by 200 box goes from 0.3 to 0.6 and is
    // turned; a 100 by 110 box goes from about 0.55 to 0.6 and stays.
    const bool turnIt = turnedFit.scale > fit.scale * 1.2f;
    if (turnIt) {
        lines = turned;
        fit = turnedFit;
    }
    // Road width in card pixels, at least 3 so that a long track remains readable.
    const float road = std::max(3.0f, 2.0f * kRoadHalfWidth * fit.scale);
    for (size_t i = 1; i < lines.size(); ++i) {
        drawRoad(card, lines[i], false, fit, road + 2.0f, kRoadEdge);
        drawRoad(card, lines[i], false, fit, road * 0.8f, kBranchRoad);
    }
    // The main route, lines[0], comes after the branches so that it covers their ends where they
    // join.
    drawRoad(card, lines[0], true, fit, road + 2.0f, kRoadEdge);
    drawRoad(card, lines[0], true, fit, road, kRoad);
    // The start line across the road at slice 0.
    const TrackSlice& start = track.main.front();
    std::vector<std::vector<MapPoint>> edges = {{mapOf(start.points[3]), mapOf(start.points[5])}};
    // The edge points come straight from the track, so they need the same turn as the lines before
    // the shared fit applies.
    if (turnIt) {
        turn(edges);
    }
    const MapPoint left = fit.at(edges[0][0]);
    const MapPoint right = fit.at(edges[0][1]);
    // Lengthens the line by 1.5 pixels at both ends: at 6 pixels long, grow is 0.25. The lower
    // bound of 1 prevents a division by zero when the ends coincide.
    const float grow = 1.5f / std::max(1.0f, std::hypot(right.x - left.x, right.y - left.y));
    stroke(card, left.x - (right.x - left.x) * grow, left.y - (right.y - left.y) * grow,
           right.x + (right.x - left.x) * grow, right.y + (right.y - left.y) * grow, 2.0f, kStartLine);
    return card;
}

}  // namespace packbuild::art
