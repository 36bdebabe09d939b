// The race load's session: a demo race made whole, the two grid rules, and
// damaged data that fails the load with its code, leaves nothing behind
// once unloaded and reaches the message box.

#include "core/race_load.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "base/alloc_hooks.h"
#include "core/game_app.h"
#include "core/loading_states.h"
#include "core/message_box.h"
#include "menus/career.h"
#include "packbuild/collisions_writer.h"
#include "packbuild/demo_race_scripts.h"
#include "packbuild/demo_scenes.h"
#include "race/particle_field.h"
#include "race/race_cars.h"
#include "race/scene_axes.h"
#include "race/session_fixture.h"
#include "race/smoke_particles.h"
#include "scene/object_library.h"
#include "sim/car.h"
#include "sim/track_props.h"
#include "sim/track_queries.h"

namespace {

using race_testing::RaceChoice;
using race_testing::SessionFixture;

// Counts the allocations and the blocks live through the allocation hooks
// while it stands, and fails allocation number failAt (from 0; -1 none).
class CountedHooks {
public:
    // The counts are reset before the hooks go in, so a block allocated earlier is unknown to
    // them. Releasing such a block while the hooks stand would take live() below zero, so a test
    // starts counting before the load and unloads before it reads the result.
    explicit CountedHooks(int64_t failAt = -1) {
        state() = {0, 0, failAt};
        base::allocHooks() = {allocate, release};
    }
    // Blocks still live at this point are later released through the default hooks and no longer
    // reach the count, so live() has to be read before the scope closes.
    ~CountedHooks() { base::restoreDefaultHooks(); }
    int64_t live() const { return state().live; }
    int64_t calls() const { return state().calls; }

private:
    // The hooks are static functions without an object, so the counts sit in one static state
    // shared by all instances. Two CountedHooks must not stand at once: the second would reset the
    // counts of the first.
    struct State {
        int64_t live = 0;
        int64_t calls = 0;
        int64_t failAt = -1;
    };
    static State& state() {
        static State s;
        return s;
    }
    static void* allocate(size_t size) {
        // The call is numbered before it is incremented, so failAt 0 fails the very first
        // allocation, and a failed call still counts. One allocation fails and the later ones
        // succeed again. With -1 nothing fails, as the number starts at 0 and grows.
        if (state().calls++ == state().failAt) {
            return nullptr;
        }
        void* p = std::malloc(size);
        // A malloc that itself returns null leaves no block to release, so it must not count as
        // live.
        state().live += p != nullptr ? 1 : 0;
        return p;
    }
    static void release(void* p) {
        // Releasing null is allowed and changes nothing; counting it would hide a block that was
        // really left behind.
        state().live -= p != nullptr ? 1 : 0;
        std::free(p);
    }
};

class RaceLoadTest : public SessionFixture {};

TEST_F(RaceLoadTest, ADemoRaceLoadsWholeAndWaitsForItsCountdown) {
    ASSERT_EQ(loadRace({.track = 1, .opponents = 7}), core::kRaceLoadOk);
    race::RaceSession& s = race();
    // Seven opponents and the player make eight. This is an ASSERT because the loops below index
    // eight cars.
    ASSERT_EQ(s.carCount, 8);
    EXPECT_EQ(s.view.carCount, 8);
    EXPECT_EQ(s.view.path, s.track.get());
    EXPECT_EQ(s.track->carsRemaining, 8);
    EXPECT_EQ(s.track->lapCount, 3);
    EXPECT_EQ(s.view.phase, race::kPhaseRacing);
    EXPECT_EQ(s.view.countdownTicks, 42);
    EXPECT_EQ(s.view.countdownStep, 0);
    EXPECT_EQ((car(0).flags & sim::kCarLocalPlayer) != 0, true);
    // Opponent types run one behind the slots, as slot 0 is the player: slot 1 has type 0 and slot
    // 3 has type 2. Slots 4 to 7 are not tested here.
    for (int32_t i = 1; i < 4; ++i) {
        EXPECT_EQ(car(i).ai.opponentType, i - 1) << i;
    }
    for (int32_t i = 0; i < 8; ++i) {
        // Addresses are compared: the cars all point at the track's own route, not at copies of
        // it.
        EXPECT_EQ(car(i).route, &s.track->route) << i;
        ASSERT_NE(s.carModels[static_cast<size_t>(i)], nullptr);
        EXPECT_EQ(s.carModels[static_cast<size_t>(i)]->colourIndex, app().raceSetup.racePaint[static_cast<size_t>(i)]);
    }
    EXPECT_GT(s.nameColumnWidth, -1);
    EXPECT_LE(s.nameColumnWidth, 90);
    // The scene, its props as the path's, the checkpoints and the effects.
    EXPECT_GT(s.scene.sceneObjectCount, 0);
    ASSERT_GT(s.scene.propCount, 0);
    // The two counts must agree before the loop, which uses one index for the track's props and
    // for the scene's placements.
    ASSERT_EQ(s.track->propCount, s.scene.propCount);
    for (int32_t p = 0; p < s.track->propCount; ++p) {
        const sim::TrackProp& prop = *s.track->props[static_cast<size_t>(p)];
        const race::ScenePropPlacement& placed = s.scene.props[static_cast<size_t>(p)];
        EXPECT_EQ(prop.resting, 1);
        EXPECT_EQ(prop.active, 1);
        EXPECT_EQ(prop.placement, placed.placement);
        EXPECT_EQ(prop.box.centre, placed.base);
        // A square on the ground: both sides level and 4096 long.
        EXPECT_EQ(prop.box.axisA.y, 0);
        EXPECT_EQ(prop.box.axisB.y, 0);
        // The tolerance accepts lengths from 4088 to 4104, since the axis is held in rounded whole
        // numbers.
        EXPECT_NEAR(math::vectorLength2Safe(prop.box.axisA.x, prop.box.axisA.z), 4096, 8);
        EXPECT_EQ(prop.box.halfA, prop.box.halfB);
        EXPECT_GT(prop.box.radius, 0);
    }
    EXPECT_EQ(s.checkpoints.count, 4) << "the start line and the script's three";
    EXPECT_EQ(s.statistics.placesGained, -1);
    EXPECT_EQ(s.statistics.branchMarkerCount, s.track->route.branchCount);
    ASSERT_NE(s.particleField, nullptr);
    EXPECT_EQ(s.particleField->session, &s);
    ASSERT_NE(s.smoke, nullptr);
    EXPECT_EQ(s.surroundings.smoke, s.smoke.get());
    EXPECT_EQ(s.surroundings.trailPools, &app().skidMarkPools);
    EXPECT_EQ(s.surroundings.lightX, s.scene.lightDirection[0]);
    EXPECT_NE(s.scene.skyObject, nullptr);
    ASSERT_NE(s.minimap, nullptr);
    // The track table starts at 0 while track numbers start at 1, so track 1 is row 0.
    EXPECT_EQ(s.minimap->spriteBank, menus::trackTable()[0].minimapFrame);
    // The load marks the minimap's sprite bank as needed, and the unload below has to take that
    // mark back.
    EXPECT_EQ(app().spriteSet.spriteBankNeeded[static_cast<size_t>(s.minimap->spriteBank)], 1);
    EXPECT_GE(s.startGridCount, 8);

    // This releases what the session holds but leaves the session object itself, so s can still be
    // read afterwards.
    race::unloadRaceSession(s);
    // The bank number comes from the table this time, because the minimap belongs to the session
    // that was just unloaded.
    EXPECT_EQ(app().spriteSet.spriteBankNeeded[static_cast<size_t>(menus::trackTable()[0].minimapFrame)], 0);
    EXPECT_EQ(s.track, nullptr);
    EXPECT_EQ(s.carList[0], nullptr);
    race::unloadRaceSession(s);  // again: nothing left to release
}

TEST_F(RaceLoadTest, TheScriptsFullGridPlacesTheCarsOnItsRecords) {
    ASSERT_EQ(loadRace({.track = 2, .opponents = 7}), core::kRaceLoadOk);
    for (int32_t i = 0; i < 8; ++i) {
        // Car i is expected on grid record i. Its position and segment are worked out again from
        // the record, so a car placed on another slot's record fails here.
        const sim::WpRecord& record = *race().startGrid[static_cast<size_t>(i)];
        const math::SimVec3 point = race::trackPointOf(record.position);
        EXPECT_EQ(car(i).position, point) << i;
        EXPECT_EQ(car(i).currentSegment, sim::findSegmentAt(*race().track, point, 0)) << i;
    }
}

TEST_F(RaceLoadTest, WithoutAFullGridCarIStandsOnSegmentI) {
    packbuild::ScriptBlockImage script = packbuild::demoRaceScript(1);
    // The load still counts seven grid records, which would be enough in number for the six cars.
    // Even so, one missing slot makes all of them fall back to the segments, not just car 5.
    script.wp[6].listA = {9};  // grid slot 5's record names no slot
    // The changed script has to be written before loadRace, which reads it from the folder.
    race_testing::writeScriptOfTrack1(folder, script);
    ASSERT_EQ(loadRace({.track = 1, .opponents = 5}), core::kRaceLoadOk);
    EXPECT_EQ(race().startGridCount, 7);
    const sim::TrackRoute& route = race().track->route;
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(car(i).position, route.segments[i].centre()) << i;
        // The direction needs the following segment too, so car 5, the last one, reads segment 6.
        const math::SimVec3& next = route.segments[i + 1].centre();
        // The expected yaw is the angle from the car's own segment centre to the next centre, plus
        // 1024.
        EXPECT_EQ(car(i).yaw, math::angleOf(next.z - car(i).position.z, next.x - car(i).position.x) + 1024) << i;
    }
}

