/*
 * Builds scene entries, one byte by byte and others through the pack writer, loads them into a
 * race scene and checks the nodes, props, light, racing line, sky and flares that come out. The
 * tests that fill a scene go through load, which writes the archive, opens its entry 1 and hands
 * the stream to the loader. Two things must stand before that call: the track path, which the
 * loader takes as an argument, and the object library, where the models are looked up. The
 * remaining tests check the opening of entries, the pickups of the demo career and the cone's
 * batches.
 */
#include "race/race_scene.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "menus/career_tables.h"
#include "packbuild/demo_career.h"
#include "packbuild/demo_objects.h"
#include "packbuild/demo_scenes.h"
#include "packbuild/object_library_writer.h"
#include "race/race_fixture.h"
#include "scene/mesh_node.h"
#include "scene/object_library.h"
#include "scene/simple_model.h"
#include "sim/track_queries.h"

namespace {

using packbuild::Bytes;
using packbuild::SceneEntryData;
using packbuild::SceneObjectRecord;

// Two objects, a light list whose first record is present and whose
// second is absent, and no racing line, byte by byte.
const Bytes kHandEntry = {
    0x02, 0x00,                                      // two objects
    0xD1, 0x07,                                      // model 2001
    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40,  // position 1.0, 2.0,
    0x00, 0x00, 0x40, 0x40,                          // 3.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // rotation 0, 0,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,  // 0, 1
    0x24,                                            // draw flags 0x20, a prop
    0x4C, 0x09,                                      // model 2380
    0x00, 0x00, 0x28, 0xC1, 0x00, 0x00, 0x00, 0x00,  // position -10.5, 0,
    0x00, 0x00, 0x80, 0x3E,                          // 0.25
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // rotation 0, 0,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,  // 0, 1
    0x01,                                            // kind 1, which model 2380 overrides
    0x02, 0x00, 0x05,                                // two lights: the first present
    0x78, 0x56, 0x34, 0x12,                          // not read
    0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00,  // direction 0.5, 0,
    0x00, 0x00, 0x00, 0x3F,                          // 0.5
    0x00, 0x00,                                      // no racing line
};

// The same scene as kHandEntry in the writer's terms. In a light, a first value of 0 marks the
// record as present and 5 as absent; an absent one takes up no direction bytes. 0x12345678 is the
// word that the loader skips, set to a recognisable value so that the bytes can be compared.
// Change both forms together, or the first test fails.
SceneEntryData handEntryData() {
    SceneEntryData e;
    e.objects = {{2001, {1, 2, 3}, {0, 0, 0, 1}, 0x24}, {2380, {-10.5f, 0, 0.25f}, {0, 0, 0, 1}, 0x01}};
    e.lights = {{0, 0x12345678, {0.5f, 0, 0.5f}}, {5, 0, {}}};
    return e;
}

// Searches the demo models by id. The -1 for an unknown id can't pass for a radius, so a
// comparison with a prop's size fails instead of matching by chance.
float modelRadius(uint16_t id) {
    for (const auto& [model, data] : packbuild::demoModels()) {
        if (model == id) {
            return data.boundingRadius;
        }
    }
    return -1;
}

// Holds one scene that the loads of a test share. Several tests load again without a release in
// between, so the loader must replace what the scene already holds.
class RaceSceneTest : public race_testing::RaceFixture {
protected:
    // The base set-up comes first, because loading the track builds on the fixture. Tests that
    // need another track load it over this one.
    void SetUp() override {
        RaceFixture::SetUp();
        loadDemoTrack(1);
    }

