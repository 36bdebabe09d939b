// The career's events as the mission library builds them.

#include <gtest/gtest.h>

#include <functional>

#include "core/game_app.h"
#include "core/save_file.h"
#include "menus/career.h"
#include "menus/career_fixture.h"
#include "menus/career_tables.h"

namespace {

using menus::CareerEvent;
using menus_testing::command;
using menus_testing::libraryText;
using menus_testing::record;
using menus_testing::ScriptSc;

class CareerEventsTest : public menus_testing::CareerFixture {};

TEST_F(CareerEventsTest, EachCommandSetsItsFields) {
    struct Case {
        const char* what;
        std::vector<packbuild::ScriptCommand> commands;
        std::function<bool(const CareerEvent&)> holds;
    };
    // Each case becomes one record, so a row's place here is the index of its event.
    const Case cases[] = {
        {"400",
         {command(400, {libraryText(3100), libraryText(697), 1, 8, libraryText(86), 0})},
         [](const CareerEvent& e) {
             // Text arguments go in with the library's numbers and must come out as pack ids. A
             // race flag of 1 with kind 0 gives the race and new flags.
             return e.nameText == 3100 && e.descriptionText == 697 && e.raceFlag == 1 && e.objectiveType == 8 &&
                    e.seriesText == 86 && e.flags == (menus::kEventRace | menus::kEventNew);
         }},
        {"401 links in order",
         {command(401, {3}), command(401, {0}), command(401, {5})},
         [](const CareerEvent& e) {
             // Event 0 is a valid link; an empty slot holds 255.
             return e.nextEvents == std::array<uint8_t, 3>{3, 0, 5};
         }},
        {"402",
         {command(402, {libraryText(276), 4, 7})},
         [](const CareerEvent& e) { return e.trackText == 276 && e.laps == 4 && e.opponents == 7; }},
        {"404",
         {command(404)},
         [](const CareerEvent& e) { return e.flags == (menus::kEventOffer | menus::kEventOfferPending); }},
        {"405",
         {command(405, {-12, 34})},
         [](const CareerEvent& e) { return e.objectiveParamA == -12 && e.objectiveParamB == 34; }},
        {"406", {command(406, {0})}, [](const CareerEvent& e) { return e.command406Value == 255; }},
        {"408", {command(408, {9})}, [](const CareerEvent& e) { return e.awardedChampionship == 9; }},
        {"409",
         {command(409, {-3, libraryText(80), libraryText(4000)})},
         [](const CareerEvent& e) { return e.resultValue == 0xFFFD && e.resultText1 == 80 && e.resultText2 == 4000; }},
        {"410 and 411", {command(410, {1}), command(411)}, [](const CareerEvent& e) { return e.flags == 0; }},
        {"412", {command(412, {libraryText(359)})}, [](const CareerEvent& e) { return e.championshipCarText == 359; }},
        {"413", {command(413, {libraryText(2000)})}, [](const CareerEvent& e) { return e.extraText == 2000; }},
        {"415",
         {command(415, {libraryText(3200), 5, -6})},
         [](const CareerEvent& e) {
             return e.objectiveText == 3200 && e.objectiveParamA == 5 && e.objectiveParamB == -6;
         }},
        {"416", {command(416, {28, 2})}, [](const CareerEvent& e) { return e.day == 28 && e.month == 2; }},
        {"417", {command(417, {12})}, [](const CareerEvent& e) { return e.requiredCompleted == 12; }},
        {"418 in order, each car once",
         {command(418, {1217 + 9}), command(418, {1217 + 0}), command(418, {1217 + 9}), command(418, {1217 + 31})},
         [](const CareerEvent& e) {
             // The argument is the library's id of the car's name, and 1217 is that of car 0, so
             // 1217 + 31 is the last car. The second 9 is not stored again, which leaves three
             // cars from four commands.
             return e.allowedCarCount == 3 && e.allowedCars[0] == 9 && e.allowedCars[1] == 0 && e.allowedCars[2] == 31;
         }},
        {"arguments past the count read as 0",
         {command(402, {libraryText(277)}), command(400, {libraryText(5)})},
         [](const CareerEvent& e) {
             // A missing text argument does not mean "no text": it reads as script text 0, which
             // maps to pack text 18. The missing race flag and kind read as 0 too and so give no
             // flags.
             return e.trackText == 277 && e.laps == 0 && e.opponents == 0 && e.nameText == 5 &&
                    e.descriptionText == 18 && e.objectiveType == 0 && e.flags == 0;
         }},
        // bounded: values that would index a table past its end keep their defaults
        {"a fourth link is dropped",
         {command(401, {1}), command(401, {2}), command(401, {3}), command(401, {4})},
         [](const CareerEvent& e) {
             // The awarded championship is checked as well, since a surplus link must not land in
             // another field.
             return e.nextEvents == std::array<uint8_t, 3>{1, 2, 3} && e.awardedChampionship == 255;
         }},
        {"links to no event",
         {command(401, {-1}), command(401, {200}), command(401, {255})},
         [](const CareerEvent& e) {
             // None of the three is an index below the limit of 100 events, so the slots keep the
             // empty value 255.
             return e.nextEvents == std::array<uint8_t, 3>{255, 255, 255};
         }},
        {"no such championship",
         {command(408, {10})},
         [](const CareerEvent& e) { return e.awardedChampionship == 255; }},
        {"no such car",
         {command(412, {libraryText(360)}), command(418, {1217 + 32}), command(418, {-63 - 1})},
         [](const CareerEvent& e) { return e.championshipCarText == 353 && e.allowedCarCount == 0; }},
        {"no such track, too many opponents",
         {command(402, {libraryText(271), 2, 8})},
         [](const CareerEvent& e) { return e.trackText == 272 && e.laps == 2 && e.opponents == 0; }},
        {"no such objective",
         {command(400, {0, 0, 1, 15, 0, 0}), command(400, {0, 0, 1, -1, 0, 0})},
         [](const CareerEvent& e) { return e.objectiveType == 0; }},
    };
    std::vector<ScriptSc> records;
    for (const Case& c : cases) {
        records.push_back(record(c.commands));
    }
    menus::Career& career = loadCareer(records);
    // One event for each row above; a new row has to raise this number.
    ASSERT_EQ(career.eventCount, 22);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(cases[i].holds(career.events[i])) << cases[i].what;
    }
}

