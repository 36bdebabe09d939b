#pragma once
// A program folder with the demo tracks' paths, the scenes written by the
// content builder, and the object library over the demo objects when a
// test asks for it; the track path of one demo track loaded as a race
// loads it.

#include <gtest/gtest.h>

#include <vector>

#include "math/vector_q15.h"
#include "packbuild/scene_writer.h"
#include "packbuild/track_generator.h"
#include "race/race_scene.h"
#include "sim/track_path.h"
#include "support/temp_folder.h"

namespace race_testing {

// A track place as a scene point, Q15.
math::Vec3Q15 scenePointOf(const packbuild::TrackPoint& p);

class RaceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The path of demo track t, started where its race script starts it.
    void loadDemoTrack(int t);
    // "sceneslib.bar" holding these entries, entry k the scene of track k.
    void writeScenes(const std::vector<packbuild::Bytes>& entries);
    // The demo "objectslib.bar", with the program's object library over it.
    void openDemoObjects();
    // Entry k of "sceneslib.bar", open; the test fails when it does not open.
    race::SceneEntry openEntry(int k);

    testing_support::TempFolder folder;
    sim::TrackPath path;
};

}  // namespace race_testing
