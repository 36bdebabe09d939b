/*
 * Advances the whole field by one step and then asks whether the race has ended. raceTick keeps a
 * fixed order: driveField moves the cars, the field is collided, endFieldStep closes the step for
 * each car, and the player's lap message, statistics and standings window follow. While the phase
 * is racing, applyEndRule then computes the standings and applies the rule of the game mode. The
 * player's key mask is handed back by driveField so that the engine sounds can use it at the end
 * of the tick.
 */
#include "race/race_tick.h"

#include <algorithm>

#include "audio/music_player.h"
#include "core/game_app.h"
#include "core/settings.h"
#include "menus/career.h"
#include "menus/career_tables.h"
#include "net/net_link.h"
#include "race/race_audio.h"
#include "race/race_messages.h"
#include "race/race_objectives.h"
#include "race/race_script.h"
#include "race/race_session.h"
#include "race/race_sync.h"
#include "race/replay_recorder.h"
#include "sim/car_step.h"
#include "sim/driving_model.h"
#include "sim/opponent_ai.h"
#include "sim/track_contact.h"

namespace race {
namespace {

using sim::Car;

constexpr int32_t kBrakeSample = 10;
constexpr int32_t kBrakeRecoverTicks = 30;
constexpr int32_t kBrakeRecoverStep = 3;
constexpr int32_t kBrakeReleaseStep = 15;
constexpr int32_t kBrakeScaleMin = 30;
constexpr int32_t kBrakeScaleMax = 100;
constexpr int32_t kPowerLimitPercent = 60;
constexpr int32_t kWindowFirstTicks = 120;
constexpr int32_t kWindowMoveTicks = 110;
constexpr int32_t kWindowRows = 3;
// Lies outside the first three places, so endMusic does not take it for a podium.
constexpr int32_t kNoRank = 8;

core::GameApp& appOf(RaceSession& session) {
    return *session.app;
}

// Cars 0 to peerCount belong to people, the host's included, and those after them to the computer.
// With a peerCount of 1, cars 0 and 1 are the players' and car 2 onwards is driven by the AI.
bool isRemoteCar(const RaceSession& session, int32_t i) {
    return isNetworkRace(*session.app) && i != session.track->playerIndex && i <= session.app->linkRace.peerCount;
}

// The player's car before its drive: first gear shortened by the power
// limit assist, and the brakes' scale recovering while they rest.
void tunePlayerCar(Car& car) {
    const bool powerLimit = core::getSettings().assistFlags[3] != 0;
    // Derived from firstGearLength each tick, not from the current length, so that the shortening
    // does not pile up: 200 gives 120 on every tick the assist is on, and 200 again once it is
    // off.
    car.gears[1].length = powerLimit ? car.firstGearLength * kPowerLimitPercent / 100 : car.firstGearLength;
    // applyBrakeHold zeroes the counter while the brake is held, so the first recovery comes on
    // the 31st tick of rest. One release costs 15 and each recovery returns 3, so it takes five of
    // them, 155 ticks, to make up for one release.
    if (++car.brakeCounter > kBrakeRecoverTicks) {
        car.brakeScale = std::clamp(car.brakeScale + kBrakeRecoverStep, kBrakeScaleMin, kBrakeScaleMax);
        car.brakeCounter = 0;
    }
}

}  // namespace

sim::KeyMask readPlayerKeys(RaceSession& session, const Car& car) {
    // Each mask has several bits, and one of them held is enough to press the key.
    const uint32_t held = appOf(session).keyState.heldMask;
    const bool brake = (held & kHeldBrake) != 0;
    const auto bit = [](bool on, sim::KeyBit key) { return on ? static_cast<sim::KeyMask>(key) : 0u; };
    sim::KeyMask keys = 0;
    keys |= bit((held & kHeldThrottle) != 0, sim::kKeyThrottle);
    // The sign of the speed decides what the brake button means: rolling forward it brakes,
    // rolling backward it reverses.
    keys |= bit(brake && car.modelSpeed >= 0, sim::kKeyBrake);
    keys |= bit(brake && car.modelSpeed <= 0, sim::kKeyReverse);  // at a standstill both
    keys |= bit((held & kHeldLeft) != 0, sim::kKeyLeft);
    keys |= bit((held & kHeldRight) != 0, sim::kKeyRight);
    return keys;
}

// A held brake stops the brakes' recovery and squeals while the car rolls
// forward; let go, it leaves the brakes weaker. Whether the brake is held
// is read from the keys (brake or reverse), so that a replay, whose keys
// come from the log, brakes as the race did.
void applyBrakeHold(RaceSession& session, Car& car, uint32_t keys) {
    if ((keys & (sim::kKeyBrake | sim::kKeyReverse)) != 0) {
        car.brakeCounter = 0;
        car.brakeHeld = 1;
        if (car.modelSpeed > 0 && car.finished == 0 && session.view.phase == kPhaseRacing) {
            session.view.sounds.request(kBrakeSample, false);
        }
    } else if (car.brakeHeld != 0) {
        // brakeHeld remembers the hold, so the loss is taken once per release and not on every
        // tick without a brake: 100 falls to 85 and then stays until recovery. Near the bottom the
        // clamp cuts it short, 40 becoming 30 and not 25.
        car.brakeScale = std::clamp(car.brakeScale - kBrakeReleaseStep, kBrakeScaleMin, kBrakeScaleMax);
        car.brakeHeld = 0;
    }
}

namespace {

sim::KeyMask drivePlayerCar(RaceSession& session, Car& car) {
    core::GameApp& app = appOf(session);
    sim::KeyMask keys = 0;
    if (app.raceSetup.replayPlayback) {
        // A logged value has the keys in its low 8 bits and the tilt in the 16 above them. The
        // casts bring back the tilt's sign: 0xFFFE01 gives tilt -2 and keys 1.
        const uint32_t value = nextKeyValue(app.replayRecorder);
        car.tiltInput = static_cast<int16_t>(static_cast<uint16_t>(value >> 8));
        keys = value & 0xFF;
    } else {
        keys = readPlayerKeys(session, car);
    }
    // Comes before the finished test, so the brake state is still kept up to date after the AI has
    // taken over the car.
    applyBrakeHold(session, car, keys);
    if (car.finished != 0) {
        sim::driveOpponent(car, session.view);  // the AI brings the car home
        return keys;
    }
    if (app.raceSetup.replayRecording) {
        // The mask drops the upper sign bits of a negative tilt, which would otherwise spill past
        // the 24 bits in use: tilt -2 with keys 1 is stored as 0xFFFE01. The keys have to fit in 8
        // bits, or they would run into the tilt. A finished car has returned above, so its ticks
        // are not logged.
        recordReplayValue(app.replayRecorder, (static_cast<uint32_t>(car.tiltInput) & 0xFFFF) << 8 | keys);
    }
    sim::driveCar(car, keys, session.view);
    return keys;
}

// A remote player's car moves by what its handset last sent.
void moveRemoteCar(RaceSession& session, Car& car) {
    // netVelocity is a distance per tick, added whole. Fitting to the ground comes after both the
    // position and the yaw are set, so that it works on the car's new place.
    car.position = {car.position.x + car.netVelocity.x, car.position.y + car.netVelocity.y,
                    car.position.z + car.netVelocity.z};
    car.yaw = car.netYaw;
    sim::fitCarToGround(car, session.track->route);
    car.collisionBoxValid = 0;  // the box no longer matches the moved car
    if (car.finished == 0) {
        ++car.raceTime;
    }
}

void endRemoteStep(RaceSession& session, Car& car) {
    // Remembered before the calls below, because lap progress is brought up to date only when the
    // car has ended up in another segment.
    const int32_t segment = car.currentSegment;
    sim::collideCarWithTrack(car, session.track->route);
    sim::updateVelocity(car);
    if (car.currentSegment != segment) {
        sim::updateLapProgress(car, session.view);
    }
}

// When this is false, remote cars are neither moved nor closed for the tick: they stand where they
// were while the rest of the field races on.
bool linkActive(const RaceSession& session) {
    const core::GameApp& app = *session.app;
    return app.link && app.link->connected;
}

// Chooses who drives each car: the player by index, remote cars by the link, the rest by the AI.
// The keys stay at the caller's 0 if the player's slot is empty.
void driveField(RaceSession& session, sim::KeyMask& keys) {
    const int32_t playerIndex = session.track->playerIndex;
    for (int32_t i = 0; i < session.carCount; ++i) {
        Car* car = session.carList[static_cast<size_t>(i)];
        if (car == nullptr) {
            continue;
        }
        if ((car->flags & sim::kCarLocalPlayer) != 0) {
            tunePlayerCar(*car);
        }
        if (i == playerIndex) {
            keys = drivePlayerCar(session, *car);
        } else if (isRemoteCar(session, i)) {
            if (linkActive(session)) {
                moveRemoteCar(session, *car);
            }
        } else {
            sim::driveComputerCar(*car, session.view);
        }
    }
}

// Sorts the cars by the same tests as driveField, and the two must stay alike, or a car would be
// driven as one kind and closed as another. It runs after the field has been collided, so it
// closes the step with the results of those contacts.
void endFieldStep(RaceSession& session) {
    const int32_t playerIndex = session.track->playerIndex;
    for (int32_t i = 0; i < session.carCount; ++i) {
        Car* car = session.carList[static_cast<size_t>(i)];
        if (car == nullptr) {
            continue;
        }
        if (i == playerIndex) {
            sim::updateCarBonuses(*car, session.view);
            sim::finishCarStep(*car, session.view);
            buildBonusMessage(session);
        } else if (isRemoteCar(session, i)) {
            if (linkActive(session)) {
                endRemoteStep(session, *car);
            }
        } else {
            sim::endComputerStep(*car, session.view);
        }
    }
}

// The lap message counts the player's laps one a tick; the first change,
// crossing the line at the start, is no lap.
void updateLapMessage(RaceSession& session, const Car& player) {
    if (player.lapsCompleted == session.lapsSeen) {
        return;
    }
    const bool first = session.lapsSeen == -1;
    // Stepping by one instead of copying spreads a jump of two laps over two ticks. From -1, a
    // count of 0 moves lapsSeen to 0 without a message, and a count of 1 then raises the flag.
    ++session.lapsSeen;
    session.lapTimeMs = raceMilliseconds(player.raceTime);
    // Or-ed in, so that a flag still waiting to be shown is not lost.
    session.newLapFlag = session.newLapFlag || !first;
}

// The three-row standings window follows the player's place as it changes.
void updateStandingsWindow(RaceSession& session, const Car& player) {
    RaceStatistics& stats = session.statistics;
    const int32_t place = player.racePosition;
    if (place == stats.lastPosition) {
        return;
    }
    // The first place seen only sets the starting point; it counts as no gain and leaves the
    // window alone.
    if (stats.lastPosition == -1) {
        stats.lastPosition = place;
        return;
    }
    if (stats.lastPosition > place) {
        // Places lost are not taken off again: going from 5 to 3, back to 5 and to 3 once more
        // counts 4.
        stats.placesGained += stats.lastPosition - place;  // kept: counted from -1
    }
    stats.lastPosition = place;
    int32_t& top = session.standingsWindowTop;
    // A timer at zero places the window afresh, with the player in the middle row: place 5 gives
    // rows 4 to 6.
    if (session.standingsWindowTimer == 0) {
        session.standingsWindowTimer = kWindowFirstTicks;
        top = place - 1;
    } else {
        session.standingsWindowTimer = kWindowMoveTicks;
        // While the timer runs, the window scrolls one row per change, and only when the player
        // has left it: with rows 3 to 5 shown, place 6 moves the top to 4.
        if (place < top) {
            --top;
        } else if (place > top + kWindowRows - 1) {
            ++top;
        }
    }
    // Keeps the last row within the field: of 8 cars, a top of 7 would end at row 9, so it becomes
    // 6.
    if (top + kWindowRows - 1 > session.carCount) {
        top = session.carCount - (kWindowRows - 1);
    }
    // Has to follow the clamp above, which gives 0 for a field of two cars.
    top = std::max(top, 1);
}

void finishEveryCar(RaceSession& session) {
    for (int32_t i = 0; i < session.carCount; ++i) {
        if (Car* car = session.carList[static_cast<size_t>(i)]) {
            car->finished = 1;
        }
    }
}

// The elimination rule: once the last but one of the remaining field has a
// lap more than the last, the last is out.
bool eliminationOver(RaceSession& session, const Car& player) {
    sim::TrackPath& path = *session.track;
    // Limited to carCount so that the indices into the standings stay within the field. With 4
    // remaining, entries 2 and 3 are compared.
    const int32_t remaining = std::min(path.carsRemaining, session.carCount);
    // bounded: with fewer than two cars left no one can be eliminated; a
    // car alone races until it has driven the laps.
    if (remaining < 2) {
        return player.lapsCompleted > path.lapCount;
    }
    Car* ahead = session.carList[static_cast<size_t>(session.standingsOrder[static_cast<size_t>(remaining - 2)])];
    Car* last = session.carList[static_cast<size_t>(session.standingsOrder[static_cast<size_t>(remaining - 1)])];
    if (ahead == nullptr || last == nullptr || ahead->lapsCompleted <= last->lapsCompleted) {
        return false;
    }
    // The player going out ends the race before carsRemaining is lowered, so the count still gives
    // the player's place.
    if (last == &player) {
        return true;
    }
    // The flag takes the car out of the racing, and the lower count makes the next tick compare
    // the pair ahead of it.
    last->flags |= sim::kCarNotRacing;
    path.carsRemaining = remaining - 1;
    return path.carsRemaining == 1 || player.lapsCompleted > path.lapCount;
}

// More than a test: it marks cars finished or eliminates one as it goes, so applyEndRule calls it
// once a tick and keeps the answer.
bool raceIsOver(RaceSession& session, const Car& player) {
    sim::TrackPath& path = *session.track;
    switch (path.gameMode) {
        case kLapRace:
        case kScoreRace:
        case kTimedRace:
            for (int32_t i = 0; i < session.carCount; ++i) {
                Car* car = session.carList[static_cast<size_t>(i)];
                if (car != nullptr && car->lapsCompleted >= path.lapCount) {
                    car->finished = 1;
                }
            }
            // An opponent who has driven the laps is marked finished, but the race lasts until the
            // player's own car is.
            return player.finished != 0;
        case kEliminationRace:
            return eliminationOver(session, player);
        case kCareerMission:
            return isMissionObjectiveMet(session);
        default:
            return false;
    }
}

int32_t finishValue(const RaceSession& session, const Car& player) {
    switch (session.track->gameMode) {
        case kLapRace:
            return raceMilliseconds(player.raceTime);
        case kEliminationRace:
            // Serves as the player's place: 4 when knocked out as the last of four, 1 after
            // outlasting the final opponent.
            return session.track->carsRemaining;
        case kScoreRace:
            return player.score;
        default:
            return 0;
    }
}

int32_t endMusic(const RaceSession& session) {
    const core::GameApp& app = *session.app;
    if (app.raceSetup.raceMode == kCareerMission) {
        // Without a career, or when the event is not found, the mission counts as not completed
        // and gets the plain end music.
        const menus::CareerEvent* e = app.career ? app.career->event(app.career->selectedEvent) : nullptr;
        return e != nullptr && (e->flags & menus::kEventCompleted) != 0 ? kPodiumMusic : kEndMusic;
    }
    return endRank(session) <= 3 || app.raceSetup.testDrive ? kPodiumMusic : kEndMusic;
}

// The race is over: the end music, the finish view, and a tap made before
// it forgotten.
void endRace(RaceSession& session) {
    core::GameApp& app = appOf(session);
    const int32_t music = endMusic(session);
    setRacePhase(session, kPhaseFinished);
    app.audio.soundEffects.stopAllEffects();
    // Compared first, so that a track already playing is not started over.
    if (app.audio.musicTrack != music) {
        audio::playMusic(app.audio, music);
    }
    // updatePhase takes a tapY above 0 as the wish to move on, so an old tap left in place would
    // skip the finish view at once.
    app.tap.tapX = app.tap.tapY = -1;
}

void applyEndRule(RaceSession& session, Car& player, sim::KeyMask keys) {
    core::GameApp& app = appOf(session);
    // The standings come before raceIsOver, because the elimination rule picks its two cars from
    // standingsOrder.
    computeStandings(session);
    updateEngineSounds(session, app.raceSetup.raceCar[0], keys);
    const bool over = raceIsOver(session, player);
    if (over) {
        // With its car marked finished, drivePlayerCar hands the player's car to the AI from the
        // next tick on.
        finishEveryCar(session);
        if (app.raceSetup.replayRecording) {
            stopReplayRecording(app);
        }
    }
    if (isNetworkRace(app)) {
        if (!over) {
            return;
        }
        if (isJoiningPlayer(app)) {
            sendFinishTime(session);
        } else {
            insertFinishRanking(session, 0, finishValue(session, player));
            sendRanking(session);
        }
    }
    if (over) {
        endRace(session);
    }
}

}  // namespace

void raceTick(RaceSession& session) {
    if (session.app == nullptr || !session.track) {
        return;
    }
    ++session.raceTicks;
    sim::KeyMask keys = 0;
    driveField(session, keys);
    sim::collideField(session.view, isNetworkRace(*session.app));
    endFieldStep(session);
    Car* player = playerCar(session);
    // The cars have moved by now; without a player's car only the messages, statistics and end
    // rule are left out.
    if (player == nullptr) {
        return;
    }
    updateLapMessage(session, *player);
    session.statistics.topSpeed = std::max(session.statistics.topSpeed, player->modelSpeed);
    session.statistics.notDrifting = player->slideAngle == 0;
    updateStandingsWindow(session, *player);
    // endRace changes the phase, so the end rule does not fire a second time, while later ticks
    // still drive the field.
    if (session.view.phase == kPhaseRacing) {
        applyEndRule(session, *player, keys);
    }
}

void computeStandings(RaceSession& session) {
    sim::computeStandings(session.view, session.standingsOrder);
}

int32_t endRank(const RaceSession& session) {
    const core::GameApp& app = *session.app;
    const Car* player = playerCar(session);
    if (player == nullptr) {
        return kNoRank;
    }
    switch (app.raceSetup.raceMode) {
        case kLapRace:
        case kEliminationRace:
            return player->racePosition;
        case kScoreRace:
            // The limits are exclusive: exactly 20000 points is second, 20001 first, and 10000
            // gets no rank.
            return player->score > 20000 ? 1 : (player->score > 15000 ? 2 : (player->score > 10000 ? 3 : kNoRank));
        case kTimedRace: {
            const int32_t row = menus::trackRowOfId(app.raceSetup.raceTrack);
            // bounded: a track without a row has no medal times.
            if (row < 0) {
                return kNoRank;
            }
            const menus::TrackInfo& info = menus::trackInfoTable()[static_cast<size_t>(row)];
            // Whole seconds, rounded down: with a limit of 60, a time of 59999 ms counts as 59 and
            // beats it, while 60000 ms does not.
            const int32_t seconds = raceMilliseconds(player->raceTime) / 1000;
            return seconds < info.bonusTime1
                       ? 1
                       : (seconds < info.bonusTime2 ? 2 : (seconds < info.bonusTime3 ? 3 : kNoRank));
        }
        default:
            return kNoRank;
    }
}

}  // namespace race