TEST_F(RaceLoadTest, ARandomOpponentInThePlayersCarTakesAnotherPaint) {
    int sameCar = 0;
    // One seed may never draw the player's car for an opponent, so forty are tried, with a fresh
    // setup for each.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        setUp({.car = 7, .seed = seed});
        // The player's paint cycles through the four values: seed 1 gives 1, seed 3 gives 3, seed
        // 4 gives 0 again.
        app().raceSetup.racePaint[0] = static_cast<uint8_t>(seed % 4);
        // No race is loaded here. An initialised session is enough for picking the opponents'
        // cars, which keeps the forty passes independent of the race files.
        app().raceSession.reset(new race::RaceSession());
        race::initRaceSession(race(), app());
        race::pickOpponentCars(race());
        const core::RaceSetup& setup = app().raceSetup;
        EXPECT_EQ(setup.slotCar[0], 7) << "the player's own car";
        for (size_t s = 1; s < 8; ++s) {
            // Opponents are drawn from the class of the player's car, so that car itself is among
            // the possible draws.
            EXPECT_EQ(menus::carInfoTable()[setup.slotCar[s]][menus::kCarClass],
                      menus::carInfoTable()[7][menus::kCarClass]);
            EXPECT_LT(setup.racePaint[s], 4);
            if (setup.slotCar[s] == 7) {
                // The paint rule is tested just for matching cars, so they are counted; without
                // the count, a run with no match would pass and prove nothing.
                ++sameCar;
                EXPECT_NE(setup.racePaint[s], setup.racePaint[0]) << "seed " << seed << " slot " << s;
            }
        }
    }
    EXPECT_GT(sameCar, 0) << "the player's car came up";
}

