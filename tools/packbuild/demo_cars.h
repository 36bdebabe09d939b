#pragma once
// The demo set's jointed models: the 32 cars (object ids 1 to 32) and a
// few animated props. Sizes are in model units, about a centimetre each;
// z is up and a car faces +y.

#include <utility>
#include <vector>

#include "packbuild/jointed_model_writer.h"

namespace packbuild {

constexpr uint16_t kFlagObject = 2101;  // a flag on a pole, two poses of its cloth
constexpr uint16_t kGateObject = 2102;  // a gate whose arm is down, then up
constexpr uint16_t kSignObject = 2103;  // a sign turning to four headings

// Parts, joints and anchors of car id (1 to 32) as the car drawing needs them.
int demoCarParts(int id);
int demoCarJoints(int id);
int demoCarAnchors(int id);

// The body block of car id (1 to 32), which its collision hull follows:
// length and width, and the heights of its underside and its top.
struct DemoCarBody {
    float length = 0;
    float width = 0;
    float bottom = 0;
    float top = 0;
};
DemoCarBody demoCarBody(int id);

// Car id 1 to 32.
JointedModelData demoCar(int id);
// The animated props by id, ascending.
std::vector<std::pair<uint16_t, JointedModelData>> demoAnimatedProps();

}  // namespace packbuild
