// The demo career as the game reads it and as a player meets it.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/game_app.h"
#include "core/save_file.h"
#include "core/text_manager.h"
#include "menus/career_block.h"
#include "menus/career_fixture.h"
#include "menus/career_rules.h"
#include "packbuild/demo_career.h"
#include "packbuild/demo_texts.h"

namespace {

using menus::Career;
using menus::CareerEvent;

// The conversions of a text, in order ("ds" for "%d ... %s").
std::string conversionsOf(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        // A percent sign takes the one character after it, whatever that is, so "%5d" would give
        // '5' and fail against "d". A percent sign at the very end is passed over, which keeps p
        // from stepping beyond the terminator.
        if (p[0] == '%' && p[1] != '\0') {
            out += *++p;
        }
    }
    return out;
}

// The arguments that the objective sentence of a type is filled with.
std::string objectiveConversions(int32_t type) {
    // Type 8 takes a number and then a unit, in that order. A type that falls to the default gets
    // no argument, so its text may hold no conversion.
    switch (type) {
        case 1:
        case 9:
        case 10:
        case 13:
        case 14:
            return "d";
        case 7:
            return "s";
        case 8:
            return "ds";
        default:
            return "";
    }
}

bool has(const CareerEvent& e, uint32_t flags) {
    return (e.flags & flags) == flags;
}

class CareerDemoTest : public menus_testing::CareerFixture {
protected:
    void SetUp() override {
        CareerFixture::SetUp();
        testing_support::writeBytes(folder.file("missionslib.bar"),
                                    packbuild::writeMissionLibrary(packbuild::demoCareerLibrary()));
        testing_support::writeBytes(folder.file("EN.bar"), packbuild::writeLanguagePack(packbuild::demoTextBanks()));
        app().textManager.reset(new core::TextManager());
        app().textManager->needFlags.fill(1);
        ASSERT_EQ(core::loadLanguagePack(*app().textManager), 0);
    }

    Career& newCareer() {
        // Replaces the career that the application owns, so a reference from an earlier call
        // dangles afterwards. The championship and track tables lie outside the career and keep
        // their contents.
        app().career.reset(new Career(app()));
        app().career->loadCareer();
        return *app().career;
    }
};

TEST_F(CareerDemoTest, TheLibraryHoldsEveryKindOfEvent) {
    const Career& c = newCareer();
    ASSERT_EQ(c.eventCount, 25);
    EXPECT_EQ(c.firstEvent, packbuild::kDemoFirstEvent);
    EXPECT_EQ(c.currentEvent, packbuild::kDemoFirstEvent);
    EXPECT_EQ(c.finalEvent, packbuild::kDemoFinalEvent);
    EXPECT_EQ(c.goalEvents, (std::array<int32_t, 3>{2, 22, 23}));
    int32_t uncounted = 0;
    int32_t notices = 0;
    int32_t offers = 0;
    int32_t links = 0;
    int32_t requirements = 0;
    int32_t allowedCars = 0;
    std::set<int32_t> objectives;
    std::set<int32_t> prizeKinds;
    for (int32_t i = 0; i < c.eventCount; ++i) {
        const CareerEvent& e = c.events[i];
        uncounted += has(e, menus::kEventUncounted) ? 1 : 0;
        notices += has(e, menus::kEventNotice) ? 1 : 0;
        offers += has(e, menus::kEventOffer) ? 1 : 0;
        links += e.nextEvents[0] != menus::kNoEvent8 ? 1 : 0;
        requirements += e.requiredCompleted > 0 ? 1 : 0;
        allowedCars += e.allowedCarCount > 0 ? 1 : 0;
        objectives.insert(e.objectiveType);
        if (has(e, menus::kEventChampionship)) {
            // Every championship event of the demo has to name a championship, since
            // championshipOfEvent gives -1 for other series and that is no row of the table.
            prizeKinds.insert(menus::championshipTable()[menus::championshipOfEvent(c, i)].prizeKind);
        }
        EXPECT_GE(e.laps, has(e, menus::kEventRace) ? 1 : 0) << i;
    }
    // careerCompletionPercent leaves eleven events out of its total, so twelve counted events are
    // the fewest that leave it something to divide by.
    EXPECT_GT(c.eventCount - uncounted, 11);
    EXPECT_GE(uncounted, 1);
    EXPECT_GE(notices, 3);
    EXPECT_GE(offers, 1);
    EXPECT_GE(links, 3);
    EXPECT_GE(requirements, 2);
    EXPECT_GE(allowedCars, 2);
    EXPECT_GE(objectives.size(), 10u);
    EXPECT_EQ(prizeKinds, (std::set<int32_t>{0, 1}));
    EXPECT_NE(c.events[0].flags & menus::kEventOpen, 0u) << "the first race is open from the start";
}

TEST_F(CareerDemoTest, EveryTextOfTheEventsIsThereWithTheArgumentsItsCallersPass) {
    Career& c = newCareer();
    for (int32_t i = 0; i < c.eventCount; ++i) {
        const CareerEvent& e = c.events[i];
        SCOPED_TRACE("event " + std::to_string(i));
        // These ids are looked up without a check, unlike objectiveText and extraText, which hold
        // kNoText16 when no command has set them.
        for (const int32_t id : {e.nameText, e.descriptionText, e.seriesText, e.trackText, e.resultText1, e.resultText2,
                                 e.championshipCarText}) {
            const std::string text = core::getText(id);
            EXPECT_FALSE(text.empty()) << id;
            EXPECT_NE(text, "ERR!!") << id;
        }
        if (e.objectiveText != menus::kNoText16) {
            EXPECT_EQ(conversionsOf(core::getText(e.objectiveText)), objectiveConversions(e.objectiveType));
        }
        if (e.extraText != menus::kNoText16) {
            EXPECT_EQ(conversionsOf(core::getText(e.extraText)), "");
        }
        const std::string description = conversionsOf(core::getText(e.descriptionText));
        // An offer's description gets the player's name and the name of the event before it, text
        // 697 the player's name alone; the rest are shown without formatting.
        EXPECT_EQ(description, has(e, menus::kEventOffer) ? "ss" : e.descriptionText == 697 ? "s" : "");
        for (const int32_t id : {e.nameText, e.seriesText, e.trackText}) {
            EXPECT_EQ(conversionsOf(core::getText(id)), "") << id;
        }
    }
}

