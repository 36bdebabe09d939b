#pragma once
// The rules that move the career on: which events are open, what
// completing one changes, when the month turns and the level rises, what a
// race pays, which cars may be driven, bought and sold, and what a race
// result unlocks. Events are named by index; an index that names no event
// changes nothing.

#include <cstdint>
#include <vector>

#include "menus/career.h"

namespace menus {

// Queries.
bool meetsEventRequirements(const Career& career, int32_t event);
bool isCarAllowedForEvent(const Career& career, int32_t car, int32_t event);
// A car that the single-race screens skip: outside a two-player session,
// one not unlocked.
bool isCarLocked(const core::GameApp& app, int32_t car);
// The first championship round after the event; -1 when none.
int32_t nextChampionshipEvent(const Career& career, int32_t event);
// Championship 0 to 9 of the event's series; -1 when none.
int32_t championshipOfEvent(const Career& career, int32_t event);
// The first open, uncompleted round of championship k; -1 when none.
int32_t openEventOfChampionship(const Career& career, int32_t k);
// Open uncompleted events with a flag of the mask, and the completed ones
// of the main line that are open again.
int32_t countEvents(const Career& career, uint32_t mask);
// The events countEvents(race | seen) counts, newest first.
std::vector<int32_t> listOpenEvents(const Career& career);
std::vector<int32_t> listNoticeEvents(const Career& career);
// The awarded championships of a prize kind, 0 to 9 in order.
int32_t countChampionshipWins(const Career& career, int32_t prizeKind);
std::vector<int32_t> listChampionshipWins(const Career& career, int32_t prizeKind);
// The track-table row of the selected event's track; -1 when none.
int32_t trackRowOfEvent(const Career& career);
int32_t countOwnedCars(const Career& career);
// What a finished race of the selected event pays for a place.
int32_t prizeForPosition(const Career& career, int32_t place);
// 0 to 100.
int32_t careerCompletionPercent(const Career& career);

// Changes. Those that say so save the game.
void unlockCareerEvent(Career& career, int32_t event);
// Unlocks the event's links, saving after each.
void unlockFollowingEvents(Career& career, int32_t event);
// Opens the next championship round; turns the month once the main line is
// used up.
void unlockNextChampionship(Career& career);
void dateCareerNotices(Career& career);
// When the events list is built: a championship round opens unless
// something else waits for the player.
void ensureOpenChampionship(Career& career);
// Saves.
void completeCareerEvent(Career& career, int32_t event);
// Sets the race up for the event; with go, leaves for the race.
void startCareerEvent(Career& career, int32_t event, bool go, bool keepTrack);
// Books the selected event's race once.
void finishCareerRace(Career& career);
// Championship k (0 to 9; 255 none) with its message, once.
void awardChampionship(Career& career, int32_t k);
// Sells an owned car; false, changing nothing, for a car not owned or the
// last one.
bool sellCar(Career& career, int32_t car);

// What a podium on a track unlocks: texts of the car and track rewards
// (-2 when the place wins nothing) and the messages about them (317
// unlocked, 318 had already, 319 a win without car reward, 320 a podium
// without reward, 321 the track still to win), which stay as they were
// where the rules give none.
struct TrackResultTexts {
    int32_t carText = -2;
    int32_t carMessage = 0;
    int32_t trackText = -2;
    int32_t trackMessage = 0;
};
void trackResultTexts(Career& career, int32_t row, int32_t place, TrackResultTexts& texts);

}  // namespace menus
