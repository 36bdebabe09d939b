// The eight demo tracks as drawn up. Every lap turns left once round in
// total; the start straight is split between the first piece and the last.
// Arcs keep a radius of 3000 or more, over twice the distance from the
// centre line to the outer cross-section points, so that no bend folds the
// road's inner edge and the turn from one slice to the next stays gentle.

#include <cmath>

#include "packbuild/track_design.h"
#include "packbuild/track_generator.h"

namespace packbuild {

TrackPiece straight(double length) {
    return {length, 0};
}

TrackPiece arc(double radius, double degrees) {
    return {radius * std::fabs(degrees) * 3.14159265358979323846 / 180.0, degrees};
}

namespace {

// Tyre stacks outside a bend, between the wall and the outer edge: cars
// that ride the wall graze them.
BoxDesign tyres(int piece, double fraction, int outside) {
    return {piece, fraction, outside * 1320.0, 60, 60, kBoxBarrier};
}

// Oval: two long straights and two wide bends.
TrackDesign speedway() {
    TrackDesign d;
    d.pieces = {straight(20000), arc(9000, 180), straight(40000), arc(9000, 180), straight(20000)};
    d.hills = {{250, 2, 0}};
    d.boxes = {tyres(1, 0.3, 1), tyres(1, 0.5, 1), tyres(1, 0.7, 1), tyres(3, 0.5, 1)};
    return d;
}

// Three hairpins folded like a trombone, then a wide loop home.
TrackDesign hairpins() {
    TrackDesign d;
    d.pieces = {straight(15000), arc(3200, 180), straight(14000), arc(3200, -180), straight(14000), arc(3200, 180),
                straight(30000), arc(6000, 90),  straight(6000),  arc(6000, 90),   straight(15000)};
    d.closeA = 6;
    d.closeB = 8;
    d.hills = {{150, 3, 1.0}};
    d.surfaces = {{5, 1}};
    d.hints = {{1, 0x1}, {3, 0x2}, {5, 0x4}};
    d.boxes = {tyres(1, 0.5, 1), tyres(3, 0.5, -1), tyres(5, 0.5, 1)};
    return d;
}

// S-bends along one side of a rounded rectangle.
TrackDesign esses() {
    TrackDesign d;
    d.pieces = {straight(12000), arc(7000, 40),   arc(7000, -80),  arc(7000, 80),  arc(7000, -40),
                straight(10000), arc(8000, 90),   straight(20000), arc(8000, 90),  straight(40000),
                arc(8000, 90),   straight(20000), arc(8000, 90),   straight(12000)};
    d.closeA = 7;
    d.closeB = 9;
    d.hills = {{200, 2, 0.5}};
    d.surfaces = {{9, 4}};
    d.hints = {{2, 0x1}, {3, 0x3}};
    d.boxes = {tyres(2, 0.5, -1), tyres(3, 0.5, 1), tyres(10, 0.5, 1)};
    return d;
}

// A rounded pentagon over rolling hills.
TrackDesign hills() {
    TrackDesign d;
    d.pieces = {straight(10000), arc(9000, 72), straight(18000), arc(9000, 72), straight(18000), arc(9000, 72),
                straight(18000), arc(9000, 72), straight(18000), arc(9000, 72), straight(8000)};
    d.closeA = 4;
    d.closeB = 6;
    d.hills = {{700, 3, 0}, {300, 5, 2.0}};
    d.surfaces = {{8, 3}};
    d.boxes = {tyres(3, 0.5, 1), tyres(7, 0.5, 1)};
    return d;
}

// A long rectangle with a second road beside its far straight.
TrackDesign junction() {
    TrackDesign d;
    d.pieces = {straight(8000), arc(7000, 90),   straight(30000), arc(7000, 90),  straight(24000),
                arc(7000, 90),  straight(30000), arc(7000, 90),   straight(16000)};
    d.closeA = 2;
    d.closeB = 4;
    d.hills = {{300, 1, 0}};
    d.branches = {{2, 1}};
    d.surfaces = {{6, 4}};
    d.hints = {{3, 0x3}, {7, 0x6}};
    d.boxes = {tyres(1, 0.5, 1), tyres(5, 0.5, 1)};
    return d;
}

// A kidney: one bend turns back against the lap.
TrackDesign kidney() {
    TrackDesign d;
    d.pieces = {straight(10000), arc(8000, 100),  arc(6000, -60), arc(8000, 100), straight(16000),
                arc(7000, 110),  straight(12000), arc(7000, 110), straight(10000)};
    d.closeA = 4;
    d.closeB = 6;
    d.hills = {{900, 2, 0.3}};
    d.surfaces = {{6, 1}};
    d.hints = {{2, 0x2}};
    d.boxes = {tyres(2, 0.5, -1), tyres(5, 0.4, 1), tyres(7, 0.6, 1)};
    return d;
}

// A branch on the top straight and two hairpins on the far side.
TrackDesign harbour() {
    TrackDesign d;
    d.pieces = {straight(10000), arc(6000, 90),  straight(30000), arc(6000, 90),   straight(8000),
                arc(3200, 180),  straight(4000), arc(3200, -180), straight(16000), arc(6000, 90),
                straight(20000), arc(6000, 90),  straight(10000)};
    d.closeA = 10;
    d.closeB = 8;
    d.hills = {{400, 2, 1.5}};
    d.branches = {{2, 1}};
    d.surfaces = {{8, 3}};
    d.hints = {{5, 0x1}, {7, 0x4}};
    d.boxes = {tyres(5, 0.5, 1), tyres(7, 0.5, -1), tyres(9, 0.5, 1)};
    return d;
}

// The grand circuit: two branches, an S-bend and hills.
TrackDesign grandCircuit() {
    TrackDesign d;
    d.pieces = {straight(12000), arc(8000, 90), straight(36000), arc(8000, 60), arc(8000, -60), arc(7000, 90),
                straight(20000), arc(8000, 90), straight(40000), arc(8000, 90), straight(10000)};
    d.closeA = 8;
    d.closeB = 6;
    d.hills = {{800, 2, 0}, {200, 7, 1.0}};
    d.branches = {{2, 1}, {8, 1}};
    d.surfaces = {{5, 3}, {9, 1}};
    d.hints = {{3, 0x1}, {4, 0x2}, {9, 0x7}};
    d.boxes = {tyres(3, 0.5, 1), tyres(4, 0.5, -1), tyres(5, 0.5, 1), tyres(9, 0.5, 1)};
    return d;
}

}  // namespace

TrackDesign demoTrackDesign(int number) {
    switch (number) {
        case 1:
            return speedway();
        case 2:
            return hairpins();
        case 3:
            return esses();
        case 4:
            return hills();
        case 5:
            return junction();
        case 6:
            return kidney();
        case 7:
            return harbour();
        default:
            return grandCircuit();
    }
}

}  // namespace packbuild