// A player who races the oldest open race that they may enter, and closes
// an offer without answering it (which drops it, as its entry screen does).
class Player {
public:
    explicit Player(Career& c) : c(c) {}

    // One step of the events list; the event raced, or -1 when none is.
    int32_t step() {
        menus::ensureOpenChampionship(c);
        const std::vector<int32_t> open = menus::listOpenEvents(c);
        // listOpenEvents puts the highest index first, so the walk from the back meets the oldest
        // event first.
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            CareerEvent& e = c.events[*it];
            if (has(e, menus::kEventOffer | menus::kEventOfferPending)) {
                // The open bit has to go before the recursion, or the new list would hold the same
                // offer again and step would not end. The unlock may open another event, which is
                // why the list is made anew.
                e.flags &= ~uint32_t{menus::kEventOpen};
                menus::unlockNextChampionship(c);
                return step();
            }
            if (has(e, menus::kEventRace) && menus::meetsEventRequirements(c, *it)) {
                race(*it);
                return *it;
            }
        }
        return -1;
    }

    void race(int32_t event) {
        // Neither the loading of the race nor the keeping of the earlier track is asked for, so
        // the event is set up without pushing a game state.
        menus::startCareerEvent(c, event, false, false);
        EXPECT_EQ(c.selectedEvent, event);
        EXPECT_EQ(c.raceFinished, 0);
        const int32_t before = c.completedCount;
        menus::finishCareerRace(c);
        EXPECT_EQ(c.raceFinished, 1);
        EXPECT_TRUE(has(c.events[event], menus::kEventCompleted)) << event;
        // More than before rather than exactly one more, as the final event counts three.
        EXPECT_GT(c.completedCount, before) << event;
    }

private:
    Career& c;
};

TEST_F(CareerDemoTest, AScriptedCareerRunsThroughAMonthAndALevelAndIsSavedWhole) {
    Career& c = newCareer();
    // The introduction: the career's name completes event 0, which opens
    // event 1; starting event 1 begins the career proper.
    c.introStage = 1;
    c.nameSet = 1;
    std::strcpy(c.playerName.data(), "ANN");
    menus::completeCareerEvent(c, 0);
    EXPECT_NE(c.events[1].flags & menus::kEventOpen, 0u);
    Player player(c);
    EXPECT_EQ(player.step(), 1);
    // Starting event 1 sets the stage to 4 and a booked race adds one, up to 6, so it is 5 here
    // and 6 after event 2.
    EXPECT_EQ(c.introStage, 5);
    EXPECT_EQ(player.step(), 2);
    EXPECT_EQ(c.introStage, 6);
    EXPECT_EQ(c.currentEvent, 4) << "the qualifier opened the main line";
    EXPECT_EQ(player.step(), 3);

    int32_t levelRiseAt = -1;
    int32_t monthTurnAt = -1;
    for (int32_t step = 0; step < 200 && (levelRiseAt < 0 || monthTurnAt < 0); ++step) {
        const int32_t level = c.level;
        const int32_t month = c.month;
        ASSERT_GE(player.step(), 0) << "the career has nothing to race at step " << step;
        ASSERT_GE(c.currentEvent, 0);
        // One past the last event is allowed: the main line is then used up until the month turns.
        ASSERT_LE(c.currentEvent, c.eventCount);
        ASSERT_GE(c.level, level);
        if (c.level > level) {
            EXPECT_EQ(c.levelUpPending, 1);
            // At level 1 a completion with 19 counted before it leaves the level alone, and one
            // with 20 before it raises the level to 2.
            EXPECT_GT(c.completedCount, 20);
            levelRiseAt = step;
        }
        if (c.month != month) {
            // A new career starts in month 8. The loop runs on until the level has risen too, so a
            // second turn before that would fail here.
            EXPECT_EQ(c.month, 9);
            monthTurnAt = step;
            for (const int32_t notice : menus::listNoticeEvents(c)) {
                EXPECT_EQ(c.events[notice].month, 9) << notice;
            }
        }
    }
    EXPECT_GE(levelRiseAt, 0);
    EXPECT_GE(monthTurnAt, 0);
    EXPECT_GT(menus::championshipTable()[0].wins, 0);
    EXPECT_GT(menus::championshipTable()[1].wins, 0);

    // Saved and read back into a new career: the same block.
    ASSERT_EQ(core::saveGame(app(), false), core::kSaveOk);
    core::SaveWriter before;
    menus::writeCareerBlock(c, before);
    // The tables outlive the career, so without this the old wins would still be there after the
    // reload and could hide a save that lacks them. The next line destroys the career behind c, so
    // c is not to be used after it.
    menus::resetCareerTables();
    Career& reloaded = newCareer();
    core::SaveWriter after;
    menus::writeCareerBlock(reloaded, after);
    EXPECT_EQ(after.data(), before.data());
    EXPECT_EQ(reloaded.month, 9);
    EXPECT_STREQ(reloaded.playerName.data(), "ANN");
}

}  // namespace
