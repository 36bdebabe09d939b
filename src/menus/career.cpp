/*
 * Builds the career's events from the mission library and sets a new career's values, over which
 * the save file is then read. loadCareer works in a fixed order: defaults, an empty event list,
 * one parseCareerEvent call per library record, then the save. Inside a record, runCommand fills
 * one event command by command, while opening the event and noting it as a goal wait until the
 * last command has run. Event indices follow the order of the records, and links, rules and saved
 * flags all depend on that order.
 */
#include "menus/career.h"

#include <algorithm>

#include "base/debug_log.h"
#include "core/game_app.h"
#include "core/save_file.h"
#include "menus/career_rules.h"
#include "sim/script_block.h"

namespace menus {
namespace {

// The career's own commands of the mission library.
enum Opcode : int16_t {
    kOpDescribe = 400,
    kOpLink = 401,
    kOpRace = 402,
    kOpOpenAtOnce = 403,
    kOpOffer = 404,
    kOpObjectiveValues = 405,
    kOpZoneRecord = 406,
    kOpAbandonFirst = 407,
    kOpAwardChampionship = 408,
    kOpResults = 409,
    kOpChampionshipCar = 412,
    kOpExtraText = 413,
    kOpAbandonSecond = 414,
    kOpObjective = 415,
    kOpDate = 416,
    kOpRequirement = 417,
    kOpAllowedCar = 418,
};

// Flags that the kinds of command 400 add.
constexpr uint32_t kKindRace = kEventRace | kEventNew;
constexpr uint32_t kKindNotice = kEventOpen | kEventNotice;
constexpr uint32_t kKindChampionship = kEventChampionship | kEventRace;
constexpr uint32_t kKindUncounted = kEventUncounted | kEventNew | kEventRace;

// A record with one of these can give no event of its own.
bool abandons(int16_t opcode) {
    // Commands 407 and 414 abandon a record, and so does a number outside 400 to 418: 399 and 419
    // do, while 410 passes and is ignored by runCommand.
    return opcode == kOpAbandonFirst || opcode == kOpAbandonSecond || opcode < kOpDescribe || opcode > kOpAllowedCar;
}

// The command's argument k; one past its count reads as 0.
int16_t arg(const sim::ScCommand& c, int32_t k) {
    return k < c.argCount ? c.args[k] : int16_t{0};
}

// A missing argument is remapped as well, so it gives text 18, not 0.
uint16_t text(const sim::ScCommand& c, int32_t k) {
    return static_cast<uint16_t>(remapScriptTextId(arg(c, k)));
}

bool isTrackText(uint16_t t) {
    return (t >= kFirstTrackText && t <= kLastTrackText) || t == kTrackGroupShort || t == kTrackGroupLong;
}

bool isCarText(uint16_t t) {
    return t >= kCarNameText && t < kCarNameText + kCarCount;
}

// One command of a record. Values that later index a table are checked
// here; one that fits none keeps the event's default.
void runCommand(CareerEvent& e, const sim::ScCommand& c, int32_t eventLimit, bool& openAtOnce) {
    switch (c.opcode) {
        case kOpDescribe: {
            e.nameText = text(c, 0);
            e.descriptionText = text(c, 1);
            e.raceFlag = static_cast<uint8_t>(arg(c, 2));
            if (arg(c, 3) >= 0 && arg(c, 3) < kObjectiveTypeCount) {
                e.objectiveType = static_cast<uint8_t>(arg(c, 3));
            }
            e.seriesText = text(c, 4);
            switch (arg(c, 5)) {
                case 0:
                    // Flags are added, not assigned, so those of an earlier command such as 404
                    // stay.
                    e.flags |= e.raceFlag != 0 ? kKindRace : 0;
                    break;
                case 1:
                    e.flags |= kKindNotice;
                    break;
                case 2:
                    e.flags |= kKindChampionship;
                    break;
                case 3:
                    e.flags |= kKindUncounted;
                    break;
                default:
                    break;
            }
            break;
        }
        case kOpLink: {
            // bounded: a fourth link has no slot and is dropped; a link to no
            // event of the library is dropped too.
            const auto free = std::find(e.nextEvents.begin(), e.nextEvents.end(), kNoEvent8);
            // eventLimit is at most 100, so the index fits the byte and cannot be taken for the
            // empty slot's 255.
            if (free != e.nextEvents.end() && arg(c, 0) >= 0 && arg(c, 0) < eventLimit) {
                *free = static_cast<uint8_t>(arg(c, 0));
            }
            break;
        }
        case kOpRace:
            if (isTrackText(text(c, 0))) {
                e.trackText = text(c, 0);
            }
            e.laps = static_cast<uint8_t>(arg(c, 1));
            if (arg(c, 2) >= 0 && arg(c, 2) <= kMaxOpponents) {
                e.opponents = static_cast<uint8_t>(arg(c, 2));
            }
            break;
        case kOpOpenAtOnce:
            openAtOnce = true;
            break;
        case kOpOffer:
            e.flags |= kEventOffer | kEventOfferPending;
            break;
        case kOpObjectiveValues:
            // Commands 405 and 415 fill the same two values; the later one in the record wins.
            e.objectiveParamA = arg(c, 0);
            e.objectiveParamB = arg(c, 1);
            break;
        case kOpZoneRecord:
            e.command406Value = static_cast<uint8_t>(arg(c, 0) - 1);
            break;
        case kOpAwardChampionship:
            if ((arg(c, 0) >= 0 && arg(c, 0) < kChampionshipCount) || arg(c, 0) == kNoChampionship) {
                e.awardedChampionship = static_cast<uint8_t>(arg(c, 0));
            }
            break;
        case kOpResults:
            e.resultValue = static_cast<uint16_t>(arg(c, 0));
            e.resultText1 = text(c, 1);
            e.resultText2 = text(c, 2);
            break;
        case kOpChampionshipCar:
            if (isCarText(text(c, 0))) {
                e.championshipCarText = text(c, 0);
            }
            break;
        case kOpExtraText:
            e.extraText = text(c, 0);
            break;
        case kOpObjective:
            e.objectiveText = text(c, 0);
            e.objectiveParamA = arg(c, 1);
            e.objectiveParamB = arg(c, 2);
            break;
        case kOpDate:
            e.day = static_cast<uint8_t>(arg(c, 0));
            e.month = static_cast<uint8_t>(arg(c, 1));
            break;
        case kOpRequirement:
            e.requiredCompleted = static_cast<uint8_t>(arg(c, 0));
            break;
        // The cast keeps the sum modulo 256: 1217 + 63 is 1280, five times 256, so 1217 gives car
        // 0 and 1224 gives car 7.
        case kOpAllowedCar: {
            // Car-name identifiers of the library are 1217 + car index.
            const auto car = static_cast<uint8_t>(arg(c, 0) + 63);
            // The search stops at the end of the used part of the list, since the unused slots
            // hold 0 and would pass for car 0.
            const auto end = e.allowedCars.begin() + e.allowedCarCount;
            // bounded: each of the 32 cars is allowed once at most
            if (car < kCarCount && std::find(e.allowedCars.begin(), end, car) == end) {
                e.allowedCars[e.allowedCarCount++] = car;
            }
            break;
        }
        default:  // 410 and 411: accepted, no effect
            break;
    }
}

}  // namespace

// The bounds are tested in rising order and the first one above the id picks the shift: 1217 fails
// 1024, passes 1429 and becomes 328, the name of car 0; 2000 becomes 493. Ids from 4143 up keep
// the shift set at the start.
int16_t remapScriptTextId(int16_t id) {
    int32_t shift = -4327;
    if (id < 1024) {
        shift = 18;
    } else if (id < 1429) {
        shift = -889;
    } else if (id < 2080) {
        shift = -1507;
    } else if (id < 3100) {
        shift = -2452;
    } else if (id < 3246) {
        shift = -2453;
    } else if (id < 4143) {
        shift = -3523;
    }
    return static_cast<int16_t>(id + shift);
}

void Career::setCareerDefaults() {
    money = 50000;
    racesFailed = 0;
    month = 8;
    level = 1;
    levelUpPending = 0;
    lastChampionshipEvent = 0;
    // parseCareerEvent replaces these two when it meets a 'P' or a 'c' record, so the defaults
    // must be set before the records are read.
    currentEvent = 80;
    finalEvent = 99;
    goalEvents[0] = 2;
    introStage = 0;
    completedCount = 0;
    nameSet = 0;
    racesWon = 0;
    championshipAwarded.fill(0);
    app.carUnlocked.fill(0);
    ownedCars.fill(0);
    for (const int32_t car : {1, 7, 9, 10}) {
        app.carUnlocked[car] = 1;
    }
    currentCar = 7;
    ownedCars[7] = 1;
    carsBought = 0;
}

void Career::parseCareerEvent(const sim::ScRecord& record, int32_t libraryEvents) {
    // bounded: a record past the capacity is dropped whole, its type too
    if (eventCount >= kEventCapacity) {
        return;
    }
    const int32_t index = eventCount;
    CareerEvent& e = events[index];
    // resetCareer fills the same slots again, so what an earlier load left is wiped first.
    e = CareerEvent{};
    const sim::ScCommand* const commands = record.commands;
    const sim::ScCommand* const end = commands + record.commandCount;
    // bounded: an abandoned record keeps its index with an inert event, so
    // the events after it keep the indices that the rules name them by.
    if (std::any_of(commands, end, [](const sim::ScCommand& c) { return abandons(c.opcode); })) {
        e.flags = kEventUncounted;
        base::debugLog("Career: mission record %d has a command of no event; it stays inert\n", index);
        ++eventCount;
        return;
    }
    // Set after the abandon test, so an inert record cannot become the first or the final event.
    // Of several 'P' or 'c' records the last one counts.
    e.recordType = static_cast<uint8_t>(record.type);
    if (e.recordType == kFirstEventType) {
        firstEvent = index;
        currentEvent = index;
    } else if (e.recordType == kFinalEventType) {
        finalEvent = index;
    }
    bool openAtOnce = false;
    for (const sim::ScCommand* c = commands; c != end; ++c) {
        runCommand(e, *c, std::min(libraryEvents, kEventCapacity), openAtOnce);
    }
    // The event must be counted before it is opened: unlockCareerEvent finds it through event(),
    // which gives null for an index not yet counted. Opening also waits for the commands because
    // it acts on the notice and championship flags they set.
    ++eventCount;
    if (openAtOnce) {
        unlockCareerEvent(*this, index);
    }
    // Later rounds overwrite earlier ones, so the last round of prize kind 1 and the last of the
    // other kinds remain as goals. The second group races one opponent whatever command 402 said.
    if ((e.flags & kEventChampionship) != 0) {
        // bounded: a round whose series names no championship is no goal
        const int32_t k = championshipOfText(e.seriesText);
        if (k >= 0 && championshipTable()[k].prizeKind == 1) {
            goalEvents[1] = index;
        } else if (k >= 0) {
            goalEvents[2] = index;
            e.opponents = 1;
        }
    }
}

int32_t Career::loadCareer() {
    if (loaded) {
        return core::kSaveOk;
    }
    setCareerDefaults();
    eventCount = 0;
    {
        sim::ScriptBlock library;
        const int32_t result = sim::loadMissionLibrary(library);
        if (result == sim::kScriptOk) {
            for (int32_t i = 0; i < library.scCount; ++i) {
                parseCareerEvent(library.scRecords[i], library.scCount);
            }
        } else {
            base::debugLog("Career: no mission library (%d); the career has no events\n", result);
        }
    }
    // The save must come after the records: its reader checks indices against eventCount and
    // writes flags into events that already exist.
    const int32_t result = core::loadGame(app);
    CareerEvent* final = event(finalEvent);
    const CareerEvent* current = event(currentEvent);
    // The career block holds no dates, so an open final event takes its date from the current
    // main-line event. When the main line is used up, current is null and the library's date
    // stays.
    if (final != nullptr && (final->flags & kEventOpen) != 0 && current != nullptr) {
        final->day = current->day;
        final->month = current->month;
    }
    // Set even when the save could not be read, so a second call returns kSaveOk and does not put
    // the defaults over the running career.
    loaded = true;
    return result;
}

int32_t Career::resetCareer() {
    loaded = false;
    eventCount = 0;
    for (Championship& c : championshipTable()) {
        c.wins = 0;
    }
    loadCareer();
    // This runs after loadCareer and so replaces the reward states and unlocks that the save file
    // supplied; best times and scores stay.
    for (int32_t row = 0; row < kTrackCount; ++row) {
        trackInfoTable()[row].rewardState = 0;
        trackTable()[row].unlocked = 0;
    }
    for (const int32_t trackId : {2, 3}) {
        trackTable()[trackRowOfId(trackId)].unlocked = 1;
    }
    return 0;
}

// With a count of 0, event() gives null for every index. loaded stays set, so loadCareer alone
// would not build the events again; resetCareer clears it first.
void Career::destroyCareer() {
    eventCount = 0;
}

}  // namespace menus