// Damaged data and what the load makes of it.
struct Damage {
    // This becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Runs before the load and damages either the files in the folder or the choice passed to
    // loadRace.
    std::function<void(testing_support::TempFolder&, RaceChoice&)> apply;
    int32_t result;
};

class DamagedLoadTest : public SessionFixture, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedLoadTest, FailsWithItsCodeLeavesNothingOnceUnloadedAndReachesTheMessageBox) {
    RaceChoice choice{.track = 1, .opponents = 3};
    GetParam().apply(folder, choice);
    {
        // The hooks go in after the damage is written and come out before the second load, so the
        // count covers one failed load and its unload.
        CountedHooks hooks;
        EXPECT_EQ(loadRace(choice), GetParam().result);
        ASSERT_NE(app().raceSession, nullptr) << "the failed race stays for the way out to release";
        unloadRace();
        EXPECT_EQ(hooks.live(), 0) << "blocks left behind";
    }
    // The same choice is loaded a second time, now through the loading state, to see where the
    // failure takes the player.
    setUp(choice);
    app().states.clearStates();
    app().states.pushState(new core::LoadingState(app(), 1));
    ticks(4);  // steps 0 to 2 and the box
    // The cast also gives null when the stack is empty or another state is on top, so both of
    // those fail the test.
    EXPECT_NE(dynamic_cast<core::MessageBoxState*>(app().states.top()), nullptr);
}

