#include "support/race_field.h"

#include <algorithm>
#include <utility>

#include "base/random.h"
#include "math/fixed_q15.h"
#include "packbuild/cars_writer.h"
#include "packbuild/collisions_writer.h"
#include "packbuild/track_generator.h"
#include "sim/car_data.h"
#include "sim/car_step.h"
#include "sim/collisions.h"
#include "sim/driving_model.h"
#include "sim/track_props.h"

namespace testing_support {
namespace {

using sim::Car;
using sim::SimVec3;

constexpr int32_t kCountdownStart = 42;  // ticks of countdown step 0
constexpr int32_t kCountdownStepTicks = 7;
constexpr int32_t kStartStep = 6;
constexpr std::array<int32_t, 3> kTypeCaps = {2, 3, 4};  // opponents of each type at most

// The opponent type of grid slot i, and its base pace, as the race scene
// draws them.
void giveOpponentType(Car& car, int i, std::array<int32_t, 3>& given) {
    int32_t type = (i - 1) % 3;
    if (i >= 4) {
        do {
            type = static_cast<int32_t>(base::raceRandom().next() % 3);
        } while (given[static_cast<size_t>(type)] >= kTypeCaps[static_cast<size_t>(type)]);
    }
    car.ai.opponentType = type;
    if (type < 0) {
        return;
    }
    ++given[static_cast<size_t>(type)];
    const auto draw = static_cast<int32_t>(base::raceRandom().next() % 6);
    car.ai.speedBias = type == 0 ? 10 + draw : (type == 1 ? 5 + draw : draw);
}

}  // namespace

RaceField::RaceField() = default;
RaceField::~RaceField() = default;

int32_t RaceField::start(const FieldOptions& options) {
    options_ = options;
    base::raceRandom().seed = options.seed;
    sim::fillEasingTables(easing);
    opponents.aiWords = {90, 90, 90, 50, 30};
    const packbuild::DemoTrack& track = packbuild::demoTrack(options.track);
    const packbuild::Bytes entry = packbuild::writeCollisionEntry(packbuild::collisionEntryOf(track));
    const packbuild::TrackPoint s = packbuild::startPlace(track).point;
    const SimVec3 startPoint = {s.x, s.y, s.z};
    const int32_t carCount = options.carCount;
    // Without a scripted player every car is the computer's, and the race
    // has no local player's car.
    const int32_t playerIndex = options.scriptedPlayer ? 0 : -1;
    if (int32_t r = sim::parseTrackPath(path, entry.data(), entry.size(), carCount, playerIndex, &startPoint); r != 0) {
        return r;
    }
    path.lapCount = options.laps;
    path.carsRemaining = carCount;
    view = sim::RaceView(&path, list_.data(), carCount);
    view.settings = options.settings;
    view.easing = &easing;
    view.opponents = &opponents;
    view.countdownTicks = options.countdown ? kCountdownStart : -1;
    view.countdownStep = options.countdown ? 0 : kStartStep;
    std::array<int32_t, 3> given{};
    const sim::TrackRoute& route = path.route;
    for (int i = 0; i < carCount; ++i) {
        const auto slot = static_cast<size_t>(i);
        // On the centre of segment i, facing the next segment's centre.
        const SimVec3 position = route.segments[i].centre();
        const SimVec3& ahead = route.segments[(i + 1) % route.mainCount].centre();
        const SimVec3 angles = {0, math::angleOf(ahead.z - position.z, ahead.x - position.x) + 1024, 0};
        sim::CarSpawnInfo spawn;
        spawn.modelId = options.cars[slot];
        spawn.startSegment = i;
        spawn.startPosition = &position;
        spawn.startAngles = &angles;
        const bool player = isScripted(i);
        spawn.isOpponent = player ? 0 : 1;
        spawn.startPlace = player ? -1 : carCount - i;
        spawn.isPlayer = player ? 1 : 0;
        spawn.name = "driver";
        spawn.aiMode = player ? -1 : i % 5;
        cars_[slot] = std::make_unique<Car>(view);
        list_[slot] = cars_[slot].get();
        sim::CarData data;
        const packbuild::Bytes bytes = packbuild::writeCarEntry(packbuild::demoCarRecord(options.cars[slot]));
        if (int32_t r = sim::parseCarEntry(bytes.data(), bytes.size(), data); r != 0) {
            return r;
        }
        if (int32_t r = sim::initCarFromData(car(i), spawn, data, view); r != 0) {
            return r;
        }
        if (player) {
            car(i).flags |= sim::kCarLocalPlayer;
        } else {
            giveOpponentType(car(i), i, given);
        }
    }
    ticks = 0;
    return 0;
}

void RaceField::tick(sim::KeyMask playerKeys) {
    ++ticks;
    view.sounds.clear();
    if (view.countdownTicks > 0 && --view.countdownTicks == 0) {
        if (view.countdownStep < kStartStep) {
            ++view.countdownStep;
            view.countdownTicks = kCountdownStepTicks;
        } else {
            // The start: the clocks run from here, and a throttle held on
            // the grid leaves a quarter of first gear.
            for (int i = 0; i < carCount(); ++i) {
                Car& c = car(i);
                c.raceTime = c.lapTime = 0;
                if (c.gearProgress != 0) {
                    c.gearProgress = c.gears[1].length / 4;
                }
            }
            view.countdownTicks = -1;
        }
    }
    raceTick(playerKeys);
}

void RaceField::raceTick(sim::KeyMask playerKeys) {
    const int n = carCount();
    stuck.fill(sim::StuckCheck::kMoving);
    for (int i = 0; i < n; ++i) {
        Car& c = car(i);
        if ((c.flags & sim::kCarLocalPlayer) != 0) {
            c.gears[1].length = c.firstGearLength;
        }
        if (isScripted(i) && c.finished == 0) {
            sim::driveCar(c, playerKeys, view);
        } else if ((c.flags & sim::kCarLeaving) != 0) {
            c.flags |= sim::kCarNotRacing;
        } else if (!(c.finished != 0 && (c.flags & sim::kCarLocalPlayer) == 0 && c.modelSpeed <= 5)) {
            stuck[static_cast<size_t>(i)] = sim::driveOpponent(c, view);
        }
    }
    for (int i = 0; i < n; ++i) {
        if (car(i).isRacingOnGround()) {
            sim::rollContactRecord(car(i));
        }
    }
    const Car* player = sim::playerCarOf(view);
    for (int a = 0; a < n; ++a) {
        if (!car(a).isRacingOnGround()) {
            continue;
        }
        // Whether a is ahead of the player, in 32 bits as the race tick has it.
        bool ahead = false;
        if (player != nullptr) {
            const SimVec3 d = math::subtract(car(a).position, player->position);
            const SimVec3& f = player->forwardAxis;
            const int32_t along =
                math::wrapAdd(math::wrapAdd(math::wrapMul(d.x, f.x), math::wrapMul(d.y, f.y)), math::wrapMul(d.z, f.z));
            ahead = &car(a) == player || along > 0;
        }
        for (int b = a + 1; b < n; ++b) {
            if (car(b).isRacingOnGround()) {
                sim::collideCars(car(a), car(b), ahead, view);
            }
        }
    }
    sim::updateTrackObjects(path, view);
    for (int i = 0; i < n; ++i) {
        Car& c = car(i);
        if (!isScripted(i)) {
            if ((c.flags & sim::kCarLeaving) != 0) {
                c.flags |= sim::kCarNotRacing;
                continue;
            }
            if ((c.flags & sim::kCarNotRacing) != 0 ||
                (c.finished != 0 && (c.flags & sim::kCarLocalPlayer) == 0 && c.modelSpeed <= 5)) {
                continue;
            }
        }
        sim::updateCarBonuses(c, view);
        if ((c.flags & sim::kCarLocalPlayer) == 0) {
            if (c.slideAngle == 0) {
                c.score += c.driftScore;
                c.driftScore = 0;
            }
            c.score += c.speedBonus + c.overtakeBonus + c.lapRecordBonus;
            c.speedBonus = c.overtakeBonus = c.lapRecordBonus = 0;
            c.score = std::max(c.score, 0);
        }
        sim::finishCarStep(c, view);
    }
    if (view.phase == 0) {
        computeStandings();
        for (int i = 0; i < n; ++i) {
            if (car(i).lapsCompleted >= path.lapCount) {
                car(i).finished = 1;
            }
        }
    }
}

void RaceField::computeStandings() {
    struct Entry {
        int32_t key;
        bool finished;
        int32_t index;
    };
    const int32_t m = path.route.mainCount;
    std::array<Entry, kFieldCapacity> entries{};
    const int n = carCount();
    for (int k = 0; k < n; ++k) {
        Car& c = car(k);
        if (c.finished == 0 && c.crashFrame == -1 && c.currentSegment < m && c.previousSegment < m) {
            c.raceDistance = c.previousSegment * 4096 + c.segmentFraction + c.lapsCompleted * m * 4096 -
                             (c.lapQuarter < 0 ? m * 4096 : 0);
        }
        entries[static_cast<size_t>(k)] = {c.finished != 0 ? c.raceTime : c.raceDistance, c.finished != 0, k};
    }
    // Passes of neighbour swaps: equal keys keep car-index order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int k = 0; k + 1 < n; ++k) {
            Entry& e = entries[static_cast<size_t>(k)];
            Entry& next = entries[static_cast<size_t>(k + 1)];
            const bool behind = (e.finished && next.finished && next.key < e.key) ||
                                (!e.finished && !next.finished && next.key > e.key) || (!e.finished && next.finished);
            if (behind) {
                std::swap(e, next);
                swapped = true;
            }
        }
    }
    for (int k = 0; k < n; ++k) {
        const Entry& e = entries[static_cast<size_t>(k)];
        car(e.index).racePosition = k + 1;
        standingsOrder[static_cast<size_t>(k)] = e.index;
    }
}

bool RaceField::allFinished() const {
    for (int i = 0; i < view.carCount; ++i) {
        if (cars_[static_cast<size_t>(i)]->finished == 0) {
            return false;
        }
    }
    return true;
}

bool RaceField::isBeyondWalls(int i) const {
    const Car& c = *cars_[static_cast<size_t>(i)];
    const sim::TrackSegment& s = path.route.segments[c.previousSegment];
    const sim::TrackSegment& n = path.route.segments[c.currentSegment];
    const SimVec3& p = c.position;
    // Inside, a point lies on side 1 of the line from n7 to s7 and on side 0
    // of the line from n1 to s1; on a line is not beyond it.
    return sim::sideOfLine(p.x, p.z, s.points[7].x, s.points[7].z, n.points[7].x, n.points[7].z) == 0 ||
           sim::sideOfLine(p.x, p.z, s.points[1].x, s.points[1].z, n.points[1].x, n.points[1].z) == 1;
}

}  // namespace testing_support
