/*
 * Loads a track's race script and carries out its commands. loadRaceScript picks out the start
 * record and the grid slots, then has runTriggerCommands pass the start commands one by one to
 * runCommand, which changes the session or the script's own wp records. The start record and grid
 * slots are pointers into the loaded block, so they are good only until it is destroyed or loaded
 * again. The checkpoints and branch markers also draw on the track path, so they are to be built
 * once that exists.
 */
#include "race/race_script.h"

#include <algorithm>
#include <array>

#include "base/random.h"
#include "core/game_app.h"
#include "net/net_link.h"
#include "race/particle_field.h"
#include "race/race_session.h"
#include "race/race_sync.h"
#include "race/scene_axes.h"
#include "race/timed_icon.h"
#include "sim/car.h"

namespace race {
namespace {

constexpr int16_t kGridKind = sim::kWpIndexed;
// A single bit of a wp record's flags; the code that sets or clears it leaves the other bits
// alone.
constexpr int32_t kDisabledFlag = 1;
constexpr uint8_t kTriggerOutcome = 21;
constexpr int32_t kHeavyWeather = 2;  // its particles spawn slowly and fall slowly

// The weather command: a roll of 1 to 99 below the chance changes the
// weather, unless the field is busy; only the host or a single race rolls.
void runWeatherCommand(RaceSession& session, const int16_t* args) {
    core::GameApp& app = *session.app;
    if (isJoiningPlayer(app)) {
        return;
    }
    // The roll must be below args[2]: a chance of 50 passes on 1 to 49, 100 passes on every roll
    // and 1 on none. The number is drawn before the busy test, so a busy field still uses up one
    // value of the race's random sequence.
    const int32_t roll = static_cast<int32_t>(base::raceRandom().next() % 99) + 1;
    ParticleField* field = session.particleField.get();
    if (roll >= args[2] || (field != nullptr && field->busy)) {
        return;
    }
    // Counted in ticks, 15 to the second, and the + 1 makes the upper end reachable: 10 to 20
    // seconds give a span of 151 and ticks from 150 to 300. A multiple of 15 plus 1 is never 0, so
    // the remainder is always defined.
    const int64_t span = (static_cast<int64_t>(args[4]) - args[3]) * 15 + 1;
    const int64_t ticks = static_cast<int64_t>(args[3]) * 15 + static_cast<int64_t>(base::raceRandom().next()) % span;
    // bounded: the start commands run before the scene has made the
    // weather field; the rest of the command still acts.
    if (field != nullptr) {
        field->kind = args[0];
        field->spawnInterval = args[0] == kHeavyWeather ? 10 : 3;
        field->speed = args[0] == kHeavyWeather ? 20 : 70;
    }
    if (isNetworkRace(app) && app.link) {  // the host tells the others
        // Whole seconds are sent and the odd ticks dropped: 304 ticks go out as 20. Both 16-bit
        // numbers are split low byte first, so 300 seconds become 44, then 1.
        const auto seconds = static_cast<uint16_t>(ticks / 15);
        const auto value = static_cast<uint16_t>(args[1]);
        const std::array<uint8_t, 6> message = {kTriggerOutcome,
                                                static_cast<uint8_t>(args[0]),
                                                static_cast<uint8_t>(value & 0xFF),
                                                static_cast<uint8_t>(value >> 8),
                                                static_cast<uint8_t>(seconds & 0xFF),
                                                static_cast<uint8_t>(seconds >> 8)};
        app.link->send(message.data(), message.size(), net::kAllPeers);
    }
    if (args[5] > 0 && args[0] >= 0 && args[0] < session.raceScript.wpCount) {
        session.raceScript.wpRecords[args[0]].flags |= kDisabledFlag;
    }
}

void runCommand(RaceSession& session, const sim::ScCommand& command) {
    const int16_t* a = command.args;
    // A command without an argument list counts as having no arguments, so the length tests below
    // also keep a null list from being read.
    const int32_t n = a != nullptr ? command.argCount : 0;
    sim::ScriptBlock& script = session.raceScript;
    switch (command.opcode) {
        case kOpShowIcon:
            if (n >= 3) {
                showTimedIcon(session, a[0], a[1], a[2]);
            }
            break;
        case kOpHideIcon:
            hideTimedIcon(session);
            break;
        case kOpWeather:
            if (n >= 6) {
                runWeatherCommand(session, a);
            }
            break;
        case kOpSkyModel:
            if (n >= 1) {
                session.skyModelId = a[0];
            }
            break;
        case kOpSwitchZone:
            if (n >= 2 && a[0] >= 0 && a[0] < script.wpCount) {
                int32_t& flags = script.wpRecords[a[0]].flags;
                // A non-zero args[1] switches the zone off: flags of 6 become 7, and a later 0
                // brings them back to 6.
                flags = a[1] != 0 ? flags | kDisabledFlag : flags & ~kDisabledFlag;
            }
            break;
        default:
            break;
    }
}

}  // namespace

int32_t loadRaceScript(RaceSession& session, int32_t track) {
    sim::ScriptBlock& script = session.raceScript;
    script.destroy();
    // Cleared before the load, so that a failed one leaves no pointers to records of the destroyed
    // block.
    session.startRecord = nullptr;
    session.startGrid.fill(nullptr);
    session.startGridCount = 0;
    if (sim::loadScriptBlock(script, track) < 0) {
        return kRaceScriptMissing;
    }
    int32_t start = -1;
    for (int32_t i = 0; i < script.wpCount; ++i) {
        const sim::WpRecord& r = script.wpRecords[i];
        // The first start record with a script index wins; one with a negative index is passed
        // over.
        if (r.kind == sim::kWpStart && r.scriptIndex >= 0) {
            start = r.scriptIndex;
            break;
        }
    }
    // bounded: the start names a record of the script.
    if (start < 0 || start >= script.wpCount) {
        return kRaceScriptNoStart;
    }
    // The same number is used for two tables: here for the wp record that gives the start
    // position, and below for the sc record whose commands run. It has been checked against
    // wpCount only; runTriggerCommands checks it against scCount.
    session.startRecord = &script.wpRecords[start];
    for (int32_t i = 0; i < script.wpCount; ++i) {
        const sim::WpRecord& r = script.wpRecords[i];
        if (r.kind == kGridKind && r.listACount > 0 && r.listA != nullptr && r.listA[0] >= 0 &&
            r.listA[0] < kGridSlots) {
            session.startGrid[static_cast<size_t>(r.listA[0])] = &r;
        }
    }
    // Counts the filled slots, not the highest one: slots 0 and 3 alone give 2, so the grid may
    // have gaps.
    session.startGridCount = static_cast<int32_t>(
        std::count_if(session.startGrid.begin(), session.startGrid.end(), [](const auto* r) { return r != nullptr; }));
    // The start commands run before the scene loads: they may choose its sky.
    runTriggerCommands(session, start);
    return kRaceScriptOk;
}

void runTriggerCommands(RaceSession& session, int32_t scIndex) {
    const sim::ScriptBlock& script = session.raceScript;
    // The weather command uses session.app without testing it, so a session without an app runs no
    // commands.
    if (session.app == nullptr || scIndex < 0 || scIndex >= script.scCount) {
        return;
    }
    const sim::ScRecord& record = script.scRecords[scIndex];
    for (int32_t c = 0; c < record.commandCount && record.commands != nullptr; ++c) {
        runCommand(session, record.commands[c]);
    }
}

void buildCheckpointList(RaceSession& session) {
    Checkpoints& cp = session.checkpoints;
    cp = {};
    cp.count = 1;  // the start line, on segment 0
    const sim::ScriptBlock& script = session.raceScript;
    const sim::TrackRoute* route = session.track ? &session.track->route : nullptr;
    // The start line takes one of the kMaxCheckpoints places, so one record fewer than that fits.
    for (int32_t i = 0; i < script.wpCount && cp.count < kMaxCheckpoints; ++i) {
        const sim::WpRecord& r = script.wpRecords[i];
        if (r.kind != sim::kWpCheckpoint) {
            continue;
        }
        const math::SimVec3 point = trackPointOf(r.position);
        int32_t segment = 0;
        // The lowest-numbered segment that holds the point wins. Without a track path the loop
        // does not run and the checkpoint stays on segment 0.
        for (int32_t s = 0; route != nullptr && s < route->segmentCount; ++s) {
            if (sim::isPointInSegment(*route, point, s)) {
                segment = s;
                break;
            }
        }
        cp.segment[static_cast<size_t>(cp.count++)] = segment;
    }
}

void resetCheckpoints(RaceSession& session) {
    RaceStatistics& stats = session.statistics;
    stats = {};
    if (session.track) {
        const sim::TrackRoute& route = session.track->route;
        // A negative branch count becomes 0, so the loop below is skipped.
        stats.branchMarkerCount = std::clamp(route.branchCount, 0, kMaxBranchMarkers);
        for (int32_t b = 0; b < stats.branchMarkerCount; ++b) {
            // A branch that starts at 1000 and is 400 long gets its marker at 1200.
            stats.branchMarkers[static_cast<size_t>(b)] = route.branchLengths[b] / 2 + route.branchStarts[b];
        }
    }
    session.view.carHitCount = 0;
    session.view.propHitCount = 0;
}

}  // namespace race
