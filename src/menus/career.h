#pragma once
// The career: the events built once from the mission library
// "missionslib.bar", and the player's money, cars, level, month and
// statistics, saved in "data.sav". Events are named by index everywhere;
// the rules that move the career on are in menus/career_rules.h.

#include <array>
#include <cstdint>

#include "base/alloc_hooks.h"
#include "menus/career_tables.h"

namespace core {
class GameApp;
}
namespace sim {
struct ScRecord;
}

namespace menus {

// Bits of CareerEvent::flags.
enum CareerEventFlag : uint32_t {
    kEventRace = 0x002,          // listed in the events list
    kEventNotice = 0x004,        // a dated notice, re-dated every month
    kEventChampionship = 0x008,  // a championship round
    kEventOffer = 0x010,         // answered with yes or no
    kEventSeen = 0x020,          // read (also listed in the events list)
    kEventNew = 0x040,
    kEventOfferPending = 0x080,  // the offer still waits for its answer
    kEventOpen = 0x100,          // unlocked and not completed
    kEventCompleted = 0x200,
    kEventUncounted = 0x400,  // left out of the completion percentage
};

constexpr uint8_t kNoEvent8 = 255;
constexpr uint8_t kNoChampionship = 255;
constexpr uint16_t kNoText16 = 0xFFFF;  // a text field's -1
constexpr int32_t kObjectiveTypeCount = 15;
constexpr int32_t kMaxOpponents = 7;
constexpr uint8_t kFirstEventType = 'P';
constexpr uint8_t kFinalEventType = 'c';

// One event; text fields hold language-pack identifiers.
struct CareerEvent {
    uint8_t recordType = 0;  // low byte of the record's type: 'P', 'c' or nothing special
    uint16_t nameText = 0;
    uint16_t descriptionText = 0;  // a format for offers and for text 697
    uint16_t seriesText = 0;       // 85 to 89 and 95 to 99 name the championships
    uint8_t raceFlag = 0;
    uint8_t objectiveType = 0;  // 0 to 14
    uint8_t day = 0;
    uint8_t month = 0;
    uint16_t objectiveText = kNoText16;  // a format; 0 or -1: none
    uint16_t extraText = kNoText16;
    uint16_t resultValue = 0;  // kept, unread
    uint16_t resultText1 = 75;
    uint16_t resultText2 = 76;
    uint16_t trackText = 272;            // 272 to 279 a track, 280 and 281 a group drawn at the start
    uint16_t championshipCarText = 353;  // the car of championship rounds: text - 328
    uint8_t laps = 0;
    uint8_t opponents = 0;  // 0 to 7; 0: the player drives alone
    uint8_t requiredCompleted = 0;
    uint8_t allowedCarCount = 0;  // 0: any car
    std::array<uint8_t, kCarCount> allowedCars{};
    uint32_t flags = 0;                                                  // CareerEventFlag bits
    std::array<uint8_t, 3> nextEvents{kNoEvent8, kNoEvent8, kNoEvent8};  // unlocked on completion
    uint8_t awardedChampionship = kNoChampionship;                       // 0 to 9, awarded when the entry is first read
    uint8_t command406Value = 0;                                         // the race's zone record of objective 4
    int16_t objectiveParamA = 0;
    int16_t objectiveParamB = 0;
};

class Career : public base::HookAllocated {
public:
    static constexpr int32_t kEventCapacity = 100;

    explicit Career(core::GameApp& app) : app(app) {}
    Career(const Career&) = delete;
    Career& operator=(const Career&) = delete;

    // Builds the events and reads "data.sav", once: the load's result (0,
    // -1 no file or an unreadable one, -2 wrong magic); 0 when loaded before.
    int32_t loadCareer();
    // The values of a new career; clears the single-race car unlocks too.
    void setCareerDefaults();
    // Appends the event of one mission record (none past the capacity);
    // the library makes libraryEvents events, which its links may name.
    void parseCareerEvent(const sim::ScRecord& record, int32_t libraryEvents);
    // A new career: defaults, the events again, the save file, and the
    // championship wins and track unlocks of a new game. 0.
    int32_t resetCareer();
    // Forgets the events; the application has saved before it calls this.
    void destroyCareer();

    bool isEvent(int32_t index) const { return index >= 0 && index < eventCount; }
    // Null for an index that names no event.
    CareerEvent* event(int32_t index) { return isEvent(index) ? &events[index] : nullptr; }
    const CareerEvent* event(int32_t index) const { return isEvent(index) ? &events[index] : nullptr; }

    core::GameApp& app;

    bool loaded = false;
    int8_t introStage = 0;      // 0 new, 1 introduced, 3 -> 4 when an event starts, 4 -> 5 -> 6 as races are booked
    int32_t firstEvent = 0;     // the 'P' record: start of the main line
    int32_t currentEvent = 80;  // the next main-line event to open
    int32_t finalEvent = 99;    // the 'c' record
    std::array<int32_t, 3> goalEvents{2, 0, 0};  // event 2, the last fixed-prize and ranked rounds
    std::array<CareerEvent, kEventCapacity> events{};
    int32_t eventCount = 0;
    int32_t selectedEvent = 0;  // being raced or last started
    int32_t raceFinished = 0;   // 1 once the selected event's race is booked
    int32_t month = 8;          // 1 to 12
    uint8_t levelUpPending = 0;
    int32_t level = 1;  // 1 to 5
    int32_t lastChampionshipEvent = 0;
    std::array<uint8_t, kChampionshipCount> championshipAwarded{};
    int32_t completedCount = 0;
    int32_t currentCar = 7;  // 0 to 31
    int32_t money = 50000;
    int32_t racesFailed = 0;
    int32_t racesWon = 0;
    int32_t carsBought = 0;  // up to 32
    std::array<uint8_t, kCarCount> ownedCars{};
    std::array<char, 512> message{};  // a championship award waiting to be shown
    uint8_t messagePending = 0;
    uint8_t nameSet = 0;
    std::array<char, 20> playerName{};   // at most 15 characters, always terminated
    std::array<char, 514> careerText{};  // what the event texts compose
};

// A text identifier of the mission library's numbering in the language
// packs' numbering.
int16_t remapScriptTextId(int16_t id);

}  // namespace menus
