/*
 * Fills a temporary program folder with the files a race reads and loads race data from it. SetUp
 * writes the track paths, so loadDemoTrack can follow directly, while writeScenes has to come
 * before openEntry. The program's shared state is reset before and after each test, which keeps
 * one test's libraries out of the next.
 */
#include "race/race_fixture.h"

#include "packbuild/collisions_writer.h"
#include "packbuild/demo_objects.h"
#include "scene/object_library.h"
#include "support/app_fixture.h"

namespace race_testing {
namespace {

// Written once: the demo objects take a while to build and compress.
const packbuild::Bytes& demoObjectLibrary() {
    static const packbuild::Bytes bytes = packbuild::writeObjectLibrary(packbuild::demoObjects());
    return bytes;
}

const packbuild::Bytes& demoCollisionPaths() {
    static const packbuild::Bytes bytes = packbuild::demoCollisions();
    return bytes;
}

}  // namespace

// The scene's x is mirrored and y and z change places: (2, 3, 4) becomes (-65536, 131072, 98304).
math::Vec3Q15 scenePointOf(const packbuild::TrackPoint& p) {
    return {-p.x * 32768, p.z * 32768, p.y * 32768};
}

void RaceFixture::SetUp() {
    testing_support::resetProgramState();
    folder.useAsProgramFolder();
    testing_support::writeBytes(folder.file("collisions.bar"), demoCollisionPaths());
}

void RaceFixture::TearDown() {
    testing_support::resetProgramState();
}

void RaceFixture::loadDemoTrack(int t) {
    const packbuild::TrackPoint start = packbuild::startPlace(packbuild::demoTrack(t)).point;
    const sim::SimVec3 point = {start.x, start.y, start.z};
    // A failed ASSERT leaves only this helper; the calling test runs on unless it checks for the
    // failure itself.
    ASSERT_EQ(sim::loadTrackPath(path, t, 8, 0, &point), sim::kTrackOk) << "track " << t;
}

void RaceFixture::writeScenes(const std::vector<packbuild::Bytes>& entries) {
    testing_support::writeBytes(folder.file("sceneslib.bar"), packbuild::writeScenes(entries));
}

void RaceFixture::openDemoObjects() {
    testing_support::writeBytes(folder.file("objectslib.bar"), demoObjectLibrary());
    ASSERT_TRUE(scene::createObjectLibrary());
    ASSERT_EQ(scene::objectLibrary()->loadObjectIndex(), scene::kObjectOk);
}

race::SceneEntry RaceFixture::openEntry(int k) {
    race::SceneEntry entry;
    // ASSERT cannot be used in a function that returns a value, so a failed open is recorded and
    // the entry is still returned.
    EXPECT_EQ(race::openSceneEntry(k, entry), race::kSceneOk) << "entry " << k;
    return entry;
}

}  // namespace race_testing