    // Writes the entry as the scene of track 1 and loads it.
    int32_t load(const Bytes& entry, int32_t pickupKind = 0, int32_t track = 1) {
        // Entry 0 stays empty so that the tested bytes land at index 1. The entry is opened as 1
        // even if another track is passed; the track number goes to the loader alone.
        writeScenes({Bytes{}, entry});
        race::SceneEntry open;
        const int32_t opened = race::openSceneEntry(1, open);
        if (opened != race::kSceneOk) {
            return opened;
        }
        // Reports the loader's own result, so tests can tell the reasons for refusal apart. The
        // stream check after it runs on failure too, since a refused entry must not keep the
        // archive open.
        const int32_t r = race::loadSceneObjects(scene, open, path, track, pickupKind);
        EXPECT_EQ(open.stream, nullptr) << "the entry is closed in every case";
        return r;
    }

    // Does no range check: call it after a load that succeeded, with an index below
    // sceneObjectCount. A release sets sceneObjects to null.
    const scene::MeshNode& node(int32_t i) const { return *scene.sceneObjects[i]; }

    race::RaceScene scene;
};

TEST_F(RaceSceneTest, AnEntryLaidOutByHandLoadsAsTheWriterWritesIt) {
    // Ties the writer to the layout spelled out by hand. The later tests build their entries with
    // the writer, so they rest on this comparison.
    EXPECT_EQ(packbuild::writeSceneEntry(handEntryData()), kHandEntry);
    openDemoObjects();
    ASSERT_EQ(load(kHandEntry), race::kSceneOk);
    ASSERT_EQ(scene.sceneObjectCount, 2);
    const math::Mat4Q15& w = node(0).world;
    // Q15 stores 1.0 as 32768. The rotation 0, 0, 0, 1 is the identity, which puts ones on the
    // diagonal, and the position 1, 2, 3 goes to elements 3, 7 and 11 as 32768, 65536 and 98304.
    EXPECT_EQ(w[0], 32768);
    EXPECT_EQ(w[5], 32768);
    EXPECT_EQ(w[10], 32768);
    EXPECT_EQ((math::Vec3Q15{w[3], w[7], w[11]}), (math::Vec3Q15{32768, 65536, 98304}));
    EXPECT_EQ(node(0).objectId(), 2001u);
    EXPECT_EQ(node(0).objectKey >> 16, 0u);
    // The kind byte splits in two: 0x24 gives kind 4, a prop, from its low four bits and the draw
    // flags 0x20 from its high four.
    EXPECT_EQ(node(0).sceneKind, race::kSceneProp);
    EXPECT_EQ(node(0).sceneFlags, 0x20);
    EXPECT_EQ(node(0).hidden, 0);
    // The low half of the key is the model id. The high half is 0 for the first object and 1 for
    // the second.
    EXPECT_EQ(node(1).objectKey, 2380u | (1u << 16));
    // -10.5 times 32768 is -344064, so negative positions keep their fraction as well.
    EXPECT_EQ(node(1).world[3], -344064);
    EXPECT_EQ(node(1).sceneKind, 0) << "a hidden pickup";
    EXPECT_EQ(node(1).hidden, 1);
    EXPECT_NE(node(0).instance, nullptr);
    EXPECT_NE(node(1).instance, nullptr);

    ASSERT_EQ(scene.propCount, 1);
    EXPECT_EQ(scene.props[0].placement, 0);
    EXPECT_EQ(scene.props[0].kind, 3);
    // The size is the model's bounding radius with its fraction cut off, not rounded.
    EXPECT_EQ(scene.props[0].size, static_cast<int32_t>(modelRadius(packbuild::kConeObject)));
    // A prop's base is in the axes of the simulation, not of the scene: x changes sign and the
    // other two swap places, so 1, 2, 3 becomes -1, 3, 2.
    EXPECT_EQ(scene.props[0].base, (math::SimVec3{-1, 3, 2}));

    ASSERT_EQ(scene.trackSectorCount, 2);
    EXPECT_TRUE(scene.trackSectors[0].present);
    EXPECT_FALSE(scene.trackSectors[1].present);
    EXPECT_EQ(scene.trackSectors[0].weight, 1.0f);
    // Its race length is exactly one: no scaling, then the height half as large again.
    EXPECT_EQ(scene.lightDirection, (math::Vec3Q15{16384, 0, 24576}));
    EXPECT_EQ(scene.racingLine.count, 0);
}

TEST_F(RaceSceneTest, PickupsAreShownOnlyForTheObjectiveThatCountsThem) {
    openDemoObjects();
    SceneEntryData e;
    // One object for each treatment of the kind: a plain prop, a pickup to avoid (5), one to
    // collect (6), a kind 7 with draw flags 0x30, a model 2380 marked 5, which counts as one to
    // collect all the same, and a kind 9 that passes through unchanged.
    e.objects = {{2001, {}, {0, 0, 0, 1}, 4},    {2001, {}, {0, 0, 0, 1}, 5}, {2001, {}, {0, 0, 0, 1}, 6},
                 {2001, {}, {0, 0, 0, 1}, 0x37}, {2380, {}, {0, 0, 0, 1}, 5}, {2004, {}, {0, 0, 0, 1}, 9}};
    // Pickups show only in mode 10, objective 1 for those to avoid and 14 for those to collect. A
    // shown pickup turns into kind 4 and joins the props, as prop kind 2 or 1, while a plain prop
    // has prop kind 3. With objective 14 the objects marked 6 and 2380 both show, which gives
    // props 3, 1, 1.
    const struct {
        int32_t raceMode, objective;
        std::vector<uint8_t> kinds;
        std::vector<int8_t> props;
    } cases[] = {
        {0, 1, {4, 0, 0, 7, 0, 9}, {3}},         {10, 0, {4, 0, 0, 7, 0, 9}, {3}}, {10, 1, {4, 4, 0, 7, 0, 9}, {3, 2}},
        {10, 14, {4, 0, 4, 7, 4, 9}, {3, 1, 1}}, {10, 5, {4, 0, 0, 7, 0, 9}, {3}},
    };
    for (const auto& k : cases) {
        ASSERT_EQ(load(packbuild::writeSceneEntry(e), race::shownPickupKind(k.raceMode, k.objective)), race::kSceneOk);
        std::vector<uint8_t> kinds;
        for (int32_t i = 0; i < scene.sceneObjectCount; ++i) {
            kinds.push_back(node(i).sceneKind);
            // A pickup that isn't shown keeps its place in the list, with kind 0 and the hidden
            // mark, so the indices of the objects after it don't shift.
            EXPECT_EQ(node(i).hidden, node(i).sceneKind == 0 ? 1 : 0);
        }
        EXPECT_EQ(kinds, k.kinds) << "mode " << k.raceMode << " objective " << k.objective;
        std::vector<int8_t> props;
        for (int32_t p = 0; p < scene.propCount; ++p) {
            props.push_back(scene.props[static_cast<size_t>(p)].kind);
        }
        EXPECT_EQ(props, k.props) << "mode " << k.raceMode << " objective " << k.objective;
        EXPECT_EQ(node(3).sceneFlags, 0x30);
    }
}

TEST_F(RaceSceneTest, The256thShownPropIsDrawnButNoProp) {
    openDemoObjects();
    SceneEntryData e;
    // One more than the prop list takes. Objects 0 to 254 fill its 255 places; object 255 still
    // gets its kind and its model but no prop record.
    e.objects.assign(256, {2001, {}, {0, 0, 0, 1}, 4});
    ASSERT_EQ(load(packbuild::writeSceneEntry(e)), race::kSceneOk);
    EXPECT_EQ(scene.propCount, 255);
    EXPECT_EQ(scene.props[254].placement, 254);
    EXPECT_EQ(node(255).sceneKind, race::kSceneProp);
    EXPECT_NE(node(255).instance, nullptr);
}

TEST_F(RaceSceneTest, TheLightDirectionComesFromThePresentFirstRecordOnly) {
    openDemoObjects();
    SceneEntryData e;
    e.objects = {{2001, {}, {0, 0, 0, 1}, 0}};
    ASSERT_EQ(load(packbuild::writeSceneEntry(e)), race::kSceneOk);
    EXPECT_EQ(scene.trackSectorCount, 0);
    EXPECT_EQ(scene.lightDirection, (math::Vec3Q15{}));

    // The direction of the second record is read and kept in its sector, yet it doesn't stand in
    // for the missing first one.
    e.lights = {{1, 0, {}}, {0, 0, {3, 4, 0}}};
    ASSERT_EQ(load(packbuild::writeSceneEntry(e)), race::kSceneOk);
    EXPECT_EQ(scene.lightDirection, (math::Vec3Q15{})) << "an absent first record gives none";
    EXPECT_EQ(scene.trackSectors[1].direction, (std::array<float, 3>{3, 4, 0}));

    // Scaled to the race code's length of one, then the height by 3 / 2.
    e.lights = {{0, 0, {3, 0, 4}}};
    ASSERT_EQ(load(packbuild::writeSceneEntry(e)), race::kSceneOk);
    const math::Vec3Q15 d = scene.lightDirection;
    // Multiplying the height by 2 / 3 takes the later gain back out, so the length can be compared
    // with one. The tolerance of 64 in 32768 leaves room for integer rounding.
    EXPECT_NEAR(math::vectorLengthQ15({d[0], d[1], d[2] * 2 / 3}), 32768, 64);
    // The ratio of height to x starts at 4 / 3 and grows by 1.5 to 2. Scaling alone would leave it
    // at 4 / 3.
    EXPECT_NEAR(static_cast<double>(d[2]) / d[0], 4.0 / 3.0 * 1.5, 0.01);
    EXPECT_EQ(d[1], 0);
}

TEST_F(RaceSceneTest, DamagedEntriesAreRefused) {
    openDemoObjects();
    SceneEntryData good = handEntryData();
    good.racingLine = packbuild::demoRacingLine(1);
    // The undamaged entry must load first; otherwise the refusals below could come from something
    // the damaged copies share with it.
    ASSERT_EQ(load(packbuild::writeSceneEntry(good)), race::kSceneOk);

    SceneEntryData noObjects = good;
    noObjects.objects.clear();
    SceneEntryData missingModel = good;
    missingModel.objects[1].modelId = 1234;
    SceneEntryData shortLine = good;
    // The count word claims one curve more than the entry holds.
    shortLine.curveCountWord = static_cast<int16_t>(good.racingLine.size() + 1);
    Bytes countPastEntry = packbuild::writeSceneEntry(good);
    countPastEntry[0] = 0xFF;
    Bytes lightsPastEntry = packbuild::writeSceneEntry(handEntryData());
    // Keeps the object count, two objects of 31 bytes, the 3 bytes that open the light list and 8
    // of the 16 bytes of its present record. The cut thus falls inside the direction.
    lightsPastEntry.resize(2 + 2 * 31 + 3 + 8);
    const struct {
        const char* what;
        Bytes entry;
        int32_t result;
    } cases[] = {
        {"no objects", packbuild::writeSceneEntry(noObjects), race::kSceneNoObjects},
        {"a model the library lacks", packbuild::writeSceneEntry(missingModel), race::kSceneNoModel},
        {"a line of fewer curves than its count", packbuild::writeSceneEntry(shortLine), race::kSceneBadLine},
        {"more objects than the entry holds", countPastEntry, race::kSceneDamaged},
        {"a light record cut short", lightsPastEntry, race::kSceneBadLights},
        {"an empty entry", {}, race::kSceneDamaged},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(load(k.entry), k.result) << k.what;
    }
    // Cut at every byte, the entry is refused and leaves nothing behind.
    SceneEntryData small = handEntryData();
    // Three curves are enough to reach the racing line's bytes, and they keep the loop short,
    // which writes and loads the archive once per byte.
    small.racingLine.assign(good.racingLine.begin(), good.racingLine.begin() + 3);
    const Bytes whole = packbuild::writeSceneEntry(small);
    for (size_t size = 0; size < whole.size(); ++size) {
        EXPECT_LT(load(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size))), 0) << size;
    }
    scene.release();
    EXPECT_EQ(scene.sceneObjectCount, 0);
    EXPECT_EQ(scene.sceneObjects, nullptr);
}

