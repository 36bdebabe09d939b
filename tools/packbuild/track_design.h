#pragma once
// How the demo tracks are drawn up: a closed chain of straights and arcs
// laid from the start line, rolling hills over the lap, and what stands on
// and beside the road. track_generator.cpp turns a design into slices.

#include <cstdint>
#include <vector>

namespace packbuild {

// A straight (turnDegrees 0) or an arc turning by turnDegrees over its
// length: positive turns to the driver's left.
struct TrackPiece {
    double length = 0;
    double turnDegrees = 0;
};

TrackPiece straight(double length);
// An arc of `radius` turning by `degrees` (positive: left).
TrackPiece arc(double radius, double degrees);

// Height added over the lap: height x sin(2 pi waves s / lap + phase).
struct Hill {
    double height = 0;
    int waves = 1;
    double phase = 0;
};

// A second road beside straight `piece`, kBranchOffset to the driver's
// right (side 1) or left (side -1).
struct BranchDesign {
    int piece = 0;
    int side = 1;
};

// A surface byte over the slices of a piece.
struct SurfaceRun {
    int piece = 0;
    int8_t surface = 0;
};

// Lane hints on the slices of the last kHintReach before a piece.
struct HintRun {
    int piece = 0;
    uint8_t aiFlags = 0;
};

// A box `fraction` of the way along a piece, `lateral` to the driver's
// right of the centre line, its sides along and across the road.
struct BoxDesign {
    int piece = 0;
    double fraction = 0;
    double lateral = 0;
    double halfAlong = 0;
    double halfAcross = 0;
    uint8_t kind = 0;
};

struct TrackDesign {
    // Starts and ends on the start straight: slice 0 is the start of piece
    // 0, and the grid stands on the last piece.
    std::vector<TrackPiece> pieces;
    // Two straights that are not parallel, lengthened or shortened so that
    // the lap closes exactly; -1 when the pieces close by themselves.
    int closeA = -1;
    int closeB = -1;
    std::vector<Hill> hills;
    std::vector<BranchDesign> branches;
    std::vector<SurfaceRun> surfaces;
    std::vector<HintRun> hints;
    std::vector<BoxDesign> boxes;
};

constexpr double kBranchOffset = 3400;  // centre to centre, so the walls leave a gap of 1000
constexpr double kHintReach = 3000;

// Track 1 to 8.
TrackDesign demoTrackDesign(int number);

}  // namespace packbuild
