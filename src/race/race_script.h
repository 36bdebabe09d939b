#pragma once
// What the race takes from the track's race script (entry `track` of
// "scripts.bar"): the start record and the grid, the start commands that
// run before the scene loads, the command interpreter (timed icons, random
// weather, the sky model, switching trigger zones off and on), and the
// checkpoints and race statistics it keeps for the player.

#include <cstdint>

namespace race {

class RaceSession;

enum RaceScriptResult : int32_t {
    kRaceScriptOk = 0,
    kRaceScriptMissing = -1,  // the block does not load
    kRaceScriptNoStart = -2,  // no start record, or one that names no record of the script
};

// The script's opcodes.
enum ScriptOpcode : int16_t {
    kOpShowIcon = 100,  // icon args[1] for args[2] ticks
    kOpHideIcon = 101,
    kOpWeather = 200,     // kind args[0] with a chance of args[2] percent, args[3]..args[4] seconds
    kOpSkyModel = 205,    // the sky dome's object id
    kOpSwitchZone = 300,  // wp record args[0] off (args[1] != 0) or on again
};

// Loads the script, finds the start record and the grid slots, and runs
// the start commands. bounded: a grid record whose slot is outside 0..7 is
// left out, and a slot named twice keeps the later record.
int32_t loadRaceScript(RaceSession& session, int32_t track);
// Runs the commands of sc record scIndex in order. bounded: an index that
// names no record, and a command with too few arguments or a target that
// names no wp record, do nothing.
void runTriggerCommands(RaceSession& session, int32_t scIndex);
// The checkpoint table: the start line, then each checkpoint record's
// segment (0 when none holds it). bounded: records past the seventh are cut.
void buildCheckpointList(RaceSession& session);
// The race statistics at the start, with a marker in the middle of each
// branch. bounded: branches past the fifth have none.
void resetCheckpoints(RaceSession& session);

}  // namespace race