TEST_F(RaceSceneTest, TheTrackMustBeAnEntryOfTheArchive) {
    race::SceneEntry entry;
    // The archive isn't written yet, which is a different result from an archive that lacks the
    // entry.
    EXPECT_EQ(race::openSceneEntry(1, entry), race::kSceneMissing);
    writeScenes({Bytes{}, kHandEntry});
    for (const int32_t track : {2, 3, -1, 65535}) {
        EXPECT_EQ(race::openSceneEntry(track, entry), race::kSceneNoEntry) << track;
        EXPECT_EQ(entry.stream, nullptr);
    }
    EXPECT_EQ(race::openSceneEntry(1, entry), race::kSceneOk);
    EXPECT_EQ(entry.size, kHandEntry.size());
    // The stream is closed by hand here because no loader runs to do it.
    race::closeSceneEntry(entry);
}

TEST_F(RaceSceneTest, AModelThatDoesNotLoadFailsTheScene) {
    testing_support::writeBytes(
        folder.file("objectslib.bar"),
        packbuild::writeObjectLibrary({{2001, {97, 0, 1}}, {2380, packbuild::emptyObjectEntry()}}));
    ASSERT_TRUE(scene::createObjectLibrary());
    ASSERT_EQ(scene::objectLibrary()->loadObjectIndex(), scene::kObjectOk);
    // Model 2001 is listed in the library's index, but its data doesn't load. The scene then fails
    // with the same result as for an id that isn't listed.
    EXPECT_EQ(load(kHandEntry), race::kSceneNoModel);
    EXPECT_EQ(race::loadSkyAndFlares(scene, race::kDefaultSkyModel), race::kSceneNoSky);
}

