/*
 * Fills the starting field of a race from the race setup. pickOpponentCars writes a car and a
 * paint into the setup for each slot no human holds; createRaceCars and createCarModels then read
 * those slots, so they depend on its choice. The first makes the simulated cars, owned by the
 * session and listed for the simulation's view, and the second makes the drawn models.
 * isRaceSetupValid checks the indices that the others use without a test of their own. Both
 * creators stop at the first failure and return its code.
 */
#include "race/race_cars.h"

#include <algorithm>
#include <cstring>

#include "base/debug_log.h"
#include "base/random.h"
#include "content/bank_text.h"
#include "content/sprite_bank.h"
#include "core/game_app.h"
#include "core/text_manager.h"
#include "menus/career.h"
#include "menus/career_rules.h"
#include "menus/career_tables.h"
#include "menus/career_texts.h"
#include "race/race_session.h"
#include "race/race_tick.h"
#include "race/scene_axes.h"
#include "sim/car_data.h"
#include "sim/race_grid.h"

namespace race {
namespace {

constexpr core::TextId kPlayerName = 1173;
constexpr core::TextId kFirstDriverName = 4242;  // + the car index
// widenNameColumn measures with this bank; while it is not loaded the column keeps its width.
constexpr int32_t kNameFont = 22;
constexpr int32_t kNamePadding = 10;
constexpr int32_t kNameColumnMax = 90;
constexpr int32_t kPaints = 4;

// Counts the grid slots that keep their own car. A linked race needs one for each peer and one for
// this player, so 2 peers give 3 unless the fixed count is higher.
int32_t humanSlots(const core::GameApp& app) {
    const int32_t fixed = app.raceSetup.fixedGridSlots;
    return app.raceSetup.twoPlayerRace ? std::max(fixed, app.linkRace.peerCount + 1) : fixed;
}

bool isCarIndex(int32_t car) {
    return car >= 0 && car < menus::kCarCount;
}

const char* opponentName(const core::GameApp& app, int32_t i) {
    // A ranked championship round races the round's one rival by its name.
    if (app.raceSetup.raceMode == kCareerMission && app.career) {
        const menus::Career& career = *app.career;
        const menus::CareerEvent* e = career.event(career.selectedEvent);
        // The index can be negative when the event belongs to no championship, so k is tested
        // before it reaches the table.
        const int32_t k = menus::championshipOfEvent(career, career.selectedEvent);
        if (e != nullptr && (e->flags & menus::kEventChampionship) != 0 && k >= 0 &&
            menus::championshipTable()[static_cast<size_t>(k)].prizeKind == 0) {
            return menus::selectedEventTitleText(career);
        }
    }
    return core::getText(kFirstDriverName + i);
}

// The name column fits the widest name, measured in the standings font.
void widenNameColumn(RaceSession& session, const char* name) {
    const content::SpriteBank* font = content::loadedBank(session.app->spriteSet, kNameFont);
    if (font == nullptr || name == nullptr || name[0] == '\0') {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    // The last argument is the index of the final character, which is why empty names have to
    // leave above.
    content::measureText(*font, name, &width, &height, 0, static_cast<int32_t>(std::strlen(name)) - 1);
    // kept: the measured height joins the width.
    session.nameColumnWidth =
        std::min(std::max(session.nameColumnWidth, width + height + kNamePadding), kNameColumnMax);
}

// Places, describes and loads car i. The car enters carList only after it has loaded, so a failure
// leaves that entry null.
int32_t createCar(RaceSession& session, int32_t i, bool useGrid) {
    core::GameApp& app = *session.app;
    const sim::TrackPath& path = *session.track;
    const bool player = i == path.playerIndex;
    math::SimVec3 recordPoint;
    if (useGrid) {
        recordPoint = trackPointOf(session.startGrid[static_cast<size_t>(i)]->position);
    }
    const sim::GridPlace place = sim::gridPlace(path, i, useGrid ? &recordPoint : nullptr);
    sim::CarSpawnInfo spawn;
    spawn.modelId = sim::carModelTable()[app.raceSetup.slotCar[static_cast<size_t>(i)]].modelNumber - 1;
    spawn.startSegment = place.segment;
    // The spawn holds only pointers into place, so place must live until initCarFromModel has
    // returned.
    spawn.startPosition = &place.position;
    spawn.startAngles = &place.angles;
    spawn.isOpponent = player ? 0 : 1;
    // Opponents count down from the back: in a field of 4, car 1 gets place 3 and car 3 gets place
    // 1.
    spawn.startPlace = player ? -1 : session.carCount - i;
    spawn.isRacing = 1;
    spawn.isPlayer = player ? 1 : 0;
    if (player) {
        spawn.name = app.raceSetup.raceMode == kCareerMission && app.career ? app.career->playerName.data()
                                                                            : core::getText(kPlayerName);
    } else {
        spawn.name = opponentName(app, i);
        spawn.opponentType = sim::drawOpponentType(i, session.opponentTypeCounts);
        // The five modes repeat along the grid: cars 1 and 6 both get mode 1.
        spawn.aiMode = i % 5;
    }
    auto* car = new sim::Car(session.view);
    if (car == nullptr) {
        return kFieldNoMemory;
    }
    // The session owns the car before it loads, so the error return below does not leak it.
    session.cars[static_cast<size_t>(i)].reset(car);
    if (const int32_t r = sim::initCarFromModel(*car, spawn, session.view); r != sim::kCarOk) {
        base::debugLog("createRaceCars: car %d (model %d) does not load (%d)\n", i, spawn.modelId, r);
        return kFieldNoCar;
    }
    if (player) {
        car->flags |= sim::kCarLocalPlayer;
        sim::computeHullBounds(*car);
    } else {
        car->ai.paceState = 0;
        car->ai.speedBias = sim::drawBasePace(spawn.opponentType);
    }
    session.carList[static_cast<size_t>(i)] = car;
    widenNameColumn(session, spawn.name);
    return kFieldOk;
}

}  // namespace

bool isRaceSetupValid(const core::GameApp& app) {
    const core::RaceSetup& setup = app.raceSetup;
    // One place of kMaxCars is left for the player, so the opponent count must stay below it.
    if (setup.opponentCount < 0 || setup.opponentCount >= kMaxCars || setup.racePaint[0] >= kPaints) {
        return false;
    }
    if (setup.twoPlayerRace && (app.linkRace.peerCount < 0 || app.linkRace.peerCount >= kMaxCars ||
                                app.linkRace.localPlayer < 0 || app.linkRace.localPlayer > setup.opponentCount)) {
        return false;
    }
    // The cap keeps the loop inside the slots when the link reports more players than the grid
    // holds. At least slot 0 is checked, because pickOpponentCars takes the class from its car.
    const int32_t humans = std::min(humanSlots(app), kGridSlots);
    for (int32_t s = 0; s < std::max(humans, 1); ++s) {
        if (!isCarIndex(setup.raceCar[static_cast<size_t>(s)]) || setup.racePaint[static_cast<size_t>(s)] >= kPaints) {
            return false;
        }
    }
    // Every slot must hold a real car, raced or not, since createCarModels looks up the model
    // table for all of them.
    for (int32_t s = 0; s < kGridSlots; ++s) {
        if (!isCarIndex(setup.slotCar[static_cast<size_t>(s)]) || setup.racePaint[static_cast<size_t>(s)] >= kPaints) {
            return false;
        }
    }
    return true;
}

void pickOpponentCars(RaceSession& session) {
    core::GameApp& app = *session.app;
    core::RaceSetup& setup = app.raceSetup;
    // Slot 0 sets the class for the whole field. Its car is itself in the table, so the list below
    // has at least one entry and the remainder by count never divides by zero.
    const int32_t carClass = menus::carInfoTable()[setup.raceCar[0]][menus::kCarClass];
    std::array<uint8_t, menus::kCarCount> sameClass{};
    uint32_t count = 0;
    for (int32_t k = 0; k < menus::kCarCount; ++k) {
        if (menus::carInfoTable()[static_cast<size_t>(k)][menus::kCarClass] == carClass) {
            sameClass[count++] = static_cast<uint8_t>(k);
        }
    }
    const int32_t humans = humanSlots(app);
    int32_t avoided = 0;
    for (int32_t s = 0; s < kGridSlots; ++s) {
        const auto slot = static_cast<size_t>(s);
        if (s < humans) {
            setup.slotCar[slot] = setup.raceCar[slot];
            continue;
        }
        // Each opponent slot takes two draws, first the car and then the paint. Adding, dropping
        // or swapping a draw changes what later users of the race's random numbers get. The same
        // car may come up in several slots.
        const uint8_t car = sameClass[base::raceRandom().next() % count];
        if (car == setup.slotCar[0]) {
            avoided = setup.racePaint[0];  // kept: not reset for the next slot
        }
        setup.slotCar[slot] = car;
        // Adding 1 to 3 modulo 4 reaches every paint but the avoided one: with 2 avoided, the
        // draws 0, 1 and 2 give 3, 0 and 1.
        setup.racePaint[slot] = static_cast<uint8_t>((base::raceRandom().next() % 3 + avoided + 1) % kPaints);
    }
}

int32_t createRaceCars(RaceSession& session) {
    session.nameColumnWidth = 0;
    // Old pointers are cleared before createCar replaces the cars they point to.
    session.carList.fill(nullptr);
    session.view.cars = session.carList.data();
    // The view counts no cars while the field is being built. The real count is set after the last
    // car has loaded, so a failed build leaves it at 0.
    session.view.carCount = 0;
    // The script's grid only when it places every slot.
    const bool useGrid = session.startGridCount == kGridSlots;
    for (int32_t i = 0; i < session.carCount; ++i) {
        if (const int32_t r = createCar(session, i, useGrid); r != kFieldOk) {
            return r;
        }
    }
    session.view.carCount = session.carCount;
    return kFieldOk;
}

int32_t createCarModels(RaceSession& session) {
    const core::RaceSetup& setup = session.app->raceSetup;
    // Models are made for the whole grid, whatever the session's car count.
    for (int32_t s = 0; s < kGridSlots; ++s) {
        const auto slot = static_cast<size_t>(s);
        const int32_t id = sim::carModelTable()[setup.slotCar[slot]].objectId;
        int32_t result = 0;
        session.carModels[slot].reset(scene::createCarModel(id, &result));
        // No model at all is reported as lack of memory; a model that exists but has a negative
        // result did not load, and stays owned by its slot.
        if (!session.carModels[slot]) {
            return kFieldNoMemory;
        }
        if (result < 0) {
            base::debugLog("createCarModels: the model of slot %d (object %d) does not load (%d)\n", s, id, result);
            return kFieldNoCarModel;
        }
        session.carModels[slot]->colourIndex = setup.racePaint[slot];
    }
    return kFieldOk;
}

}  // namespace race