TEST_F(CareerEventsTest, AnEventWithOnlyItsDescriptionHasTheDefaults) {
    menus::Career& career = loadCareer({record({menus_testing::raceEvent(3100)})});
    const CareerEvent& e = career.events[0];
    EXPECT_EQ(e.trackText, 272);
    EXPECT_EQ(e.laps, 0);
    EXPECT_EQ(e.opponents, 0);
    EXPECT_EQ(e.nextEvents, (std::array<uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ(e.championshipCarText, 353);  // car 25
    EXPECT_EQ(e.objectiveText, menus::kNoText16);
    EXPECT_EQ(e.extraText, menus::kNoText16);
    EXPECT_EQ(e.resultText1, 75);
    EXPECT_EQ(e.resultText2, 76);
    EXPECT_EQ(e.awardedChampionship, 255);
    EXPECT_EQ(e.allowedCarCount, 0);
}

TEST_F(CareerEventsTest, KindsGiveTheirFlags) {
    struct Case {
        int16_t raceFlag, kind;
        uint32_t flags;
    };
    // The rows for kinds 1 to 3 leave the race flag 0, so their flags come from the kind alone. A
    // kind outside 0 to 3 gives none, even with a race flag of 1.
    const Case cases[] = {
        {0, 0, 0},  // not listed as a race, even once open
        {1, 0, 0x42}, {0, 1, 0x104}, {0, 2, 0x0A}, {0, 3, 0x442}, {1, 4, 0}, {1, -1, 0},
    };
    std::vector<ScriptSc> records;
    for (const Case& c : cases) {
        records.push_back(record({command(400, {0, 0, c.raceFlag, 0, 0, c.kind})}));
    }
    menus::Career& career = loadCareer(records);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(career.events[i].flags, cases[i].flags) << i;
    }
}

TEST_F(CareerEventsTest, TheFirstAndFinalRecordsAndTheGoalEvents) {
    // Without a 'P' or a 'c' record the main line points past the events.
    menus::Career& bare = loadCareer({record({}), record({})});
    // Neither 80 nor 99 is an index of the two events here, so code that follows them has to check
    // the range first.
    EXPECT_EQ(bare.currentEvent, 80);
    EXPECT_EQ(bare.finalEvent, 99);
    EXPECT_EQ(bare.goalEvents[0], 2);

    const auto round = [](int32_t series) {
        return record({command(400, {0, 0, 1, 0, libraryText(series), 2}), command(402, {libraryText(273), 2, 5})});
    };
    // Events 2 and 3 are rounds of one kind, 4 and 5 are ranked ones, and 6 has a series that is
    // no championship. Each asks for five opponents, so a round cut to one stands out.
    menus::Career& career = loadCareer({record({}), record({}, 'P'), round(86), round(86), round(97), round(97),
                                        round(90), record({}, 'c'), record({})});
    EXPECT_EQ(career.firstEvent, 1);
    EXPECT_EQ(career.currentEvent, 1);
    EXPECT_EQ(career.finalEvent, 7);
    EXPECT_EQ(career.events[7].recordType, 'c');
    EXPECT_EQ(career.goalEvents, (std::array<int32_t, 3>{2, 3, 5}));  // the last round of each kind
    EXPECT_EQ(career.events[4].opponents, 1);                         // ranked rounds race one opponent
    EXPECT_EQ(career.events[3].opponents, 5);
    // bounded: a round of no championship is no goal and keeps its field
    EXPECT_EQ(career.events[6].opponents, 5);
}

TEST_F(CareerEventsTest, AnAbandonedRecordKeepsAnInertEventInItsPlace) {
    // Commands 407, 414, 399 and 419 each abandon their record. Command 400 ahead of 407 would
    // have set name 18, so the 0 checked below shows that what was read earlier is undone too.
    menus::Career& career = loadCareer({record({menus_testing::raceEvent(3100)}), record({command(400), command(407)}),
                                        record({command(414)}, 'P'), record({command(399)}), record({command(419)}),
                                        record({menus_testing::raceEvent(3101)}, 'c')});
    ASSERT_EQ(career.eventCount, 6);
    for (int32_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(career.events[i].flags, menus::kEventUncounted) << i;
        EXPECT_EQ(career.events[i].nameText, 0) << i;
    }
    // The abandoned records keep their places so that the ones after them hold their indices: the
    // 'c' record is still event 5.
    EXPECT_EQ(career.events[5].nameText, 3101);
    EXPECT_EQ(career.finalEvent, 5);
    EXPECT_EQ(career.currentEvent, 80) << "an abandoned 'P' record starts no main line";
}

TEST_F(CareerEventsTest, OpeningAtOnceFollowsTheUnlockRule) {
    const auto notice = record({command(400, {0, 0, 0, 0, 0, 1}), command(403)});
    const auto round = record({command(400, {0, 0, 1, 0, libraryText(87), 2}), command(403)});
    const auto race = record({menus_testing::raceEvent(3100), command(403)});
    menus::Career& career = loadCareer({notice, round, race, round, record({})});
    // The left value is what command 400 gives and the right one what 403 adds: a notice goes from
    // 0x104 to 0x1D4, a round from 0x0A to 0x14A and a race from 0x42 to 0x142.
    EXPECT_EQ(career.events[0].flags, 0x104u | 0xD0u);
    EXPECT_EQ(career.events[1].flags, 0x0Au | 0x140u);
    EXPECT_EQ(career.events[2].flags, 0x42u | 0x100u);
    // Both rounds were opened, and the later one, at 3, has replaced 1 as the latest.
    EXPECT_EQ(career.lastChampionshipEvent, 3);
}

TEST_F(CareerEventsTest, TheHundredAndFirstRecordIsDropped) {
    // These 100 records fill the event table. The one after them has type 'c', so reading it would
    // move finalEvent from the fallback 99 to 100.
    std::vector<ScriptSc> records(100);
    records.push_back(record({menus_testing::raceEvent(3100)}, 'c'));
    menus::Career& career = loadCareer(records);
    EXPECT_EQ(career.eventCount, 100);
    EXPECT_EQ(career.finalEvent, 99) << "the dropped record's type changes nothing";
}

TEST_F(CareerEventsTest, LoadingTwiceBuildsTheEventsOnce) {
    menus::Career& career = loadCareer({record({menus_testing::raceEvent(3100)}), record({})});
    // A fresh build gives flags of 0x42 and 50000 in money, so building the events a second time
    // would overwrite these values and show.
    career.events[0].flags = 0x7FE;
    career.money = 1;
    EXPECT_EQ(career.loadCareer(), 0);
    EXPECT_EQ(career.eventCount, 2);
    EXPECT_EQ(career.events[0].flags, 0x7FEu);
    EXPECT_EQ(career.money, 1);
}

TEST_F(CareerEventsTest, WithoutALibraryTheCareerHasNoEventsAndStillReadsTheSave) {
    // Made by hand because the fixture's loadCareer writes a library first.
    app().career.reset(new menus::Career(app()));
    EXPECT_EQ(career().loadCareer(), core::kSaveFailed);  // no save either
    EXPECT_EQ(career().eventCount, 0);
    // The career counts as loaded although the result reports the missing save.
    EXPECT_TRUE(career().loaded);
    EXPECT_EQ(career().money, 50000);
}

TEST_F(CareerEventsTest, ANewCareerHasItsDefaults) {
    // The value 3 is neither of the two that a new career writes, so a car that the load passes
    // over would fail below.
    app().carUnlocked.fill(3);
    menus::Career& career = loadCareer({});
    EXPECT_EQ(career.money, 50000);
    EXPECT_EQ(career.month, 8);
    EXPECT_EQ(career.level, 1);
    EXPECT_EQ(career.currentCar, 7);
    EXPECT_EQ(career.introStage, 0);
    for (int32_t car = 0; car < menus::kCarCount; ++car) {
        const bool unlocked = car == 1 || car == 7 || car == 9 || car == 10;
        EXPECT_EQ(app().carUnlocked[car], unlocked ? 1 : 0) << car;
        EXPECT_EQ(career.ownedCars[car], car == 7 ? 1 : 0) << car;
    }
}

TEST_F(CareerEventsTest, AResetRebuildsTheCareerAndTheTablesOfANewGame) {
    menus::Career& career = loadCareer({record({menus_testing::raceEvent(3100)})});
    career.events[0].flags = menus::kEventCompleted;
    career.money = 5;
    // The championship and track tables are shared and not part of the career object, so the reset
    // has to restore them besides the career's own fields.
    menus::championshipTable()[2].wins = 4;
    menus::trackInfoTable()[0].rewardState = 2;
    // With all rows unlocked first, those other than 1 and 2 have to be locked again by the reset
    // and not merely left alone.
    for (menus::TrackRecord& t : menus::trackTable()) {
        t.unlocked = 1;
    }
    EXPECT_EQ(career.resetCareer(), 0);
    EXPECT_EQ(career.eventCount, 1);
    EXPECT_EQ(career.events[0].flags, menus::kEventRace | menus::kEventNew);
    EXPECT_EQ(career.money, 50000);
    EXPECT_EQ(menus::championshipTable()[2].wins, 0);
    EXPECT_EQ(menus::trackInfoTable()[0].rewardState, 0);
    for (int32_t row = 0; row < menus::kTrackCount; ++row) {
        EXPECT_EQ(menus::trackTable()[row].unlocked, row == 1 || row == 2 ? 1 : 0) << row;
    }
}

TEST(RemapScriptTextIdTest, EachRangeHasItsShift) {
    // Pairs at both ends of each range show its shift: +18 up to 1023, -889 from 1024, -1507 from
    // 1429, -2452 from 2080, -2453 from 3100, -3523 from 3246 and -4327 from 4143. Negative script
    // ids take the first shift, so -5 gives 13.
    const std::pair<int16_t, int16_t> cases[] = {
        {0, 18},      {254, 272},     {67, 85},     {679, 697},       {1023, 1041}, {1024, 135},
        {1217, 328},  {1428, 539},    {1429, -78},  {2079, 572},      {2080, -372}, {3099, 647},
        {3100, 647},  {3245, 792},    {3246, -277}, {4142, 619},      {4143, -184}, {4327, 0},
        {7399, 3072}, {32767, 28440}, {-5, 13},     {-32768, -32750},
    };
    for (const auto& [script, pack] : cases) {
        EXPECT_EQ(menus::remapScriptTextId(script), pack) << script;
        // A negative result is no pack text and has no inverse to try. The check runs from pack to
        // script and back, because two script ids can share a pack id: 3099 and 3100 both give
        // 647.
        if (pack >= 0) {
            EXPECT_EQ(menus::remapScriptTextId(libraryText(pack)), pack) << "the builder's inverse of " << pack;
        }
    }
}

}  // namespace