TEST_F(RaceSceneTest, EachDemoSceneLoadsWithItsModelsPropsLightAndLine) {
    openDemoObjects();
    for (int t = packbuild::kFirstDemoTrack; t <= packbuild::kLastDemoTrack; ++t) {
        // Must come before the load and the road check below, as both use the path of this track.
        loadDemoTrack(t);
        const SceneEntryData data = packbuild::demoScene(t);
        int32_t shownProps = 0;
        for (const SceneObjectRecord& o : data.objects) {
            // Counts plain props only. The load below passes pickup kind 0, so pickups stay hidden
            // and add nothing to propCount.
            shownProps += (o.kindByte & 0x0F) == race::kSceneProp ? 1 : 0;
        }
        ASSERT_EQ(load(packbuild::writeSceneEntry(data), 0, t), race::kSceneOk) << "track " << t;
        EXPECT_EQ(scene.sceneObjectCount, static_cast<int32_t>(data.objects.size()));
        for (int32_t i = 0; i < scene.sceneObjectCount; ++i) {
            EXPECT_NE(node(i).instance, nullptr) << "track " << t << " object " << i;
        }
        EXPECT_EQ(scene.propCount, shownProps) << "track " << t;
        for (int32_t p = 0; p < scene.propCount; ++p) {
            const race::ScenePropPlacement& prop = scene.props[static_cast<size_t>(p)];
            EXPECT_GT(prop.size, 0);
            // Props stand on the road the cars drive on.
            EXPECT_TRUE(sim::isPointInSegment(path.route, prop.base, sim::findSegmentAt(path, prop.base, -1)))
                << "track " << t << " prop " << p;
        }
        EXPECT_NE(scene.lightDirection, (math::Vec3Q15{}));
        EXPECT_GE(scene.racingLine.count, 3);
        ASSERT_EQ(race::loadSkyAndFlares(scene, race::kDefaultSkyModel), race::kSceneOk);
        EXPECT_NE(scene.skyObject->instance, nullptr);
        EXPECT_EQ(scene.lightFlareObject->objectId(), race::kLightFlareModel);
    }
}