const Damage kDamages[] = {
    {"NoScripts", [](auto& f, auto&) { std::filesystem::remove(f.file("scripts.bar")); }, core::kRaceLoadScript},
    {"NoScriptForTheTrack", [](auto&, auto& c) { c.track = 9; }, core::kRaceLoadScript},
    {"NoStartRecord",
     [](auto& f, auto&) {
         packbuild::ScriptBlockImage s = packbuild::demoRaceScript(1);
         // Record 0 is the start record. With another kind, the script is readable but has no
         // start.
         s.wp[0].kind = 7;
         race_testing::writeScriptOfTrack1(f, s);
     },
     core::kRaceLoadScript},
    {"StartNamesNoRecord",
     [](auto& f, auto&) {
         packbuild::ScriptBlockImage s = packbuild::demoRaceScript(1);
         // The start record is still there, but the index it carries leads to no command record.
         s.wp[0].scriptIndex = 400;
         race_testing::writeScriptOfTrack1(f, s);
     },
     core::kRaceLoadScript},
    {"NoCollisionEntry",
     [](auto& f, auto&) {
         // The collisions file is still there, but one of its entries is empty and the other has
         // three bytes.
         std::vector<packbuild::Bytes> entries = {packbuild::Bytes{}, packbuild::Bytes{1, 2, 3}};
         testing_support::writeBytes(f.file("collisions.bar"), packbuild::writeCollisions(entries));
     },
     core::kRaceLoadScene},
    {"NoScenes", [](auto& f, auto&) { std::filesystem::remove(f.file("sceneslib.bar")); }, core::kRaceLoadScene},
    {"SceneWithoutObjects", [](auto& f, auto&) { race_testing::writeSceneOfTrack1(f, {}); }, core::kRaceLoadScene},
    {"SceneModelNotInTheLibrary",
     [](auto& f, auto&) {
         packbuild::SceneEntryData scene = packbuild::demoScene(1);
         // The rest of the demo scene stays whole, so one object with an unknown model is enough
         // to fail the load.
         scene.objects.back().modelId = 9999;
         race_testing::writeSceneOfTrack1(f, scene);
     },
     core::kRaceLoadScene},
    {"SkyNotInTheLibrary",
     [](auto& f, auto&) {
         packbuild::ScriptBlockImage s = packbuild::demoRaceScript(1);
         // Command 205 chooses the sky, and model 12345 is not in the library. The script itself
         // loads, so the failure carries the scene's code.
         s.sc[0].commands = {{205, {12345}}};
         race_testing::writeScriptOfTrack1(f, s);
     },
     core::kRaceLoadScene},
    {"NoCarData", [](auto& f, auto&) { std::filesystem::remove(f.file("Cars.bar")); }, core::kRaceLoadScene},
    {"EightOpponents", [](auto&, auto& c) { c.opponents = 8; }, core::kRaceLoadScene},
    {"NoSuchCar", [](auto&, auto& c) { c.car = 32; }, core::kRaceLoadScene},
};

INSTANTIATE_TEST_SUITE_P(Damages, DamagedLoadTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Allocations that fail at points spread through the load: each ends in
// a named failure (or in a load that did without what it lacked), and the
// session unloads whole.
TEST_F(RaceLoadTest, AnAllocationThatFailsAnywhereEndsInAFailureThatUnloadsWhole) {
    int64_t total = 0;
    {
        // The first pass lets nothing fail and measures how many allocations a whole load makes.
        CountedHooks hooks;
        ASSERT_EQ(loadRace(), core::kRaceLoadOk);
        // Read before the unload, so that the numbers chosen below fall within the load itself.
        total = hooks.calls();
        unloadRace();
        ASSERT_EQ(hooks.live(), 0);
    }
    ASSERT_GT(total, 100);
    // Every one of the first (the session and the script), then a spread.
    for (int64_t k = 0; k < total; k += k < 40 ? 1 : 47) {
        // The counters start again at 0 for each pass, so k counts from the start of that pass's
        // load.
        CountedHooks hooks(k);
        const int32_t result = loadRace();
        // A failed allocation may surface as a script or scene that could not be loaded, so those
        // codes pass as well as the one for memory.
        EXPECT_TRUE(result == core::kRaceLoadOk || result == core::kRaceLoadNoMemory ||
                    result == core::kRaceLoadScript || result == core::kRaceLoadScene)
            << "allocation " << k << ": " << result;
        // When the allocation of the session itself fails, there may be nothing to unload.
        if (app().raceSession) {
            unloadRace();
        }
        EXPECT_EQ(hooks.live(), 0) << "allocation " << k << " failed: blocks left behind";
    }
}

}  // namespace
