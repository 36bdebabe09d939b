/*
 * Runs the script's trigger zones, takes the checkpoint splits and judges career missions, all
 * from the player's car. checkMissionObjectives filters out the ticks with nothing to judge and
 * passes the event to testObjective, which asks isMissionObjectiveMet whether the mission is over
 * and then applies the event's own limits. Hits, wall ticks and branch markers are kept in the
 * session between ticks. Once the career's raceFinished is not 0, no further objective is tested.
 */
#include "race/race_objectives.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>

#include "core/game_app.h"
#include "menus/career.h"
#include "menus/career_rules.h"
#include "race/race_script.h"
#include "race/race_session.h"
#include "race/race_tick.h"
#include "sim/car.h"
#include "sim/script_block.h"

namespace race {
namespace {

// The zone extents are stored as the raw bits of a float; copying the bytes reads them without
// converting the number, so 0x3F800000 becomes 1.0.
float floatOfBits(uint32_t bits) {
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A float truncated toward zero. bounded: a value past the integers (or
// not a number) saturates (or gives 0) instead of being undefined.
int64_t truncated(float f) {
    // Tested before the clamp, which would let a NaN through to the cast. The bound of 9.0e18
    // stays below the int64_t limit of about 9.22e18.
    if (std::isnan(f)) {
        return 0;
    }
    return static_cast<int64_t>(std::clamp(f, -9.0e18f, 9.0e18f));
}

bool insideZone(const RaceSession& session, const sim::Car& car, const sim::WpRecord& record) {
    // isPointInZone expects x negated. Negating as unsigned wraps for the lowest int32_t value,
    // where a signed negation would overflow.
    const auto minusX = static_cast<int32_t>(0u - static_cast<uint32_t>(car.position.x));
    return isPointInZone(session, minusX, car.position.z, record);
}

menus::Career* careerOf(const RaceSession& session) {
    return session.app != nullptr ? session.app->career.get() : nullptr;
}

bool lapsDone(const RaceSession& session, const sim::Car& car) {
    // An exact match: a count past raceLaps reads as not done. session.app must not be null here,
    // so both callers' paths check it first.
    return car.lapsCompleted == session.app->raceSetup.raceLaps;
}

int32_t kmh(int32_t modelSpeed) {
    // The product is taken in 64 bits so that a large speed cannot overflow. 200 gives 27000 / 160
    // = 168, and the sign is kept, so -200 gives -168.
    return static_cast<int32_t>(static_cast<int64_t>(modelSpeed) * 135 / 160);
}

// The objective of types 5 to 10, tested once the laps are driven in the
// first three: whether the race met it.
bool podiumObjectiveMet(const RaceSession& session, const sim::Car& car, const menus::CareerEvent& e) {
    const RaceStatistics& stats = session.statistics;
    switch (e.objectiveType) {
        case 5:
            return car.racePosition == 1;
        case 6:
            // The place was already tested by testObjective, and type 6 asks for nothing more.
            return true;
        case 7:
            // Whole seconds are compared, so a limit of 90 still accepts 90999 ms.
            return raceMilliseconds(car.raceTime) / 1000 <= e.objectiveParamB;
        case 8:
            return kmh(stats.topSpeed) >= e.objectiveParamA;
        case 9:
            return stats.placesGained >= e.objectiveParamA;
        case 10:
            return stats.driftTotal >= e.objectiveParamA;
        default:
            return false;
    }
}

void fail(menus::Career& career) {
    career.raceFinished = 1;
}

void testObjective(RaceSession& session, menus::Career& career, const menus::CareerEvent& e, sim::Car& car) {
    const bool done = lapsDone(session, car);
    // Evaluated where each case calls it, so it sees what the case has just changed, such as the
    // tick count of type 12.
    const auto over = [&session] { return isMissionObjectiveMet(session); };
    RaceStatistics& stats = session.statistics;
    switch (e.objectiveType) {
        case 1:
            if (over() && session.view.propHitCount <= e.objectiveParamB) {
                menus::finishCareerRace(career);
            }
            break;
        case 3:
            // The speed on the line decides; finishing outside the range
            // fails. (Finishing the race first would leave nothing to book.)
            if (done) {
                const int32_t speed = kmh(car.modelSpeed);
                if (speed >= e.objectiveParamA && speed <= e.objectiveParamB) {
                    menus::finishCareerRace(career);
                }
                // Reached on success too: the first tick with the laps done sets raceFinished
                // either way.
                fail(career);
            }
            break;
        case 4:
            // Tested before the goal, so touching a wall on the tick the car reaches the zone
            // still fails.
            if (car.wallSide != 0) {
                fail(career);
            } else if (over()) {
                menus::finishCareerRace(career);
            }
            break;
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
            // Type 5 needs first place, the others the first three. A miss does not set
            // raceFinished here, so the test is repeated on the next tick.
            if (done && car.racePosition <= (e.objectiveType == 5 ? 1 : 3) && podiumObjectiveMet(session, car, e)) {
                menus::finishCareerRace(career);
            }
            break;
        case 11: {
            const auto markers = std::span(stats.branchMarkers).first(static_cast<size_t>(stats.branchMarkerCount));
            // Each marker equal to the car's segment is struck out as -1, duplicates together.
            // With no markers at all the laps alone are enough, since all_of holds for an empty
            // range.
            std::replace(markers.begin(), markers.end(), car.currentSegment, -1);
            if (done && std::all_of(markers.begin(), markers.end(), [](int32_t m) { return m == -1; })) {
                menus::finishCareerRace(career);
            }
            break;
        }
        case 12:
            // Counts consecutive ticks against a wall; one tick clear of it starts again from 0.
            stats.objectiveTicks = car.wallSide != 0 ? stats.objectiveTicks + 1 : 0;
            if (stats.objectiveTicks >= kWallTicksAllowed) {
                fail(career);
            }
            if (over()) {
                menus::finishCareerRace(career);
            }
            break;
        case 13:
            // The count is held at the limit. Reaching it, or being behind first place on any
            // tested tick, fails at once, so success is left to the laps being done.
            session.view.carHitCount = std::min<int32_t>(session.view.carHitCount, e.objectiveParamB);
            if (session.view.carHitCount >= e.objectiveParamB || car.racePosition > 1) {
                fail(career);
            } else if (over()) {
                menus::finishCareerRace(career);
            }
            break;
        case 14:
            if (over() && session.view.propHitCount >= e.objectiveParamA) {
                menus::finishCareerRace(career);
            }
            break;
        default:
            break;
    }
}

}  // namespace

bool isPointInZone(const RaceSession&, int32_t x, int32_t z, const sim::WpRecord& record) {
    // Record positions are fixed point with 32768 to a unit: 98304 becomes 3, with fractions
    // dropped. The difference is taken in 64 bits so that distant points cannot overflow.
    const int64_t cx = static_cast<int32_t>(static_cast<float>(record.position[0]) / 32768.0f) - static_cast<int64_t>(x);
    const int64_t cz = static_cast<int32_t>(static_cast<float>(record.position[1]) / 32768.0f) - static_cast<int64_t>(z);
    const float extentX = floatOfBits(record.extentX);
    switch (record.shape) {
        case sim::kWpCircle: {
            const auto fx = static_cast<float>(cx);
            const auto fz = static_cast<float>(cz);
            // Squares are compared, which spares the root; a point exactly on the edge is outside.
            return fx * fx + fz * fz < extentX * extentX;
        }
        case sim::kWpBox:
            // The half sizes lose their fractions first: an extent of 10.9 becomes 10, so
            // distances up to 9 are inside.
            return std::abs(cx) < truncated(extentX) && std::abs(cz) < truncated(floatOfBits(record.extentZ));
        default:
            return false;
    }
}

void checkTriggerZones(RaceSession& session) {
    const sim::Car* car = playerCar(session);
    sim::ScriptBlock& script = session.raceScript;
    if (car == nullptr || script.wpRecords == nullptr) {
        return;
    }
    for (int32_t i = 0; i < script.wpCount; ++i) {
        const sim::WpRecord& r = script.wpRecords[i];
        if (r.kind != sim::kWpTriggerZone || (r.flags & kZoneDisabled) != 0) {
            continue;
        }
        const bool inside = insideZone(session, *car, r);
        // The inside bit wins when both are set, so such a zone does not fire outside; with
        // neither bit it does not fire.
        const bool fires = (r.flags & kZoneFiresInside) != 0 ? inside : (r.flags & kZoneFiresOutside) != 0 && !inside;
        if (fires) {
            runTriggerCommands(session, r.scriptIndex);
        }
    }
}

void updateCheckpointTiming(RaceSession& session) {
    const sim::Car* car = playerCar(session);
    Checkpoints& cp = session.checkpoints;
    if (car == nullptr || !session.track || car->lapQuarter == -1 || cp.count < 1) {
        return;
    }
    const int32_t mainCount = session.track->route.mainCount;
    for (int32_t i = 0; i < cp.count; ++i) {
        const auto k = static_cast<size_t>(i);
        // Segments ahead of the car, wrapped over the start line: with 200 main segments, a
        // checkpoint at 5 and the car at 195, -190 becomes 10.
        int32_t d = cp.segment[k] - car->currentSegment;
        if (d < 0) {
            d += mainCount;
        }
        if (d < 15) {
            // Within 15 segments the old best goes up first, and only if no display is running.
            if (cp.display == 0) {
                cp.display = 80;
                cp.shownTime = cp.best[k];
            }
            cp.next = i;
        }
        // Dropping display to 65 closes this test, so further ticks on the same segment do not
        // take the split again.
        if (car->currentSegment == cp.segment[k] && cp.display >= 66) {
            cp.display = 65;
            const int32_t t = raceMilliseconds(car->lapTime);
            cp.split[k] = t;
            // A best of 0 means none yet and accepts any time. With a best of 42000, 41500
            // replaces it, but 2000 does not.
            if (cp.best[k] == 0 || (t < cp.best[k] && t >= kShortestBestSplitMs)) {
                cp.best[k] = t;
                cp.shownTime = t;
            }
        }
    }
}

void checkMissionObjectives(RaceSession& session) {
    menus::Career* career = careerOf(session);
    sim::Car* car = playerCar(session);
    if (session.app == nullptr || session.app->raceSetup.raceMode != kCareerMission || career == nullptr ||
        career->raceFinished != 0 || car == nullptr) {
        return;
    }
    const menus::CareerEvent* e = career->event(career->selectedEvent);
    // With a single opponent nothing is judged while the player is not first, neither success nor
    // failure.
    if (e == nullptr || (e->opponents == 1 && car->racePosition != 1)) {
        return;
    }
    testObjective(session, *career, *e, *car);
}

bool isMissionObjectiveMet(const RaceSession& session) {
    const sim::Car* car = playerCar(session);
    if (car == nullptr || session.app == nullptr) {
        return false;
    }
    const bool done = lapsDone(session, *car);
    const menus::Career* career = careerOf(session);
    const menus::CareerEvent* e = career != nullptr ? career->event(career->selectedEvent) : nullptr;
    // bounded: without the career's event the laps end the mission.
    if (e == nullptr) {
        return done;
    }
    const int32_t type = e->objectiveType;
    if (type == 1 || type == 3 || (type >= 5 && type <= 11) || type == 14) {
        return done;  // the objectives judged on the line
    }
    switch (type) {
        case 12:
            return session.statistics.objectiveTicks >= kWallTicksAllowed || done;
        case 13:
            return session.view.carHitCount >= e->objectiveParamB || done;
        case 4: {
            const sim::ScriptBlock& script = session.raceScript;
            const int32_t zone = e->command406Value;
            // command406Value is an index into the wp records; one past the end counts as not in
            // the zone.
            const bool inZone = script.wpRecords != nullptr && zone < script.wpCount &&
                                insideZone(session, *car, script.wpRecords[zone]);
            return inZone || career->raceFinished != 0;
        }
        default:
            return career->raceFinished != 0;
    }
}

}  // namespace race
