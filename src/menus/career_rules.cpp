/*
 * Moves the career on by changing event flags and reading them back. startCareerEvent selects an
 * event and fills the race set-up from it; after the race finishCareerRace books it through
 * completeCareerEvent, which marks it completed, opens what follows, raises the level and saves.
 * ensureOpenChampionship opens the next round when no offer or championship round is waiting. The
 * listing and counting functions work from the same state and change nothing, while prizes and
 * track rows refer to selectedEvent and so need an event to have been started.
 */
#include "menus/career_rules.h"

#include <algorithm>

#include "base/debug_log.h"
#include "base/random.h"
#include "base/text_format.h"
#include "core/game_app.h"
#include "core/loading_states.h"
#include "core/save_file.h"
#include "core/text_manager.h"

namespace menus {
namespace {

constexpr uint32_t kOfferUnlock = kEventOffer | kEventNew | kEventOfferPending;
constexpr uint32_t kMainLineOpen = kEventOpen | kEventNew | kEventRace;
constexpr uint32_t kListed = kEventRace | kEventSeen;
constexpr int32_t kLastLevel = 5;
constexpr int32_t kEventsPerLevel = 20;
constexpr int32_t kUncountedEvents = 11;  // the introduction and the fixed events
constexpr int32_t kPlacePrizes[] = {25000, 15000, 10000, 7500, 5000, 3000, 2000, 1000};
constexpr int32_t kSoloPrize = 10000;

// Reward messages of a single race.
constexpr int32_t kUnlocked = 317;
constexpr int32_t kHadAlready = 318;
constexpr int32_t kWinWithoutCar = 319;
constexpr int32_t kPodiumWithoutReward = 320;
constexpr int32_t kTrackStillToWin = 321;

// One shared bit is enough: has(e, kListed) holds for a race that was not read yet. To require two
// flags, call it twice.
bool has(const CareerEvent& e, uint32_t flags) {
    return (e.flags & flags) != 0;
}

bool isOpen(const Career& c, int32_t event) {
    const CareerEvent* e = c.event(event);
    return e != nullptr && has(*e, kEventOpen);
}

bool isCar(int32_t car) {
    return car >= 0 && car < kCarCount;
}

bool twoPlayerSession(const core::GameApp& app) {
    return app.raceSetup.twoPlayerRace;
}

void save(Career& c) {
    core::saveGame(c.app, false);
}

// The events countEvents counts: the open uncompleted ones of the mask, then
// the completed main-line ones open again, each in index order.
std::vector<int32_t> eventsOfMask(const Career& c, uint32_t mask) {
    std::vector<int32_t> list;
    for (int32_t i = 0; i < c.eventCount; ++i) {
        const CareerEvent& e = c.events[i];
        if (has(e, kEventOpen) && has(e, mask) && !has(e, kEventCompleted)) {
            list.push_back(i);
        }
    }
    // completeCareerEvent clears the open flag, so an event that is both open and completed was
    // opened again later. The loops test the completed flag in opposite ways, so no event is
    // listed twice.
    for (int32_t i = std::max(c.firstEvent, 0); i < std::min(c.finalEvent, c.eventCount); ++i) {
        const CareerEvent& e = c.events[i];
        if (has(e, kEventOpen) && has(e, mask) && has(e, kEventCompleted)) {
            list.push_back(i);
        }
    }
    return list;
}

// The lowest owned car that passes the test; -1 when none.
template <typename Test>
int32_t lowestOwnedCar(const Career& c, Test test) {
    for (int32_t car = 0; car < kCarCount; ++car) {
        if (c.ownedCars[car] != 0 && test(car)) {
            return car;
        }
    }
    return -1;
}

// The race car for an event: the current one when the event allows it,
// else the lowest owned car it allows; both stay when it allows none.
void chooseEventCar(Career& c, int32_t event) {
    // Ownership is tested apart because isCarAllowedForEvent says yes to an unowned car when the
    // event names no cars.
    if (c.ownedCars[c.currentCar] != 0 && isCarAllowedForEvent(c, c.currentCar, event)) {
        return;
    }
    const int32_t car = lowestOwnedCar(c, [&](int32_t k) { return isCarAllowedForEvent(c, k, event); });
    if (car >= 0) {
        c.currentCar = car;
        c.app.raceSetup.raceCar[0] = static_cast<uint8_t>(car);
    }
}

}  // namespace

bool meetsEventRequirements(const Career& c, int32_t event) {
    const CareerEvent* e = c.event(event);
    if (e == nullptr) {
        return false;
    }
    const bool carOwned =
        e->allowedCarCount == 0 || std::any_of(e->allowedCars.begin(), e->allowedCars.begin() + e->allowedCarCount,
                                               [&](uint8_t car) { return c.ownedCars[car] != 0; });
    return carOwned && e->requiredCompleted <= c.completedCount;
}

bool isCarAllowedForEvent(const Career& c, int32_t car, int32_t event) {
    const CareerEvent* e = c.event(event);
    if (e == nullptr || !isCar(car)) {
        return false;
    }
    if (e->allowedCarCount == 0) {
        return true;
    }
    const auto end = e->allowedCars.begin() + e->allowedCarCount;
    return c.ownedCars[car] != 0 && std::find(e->allowedCars.begin(), end, car) != end;
}

bool isCarLocked(const core::GameApp& app, int32_t car) {
    return !twoPlayerSession(app) && (!isCar(car) || app.carUnlocked[car] == 0);
}

int32_t nextChampionshipEvent(const Career& c, int32_t event) {
    for (int32_t i = std::max(event + 1, 0); i < c.eventCount; ++i) {
        if (has(c.events[i], kEventChampionship)) {
            return i;
        }
    }
    return -1;
}

int32_t championshipOfEvent(const Career& c, int32_t event) {
    const CareerEvent* e = c.event(event);
    return e != nullptr ? championshipOfText(e->seriesText) : -1;
}

int32_t openEventOfChampionship(const Career& c, int32_t k) {
    for (int32_t i = 0; i < c.eventCount; ++i) {
        const CareerEvent& e = c.events[i];
        if (has(e, kEventOpen) && has(e, kEventChampionship) && !has(e, kEventCompleted) &&
            championshipOfEvent(c, i) == k) {
            return i;
        }
    }
    return -1;
}

int32_t countEvents(const Career& c, uint32_t mask) {
    return static_cast<int32_t>(eventsOfMask(c, mask).size());
}

std::vector<int32_t> listOpenEvents(const Career& c) {
    // Uncompleted events 3 and 5 and a reopened 4 arrive as 3, 5, 4 and leave as 4, 5, 3: reopened
    // ones first, then the others from the highest index down.
    std::vector<int32_t> list = eventsOfMask(c, kListed);
    std::reverse(list.begin(), list.end());
    return list;
}

std::vector<int32_t> listNoticeEvents(const Career& c) {
    std::vector<int32_t> list;
    for (int32_t i = 0; i < c.eventCount; ++i) {
        if (has(c.events[i], kEventNotice)) {
            list.push_back(i);
        }
    }
    return list;
}

std::vector<int32_t> listChampionshipWins(const Career& c, int32_t prizeKind) {
    std::vector<int32_t> list;
    for (int32_t k = 0; k < kChampionshipCount; ++k) {
        if (c.championshipAwarded[k] != 0 && championshipTable()[k].prizeKind == prizeKind) {
            list.push_back(k);
        }
    }
    return list;
}

int32_t countChampionshipWins(const Career& c, int32_t prizeKind) {
    return static_cast<int32_t>(listChampionshipWins(c, prizeKind).size());
}

int32_t trackRowOfEvent(const Career& c) {
    const CareerEvent* e = c.event(c.selectedEvent);
    return e != nullptr ? trackRowOfId(trackIdOfText(e->trackText)) : -1;
}

int32_t countOwnedCars(const Career& c) {
    return static_cast<int32_t>(std::count_if(c.ownedCars.begin(), c.ownedCars.end(), [](uint8_t b) { return b; }));
}

int32_t prizeForPosition(const Career& c, int32_t place) {
    const CareerEvent* e = c.event(c.selectedEvent);
    if (e == nullptr) {
        return 0;
    }
    // A solo event pays by its completed flag, not by place, so it gives 0 until the event has
    // been completed. Against opponents place 1 pays 25000, place 8 pays 1000 and a place outside
    // 1 to 8 pays nothing.
    if (e->opponents == 0) {
        return has(*e, kEventCompleted) ? kSoloPrize : 0;
    }
    return place >= 1 && place <= 8 ? kPlacePrizes[place - 1] : 0;
}

int32_t careerCompletionPercent(const Career& c) {
    int32_t completed = 0;
    int32_t uncounted = 0;
    for (int32_t i = 0; i < c.eventCount; ++i) {
        const CareerEvent& e = c.events[i];
        completed += has(e, kEventCompleted) && !has(e, kEventNotice) ? 1 : 0;
        uncounted += has(e, kEventUncounted) ? 1 : 0;
    }
    // With 100 events, 9 of them uncounted, the divisor is 100 - 9 - 11 = 80, and 40 completed
    // ones give 50 percent. Completed events that are uncounted still add to the numerator, so the
    // clamp is what holds the result to 100.
    const int32_t divisor = c.eventCount - uncounted - kUncountedEvents;
    if (divisor <= 0) {
        return 0;
    }
    return std::clamp(completed * 100 / divisor, 0, 100);
}

void unlockCareerEvent(Career& c, int32_t event) {
    CareerEvent* e = c.event(event);
    if (e == nullptr) {
        return;
    }
    e->flags |= kEventOpen;
    // A notice or the final event becomes an unread offer awaiting an answer, even if it was
    // answered before. The completed flag is left alone, so a caller that reopens a completed
    // event has to clear it.
    if (has(*e, kEventNotice) || event == c.finalEvent) {
        e->flags = (e->flags | kOfferUnlock) & ~uint32_t{kEventSeen};
    } else if (has(*e, kEventChampionship)) {
        e->flags |= kEventNew;
    }
    if (has(*e, kEventChampionship)) {
        c.lastChampionshipEvent = event;
    }
}

void unlockFollowingEvents(Career& c, int32_t event) {
    const CareerEvent* e = c.event(event);
    if (e == nullptr) {
        return;
    }
    const std::array<uint8_t, 3> links = e->nextEvents;
    for (const uint8_t next : links) {
        if (next != kNoEvent8) {
            unlockCareerEvent(c, next);
            save(c);
        }
    }
}

void dateCareerNotices(Career& c) {
    for (int32_t i = 0; i < c.eventCount; ++i) {
        if (has(c.events[i], kEventNotice)) {
            c.events[i].month = static_cast<uint8_t>(c.month);
        }
    }
}

void unlockNextChampionship(Career& c) {
    const int32_t next = nextChampionshipEvent(c, c.lastChampionshipEvent);
    if (next >= 0) {
        unlockCareerEvent(c, next);
    }
    // The main line is used up at the last event or past it. The month then turns, 8 to 9, or 12
    // to 1 since 12 % 12 + 1 = 1, the notices take the new month, and the line starts over at
    // firstEvent.
    if (c.currentEvent >= c.eventCount - 1) {
        c.month = c.month % 12 + 1;
        dateCareerNotices(c);
        c.currentEvent = c.firstEvent;
    }
}

void ensureOpenChampionship(Career& c) {
    // bounded: without a 'P' or a 'c' record these name no event, which is
    // not open
    for (const int32_t event : {c.firstEvent - 1, c.finalEvent, 0, 1, 2}) {
        if (isOpen(c, event)) {
            return;
        }
    }
    for (const int32_t i : listOpenEvents(c)) {
        const CareerEvent& e = c.events[i];
        // An offer waits while it is pending, or while it is an open notice whatever its answer
        // was. Such an offer, or a listed championship round that is not uncounted, is enough to
        // keep a further round from being opened.
        const bool offerWaits =
            has(e, kEventOffer) && ((has(e, kEventOpen) && has(e, kEventNotice)) || has(e, kEventOfferPending));
        if (offerWaits || (has(e, kEventChampionship) && !has(e, kEventUncounted))) {
            return;
        }
    }
    unlockNextChampionship(c);
}

// completedCount rises on each call, even for an event completed earlier, so finishCareerRace
// guards against booking a race twice. The count must rise first, because the requirements of the
// next main-line event and the level test below both read it.
void completeCareerEvent(Career& c, int32_t event) {
    CareerEvent* e = c.event(event);
    if (e == nullptr) {
        return;
    }
    e->flags = (e->flags | kEventCompleted) & ~uint32_t{kEventOpen};
    ++c.completedCount;
    // Event 2 opens the main line whatever its flags are, and skips both branches below: it counts
    // no championship win and unlocks no track.
    bool opensMainLine = event == 2;
    if (!opensMainLine && !has(*e, kEventChampionship)) {
        if (event == c.finalEvent) {
            c.completedCount += 2;
        }
    } else if (!opensMainLine) {
        // bounded: a round whose series names no championship counts no win
        const int32_t k = championshipOfEvent(c, event);
        if (k >= 0) {
            ++championshipTable()[k].wins;
        }
        const int32_t row = trackRowOfId(trackIdOfText(e->trackText));
        if (row >= 0) {
            trackTable()[row].unlocked = 1;
        }
        opensMainLine = nextChampionshipEvent(c, c.lastChampionshipEvent) != -1;
    }
    // bounded: once the main line is used up nothing opens until the month
    // turns and it starts again
    if (CareerEvent* current = c.event(c.currentEvent); opensMainLine && current != nullptr) {
        if (meetsEventRequirements(c, c.currentEvent)) {
            current->flags = (current->flags | kMainLineOpen) & ~uint32_t{kEventSeen};
        } else {
            // When the next main-line event asks for more than the player has, the final event
            // opens in its place and takes its date. unlockCareerEvent leaves the completed flag
            // set, so it is cleared here to list the event as uncompleted. currentEvent moves on
            // in both cases.
            unlockCareerEvent(c, c.finalEvent);
            if (CareerEvent* final = c.event(c.finalEvent)) {
                final->flags &= ~uint32_t{kEventCompleted};
                final->day = current->day;
                final->month = current->month;
            }
        }
        ++c.currentEvent;
    }
    unlockFollowingEvents(c, event);
    // Level 1 ends when completedCount reaches 21, level 2 when it reaches 41. One call raises the
    // level by one at most.
    if (c.level < kLastLevel && c.completedCount > c.level * kEventsPerLevel) {
        ++c.level;
        c.levelUpPending = 1;
    }
    // Saved last, so that the flags, the counters and the new level all reach the file.
    save(c);
}

void startCareerEvent(Career& c, int32_t event, bool go, bool keepTrack) {
    const CareerEvent* e = c.event(event);
    if (e == nullptr) {
        base::debugLog("startCareerEvent: no event %d\n", event);
        return;
    }
    core::RaceSetup& setup = c.app.raceSetup;
    // trackRowOfEvent reads selectedEvent, so it must be set before the row is looked up.
    c.selectedEvent = event;
    c.raceFinished = 0;
    if (event == 1) {
        c.introStage = 4;
    }
    int32_t row = trackRowOfEvent(c);
    // A group text stands for several tracks, so its row is drawn at random here. With keepTrack
    // the race's track then stays as it was; an event that names a single track sets it
    // regardless.
    const bool drawn = e->trackText == kTrackGroupShort || e->trackText == kTrackGroupLong;
    if (drawn) {
        row = trackRowOfId(trackIdOfText(randomTrackText(e->trackText, base::uiRandom().next())));
    }
    // bounded: a track that names no row leaves the race's track as it was
    if (row >= 0 && !(keepTrack && drawn)) {
        setup.raceTrack = trackTable()[row].trackId;
    }
    setup.raceCar[0] = static_cast<uint8_t>(c.currentCar);
    setup.raceLaps = e->laps;
    setup.raceMode = kCareerRaceMode;
    setup.opponentCount = e->opponents;
    if (has(*e, kEventOpen) && has(*e, kEventNotice)) {
        ++c.completedCount;
    }
    if (c.introStage == 3) {
        c.introStage = 4;
    }
    // Without go the event is selected and the set-up filled, but no other car is chosen and no
    // race loads.
    if (!go) {
        return;
    }
    if (countOwnedCars(c) >= 2) {
        chooseEventCar(c, event);
    }
    // The garage, where the player confirms the car, is not built yet: the
    // race loads at once, as it does for a player with one car.
    c.app.states.clearStates();
    c.app.states.pushState(new core::LoadingState(c.app, 0));
}

void finishCareerRace(Career& c) {
    // startCareerEvent sets raceFinished back to 0, so a started race is booked once however often
    // this is called.
    if (c.raceFinished != 0) {
        return;
    }
    // The stage rises before completeCareerEvent because that call saves; done after it, the file
    // would hold the old stage. From 6 it no longer moves.
    if (c.introStage == 4 || c.introStage == 5) {
        ++c.introStage;
    }
    completeCareerEvent(c, c.selectedEvent);
    c.raceFinished = 1;
}

void awardChampionship(Career& c, int32_t k) {
    if (k < 0 || k >= kChampionshipCount || c.championshipAwarded[k] != 0) {
        return;
    }
    c.championshipAwarded[k] = 1;
    const int32_t format = championshipTable()[k].prizeKind == 1 ? 422 : 423;
    base::formatText(c.message.data(), c.message.size(), core::getText(format), {core::getText(championshipTextId(k))});
    c.messagePending = 1;
}

bool sellCar(Career& c, int32_t car) {
    // bounded: only an owned car is sold, and never the last one: the
    // player always has a car to drive
    if (!isCar(car) || c.ownedCars[car] == 0 || countOwnedCars(c) < 2) {
        return false;
    }
    c.ownedCars[car] = 0;
    c.money += carInfoTable()[car][kCarResale];
    // At least two owned cars were required above, so one is left and the search cannot give -1.
    if (c.ownedCars[c.currentCar] == 0) {
        c.currentCar = lowestOwnedCar(c, [](int32_t) { return true; });
    }
    c.app.raceSetup.raceCar[0] = static_cast<uint8_t>(c.currentCar);
    return true;
}

// Works in two passes: rewardState and the place pick the messages, then a reward announced as
// unlocked is checked against the unlock tables and reported as had already if it was open. State
// 1 means the car was given and the track is still due; 2 means nothing is left. From state 0 a
// second place with a car reward gives the car and state 1; the next podium, whichever its place,
// gives the track and state 2.
void trackResultTexts(Career& c, int32_t row, int32_t place, TrackResultTexts& texts) {
    if (place < 1 || place > 3 || row < 0 || row >= kTrackCount) {
        texts.carText = -2;
        texts.trackText = -2;
        return;
    }
    TrackInfo& info = trackInfoTable()[row];
    texts.carText = info.rewardCarText;
    texts.trackText = info.rewardTrackText;
    // bounded: -1 stands for no reward and names no car
    const bool carReward = info.rewardCarText >= kCarNameText && info.rewardCarText < kCarNameText + kCarCount;
    if (info.rewardState == 2) {
        texts.carMessage = kHadAlready;
        texts.trackMessage = kHadAlready;
    } else if (info.rewardState == 1) {
        texts.carMessage = kHadAlready;
        texts.trackMessage = kUnlocked;
        info.rewardState = 2;
    } else if (place == 1 && carReward) {
        texts.carMessage = kUnlocked;
        texts.trackMessage = kUnlocked;
        info.rewardState = 2;
    } else if (place == 1) {
        // The track message stays as the caller passed it here.
        texts.carMessage = kWinWithoutCar;
    } else if (carReward) {
        texts.carMessage = kUnlocked;
        texts.trackMessage = kTrackStillToWin;
        info.rewardState = 1;
    } else {
        texts.carMessage = kPodiumWithoutReward;
    }
    const bool twoPlayer = twoPlayerSession(c.app);
    if (texts.trackMessage == kUnlocked) {
        const int32_t rewardRow = trackRowOfId(trackIdOfText(info.rewardTrackText));
        // In a two-player session the unlock tables are left alone and the reward is reported as
        // had already.
        if (rewardRow >= 0 && (twoPlayer || trackTable()[rewardRow].unlocked != 0)) {
            texts.trackMessage = kHadAlready;
        } else if (rewardRow >= 0) {
            trackTable()[rewardRow].unlocked = 1;
        }
    }
    if (texts.carMessage == kUnlocked) {
        // carMessage is kUnlocked only where carReward held, so the index lies in 0 to 31: text
        // 335 gives car 7.
        const int32_t car = info.rewardCarText - kCarNameText;
        if (twoPlayer || c.app.carUnlocked[car] != 0) {
            texts.carMessage = kHadAlready;
        } else {
            c.app.carUnlocked[car] = 1;
        }
    }
}

}  // namespace menus