// The career's own words for where it races: a text of the library's
// numbering back to the track name text.
int32_t packTextOf(int16_t libraryText) {
    // Inverts scriptTextId by trying each of the ten texts from 272 to 281. A text outside them
    // gives -1.
    for (int32_t text = 272; text <= 281; ++text) {
        if (packbuild::scriptTextId(text) == libraryText) {
            return text;
        }
    }
    return -1;
}

TEST(DemoScenesTest, EveryTrackOfAPickupObjectiveHasItsPickups) {
    std::set<std::pair<int, int>> needs;  // track, kind
    int32_t events = 0;
    for (const packbuild::ScriptSc& sc : packbuild::demoCareerLibrary().sc) {
        // A script without a count command still needs one pickup, and a smaller count than one
        // doesn't lower that.
        int objective = 0, trackText = -1, wanted = 1;
        for (const packbuild::ScriptCommand& c : sc.commands) {
            if (c.opcode == 400) {
                objective = c.args[3];
            } else if (c.opcode == 402) {
                trackText = packTextOf(c.args[0]);
            } else if (c.opcode == 415) {
                wanted = std::max<int>(wanted, c.args[1]);
            }
        }
        if (objective != 1 && objective != 14) {
            continue;
        }
        ++events;
        const int kind = objective == 1 ? race::kSceneAvoidPickup : race::kSceneCollectPickup;
        const int32_t track = menus::trackIdOfText(trackText);
        for (int t = 1; t <= 8; ++t) {
            // A track that can't be told from the text is negative, and then all eight tracks must
            // have enough pickups.
            if (track < 0 || track == t) {  // a group may draw any track
                int count = 0;
                for (const SceneObjectRecord& o : packbuild::demoScene(t).objects) {
                    // The collect model counts as a pickup to collect whatever its kind byte says;
                    // for other models the low four bits decide.
                    count +=
                        (o.modelId == race::kCollectPickupModel ? race::kSceneCollectPickup : o.kindByte & 0x0F) == kind
                            ? 1
                            : 0;
                }
                EXPECT_GE(count, wanted) << "track " << t << " kind " << kind;
            }
        }
    }
    // Without this the test would pass unnoticed if no script matched the two objectives.
    EXPECT_GE(events, 2) << "the demo career races objectives 1 and 14";
}

// The cone's base plate is a triangle list and its side a strip: a batch
// draws one kind, so each has a batch of its own and both draw whole.
TEST_F(RaceSceneTest, TheConesListAndStripLieInBatchesOfTheirOwn) {
    openDemoObjects();
    scene::ObjectLibrary& library = *scene::objectLibrary();
    // loadObject takes an index of the library while findObject takes the model id, so the id is
    // turned into an index first.
    ASSERT_EQ(library.loadObject(library.findObjectIndex(packbuild::kConeObject)), 0);
    const auto* cone = dynamic_cast<const scene::SimpleModel*>(library.findObject(packbuild::kConeObject));
    ASSERT_NE(cone, nullptr);
    ASSERT_EQ(cone->batchCount, 2);
    // A list uses three vertices for each triangle, 30 / 3 = 10, while a strip adds one triangle
    // with each vertex after the second, 18 - 2 = 16.
    EXPECT_EQ(cone->batches[0].triangleTotal, 10) << "the plate: 30 vertices of a list";
    EXPECT_EQ(cone->batches[1].triangleTotal, 16) << "the side: a strip of 18 vertices";
}

}  // namespace
