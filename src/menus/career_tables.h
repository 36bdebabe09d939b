#pragma once
// The game's built-in catalogue: tracks, cars, championships and race
// modes. Names and descriptions are text identifiers of the language packs.
// A few columns change as the game runs (best times, unlocks, reward
// states, championship wins) and are saved with the career; the rest never
// change.
//
// A track is known three ways that must not be mixed up: its identifier
// 1 to 8 (what the race set-up holds), its row 0 to 7 in the track table
// (row r is track r + 1) and its name text 272 to 279.

#include <array>
#include <cstdint>

namespace menus {

constexpr int32_t kTrackCount = 8;
constexpr int32_t kCarCount = 32;
constexpr int32_t kChampionshipCount = 10;
constexpr int32_t kRaceModeCount = 4;

constexpr int32_t kNoTime = 0x3FFFFFFF;  // a best time not set yet
constexpr int32_t kCareerRaceMode = 10;  // the race mode of a career event; 0 to 3 are the single-race modes
constexpr int32_t kCarNameText = 328;    // car k is named by text 328 + k
constexpr int32_t kFirstTrackText = 272;
constexpr int32_t kLastTrackText = 279;
constexpr int32_t kTrackGroupShort = 280;  // as an event's track: one of tracks 278, 275 at random
constexpr int32_t kTrackGroupLong = 281;   // as an event's track: one of 273, 276, 274, 277, 279 at random

struct TrackRecord {
    int32_t order = 0;           // frame of the track's picture on the track screens
    int32_t kindText = 0;        // the track's group, 280 or 281
    int32_t nameText = 0;        // 272 to 279
    int32_t minimapFrame = 0;    // sprite bank of the track's minimap
    int32_t bestTime = kNoTime;  // milliseconds
    int32_t bestScore = 0;
    int32_t figure = 0;
    int32_t defaultLaps = 3;
    int32_t unlocked = 0;  // 1: the track may be chosen for a single race
    int32_t progress = 2;
    int32_t trackId = 0;  // 1 to 8
    int32_t variant = 0;  // the track screens show text 365 + variant
};

struct TrackInfo {
    uint16_t trackId = 0;
    int16_t rewardTrackText = -1;  // the track a win here unlocks; -1 none
    int16_t rewardCarText = -1;    // the car a podium here unlocks (car = text - 328); -1 none
    uint16_t rewardState = 0;      // 0 nothing won, 1 the car won, 2 car and track won
    uint16_t bonusTime1 = 0;       // seconds: the career time bonus limits
    uint16_t bonusTime2 = 0;
    uint16_t bonusTime3 = 0;
    uint16_t musicTrack = 0;
};

struct Championship {
    uint16_t prizeKind = 0;  // 1 fixed prize, 0 ranked against one opponent
    uint16_t infoValue = 0;
    uint16_t trackText = 0;
    uint16_t infoText = 0;
    uint16_t wins = 0;  // rounds of it completed
};

enum CarInfoColumn : int32_t {
    kCarClass = 0,         // 0 to 2: opponents come from the player's class
    kCarAcceleration = 4,  // hundredths of a second
    kCarTopSpeedAtLeast = 5,
    kCarTopSpeed = 8,
    kCarCylinders = 9,
    kCarPower = 10,
    kCarEngineSample = 11,
    kCarPrice = 13,
    kCarResale = 14,
};
using CarInfo = std::array<int32_t, 15>;

struct RaceMode {
    int32_t value = 0;
    int32_t nameText = 0;
    int32_t descriptionText = 0;
    int32_t mode = 0;
};

using TrackTable = std::array<TrackRecord, kTrackCount>;
using TrackInfoTable = std::array<TrackInfo, kTrackCount>;
using ChampionshipTable = std::array<Championship, kChampionshipCount>;

// The tables that change, alive for the whole program.
TrackTable& trackTable();
TrackInfoTable& trackInfoTable();
ChampionshipTable& championshipTable();
// Puts them back to their initial values.
void resetCareerTables();

const std::array<CarInfo, kCarCount>& carInfoTable();
// The order in which the car screens step through the cars.
const std::array<uint8_t, kCarCount>& carOrder();
const std::array<RaceMode, kRaceModeCount>& raceModeTable();
// The row of a race mode, null for a mode that no row has.
const RaceMode* raceModeOf(int32_t mode);

// The identifier of a track name text, 0 for any other text (no row has 0).
int32_t trackIdOfText(int32_t text);
// The row of a track identifier, -1 when none.
int32_t trackRowOfId(int32_t trackId);
// The name text of championship k (0 to 9), -1 otherwise.
int32_t championshipTextId(int32_t k);
// The championship that a name text names, -1 for any other text.
int32_t championshipOfText(int32_t text);
// An event's track drawn from its group (280 or 281) with a 16-bit random
// value; -1 when the text names no group.
int32_t randomTrackText(int32_t groupText, uint32_t random16);
// The music track of a track identifier; -1 when none.
int32_t trackMusic(int32_t trackId);

}  // namespace menus
