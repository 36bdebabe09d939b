#pragma once
// Cars against each other and against the boxes beside the road: a cheap
// sphere test, then a separating-axis test of two oriented boxes on the
// ground that weighs each axis by how well its push matches the boxes'
// relative motion. Contacts move the cars apart and are recorded in their
// contact fields.

#include <cstdint>

#include "sim/car.h"
#include "sim/race_view.h"
#include "sim/track_path.h"

namespace sim {

// Face codes of a box, as bits.
enum BoxFace : uint32_t {
    kFaceFrontA = 1,  // the +axisA face: a car's front
    kFaceBackA = 2,   // the -axisA face
    kFaceLeftB = 4,   // the -axisB face
    kFaceRightB = 8,  // the +axisB face
};

// Contact flags beyond the faces: the other box was a track object or a prop.
constexpr uint32_t kContactObject = 0x2000;

struct BoxSweep {
    SimVec3 pushA;    // moves box A out of box B
    SimVec3 pushB;    // and box B out of box A, by their shares
    SimVec3 contact;  // the touching corner of the box whose axis did not win
    SimVec3 axis;     // the winning axis, pointing the way A is pushed
    uint32_t facesA = 0;
    uint32_t facesB = 0;
};

bool spheresOverlap(const TrackObject& a, int32_t radiusA, const TrackObject& b, int32_t radiusB);
// Boxes A and B that moved by dA and dB this tick; kA and kB (of 4096) are
// their shares of the separation. False when they are apart.
bool testBoxSweep(const TrackObject& a, const SimVec3& dA, int32_t kA, const TrackObject& b, const SimVec3& dB,
                  int32_t kB, BoxSweep& out);

// Separates two cars whose boxes overlap: true when they touched.
bool collideCarPair(Car& a, Car& b);
// One pair of cars of the race tick, with the impulse test when asked.
void collideCars(Car& a, Car& b, bool withImpulse, RaceView& race);
// A car's side of a contact with another car.
void carContact(Car& car, RaceView& race);
// One car against one static box; with apply false only a test.
bool collideCarWithBox(Car& car, const TrackObject& box, bool apply);
// Ends the tick's contact record: a partner touched becomes the last one,
// else the last one grows a tick older, and the tick's contact words clear.
void rollContactRecord(MovingObject& object);

}  // namespace sim
