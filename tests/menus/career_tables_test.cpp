/*
 * Pins the contents of the career tables and the lookups between text identifiers, track ids and
 * table rows. The accessors hand out tables that can be written to and outlive a single test. The
 * last test relies on this: it changes records in three of them and checks that one reset call
 * puts all three back.
 */
#include "menus/career_tables.h"

#include <gtest/gtest.h>

#include <set>

#include "support/app_fixture.h"

namespace {

TEST(CareerTablesTest, TrackTextsIdentifiersAndRowsMapOntoOneAnother) {
    testing_support::resetProgramState();
    // Texts 272 to 279 each name one track. The rest yield id 0, for no track: the groups 280 and
    // 281, 271 just below the run, -1, and the championship text 85.
    const std::pair<int32_t, int32_t> texts[] = {{272, 2}, {273, 3}, {274, 6}, {275, 1}, {276, 4}, {277, 8}, {278, 5},
                                                 {279, 7}, {280, 0}, {281, 0}, {271, 0}, {-1, 0},  {85, 0}};
    for (const auto& [text, id] : texts) {
        EXPECT_EQ(menus::trackIdOfText(text), id) << text;
    }
    for (int32_t row = 0; row < menus::kTrackCount; ++row) {
        // Ids count from one and rows from zero, so text 278 gives id 5, which gives row 4.
        const menus::TrackRecord& track = menus::trackTable()[row];
        EXPECT_EQ(track.trackId, row + 1);
        EXPECT_EQ(menus::trackRowOfId(track.trackId), row);
        EXPECT_EQ(menus::trackIdOfText(track.nameText), track.trackId) << "row " << row;
        EXPECT_EQ(menus::trackInfoTable()[row].trackId, row + 1);
    }
    // A group names no track: only the draw at the start of an event does.
    EXPECT_EQ(menus::trackRowOfId(menus::trackIdOfText(280)), -1);
    // 0 is what an unknown text yields, and 9 lies past the highest id. Both give -1, so a row
    // must be checked before it is used as an index.
    EXPECT_EQ(menus::trackRowOfId(0), -1);
    EXPECT_EQ(menus::trackRowOfId(9), -1);
    EXPECT_EQ(menus::trackMusic(2), 9);
    EXPECT_EQ(menus::trackMusic(5), 5);
    EXPECT_EQ(menus::trackMusic(9), -1);
}

TEST(CareerTablesTest, ChampionshipsAndRandomGroups) {
    // Even positions run up from 85 and odd ones from 95, so championship 5 has text 95 + 5 / 2 =
    // 97. The prize kind alternates in the same way, while the info texts run straight on from
    // 105.
    const int32_t names[] = {85, 95, 86, 96, 87, 97, 88, 98, 89, 99};
    for (int32_t k = 0; k < menus::kChampionshipCount; ++k) {
        EXPECT_EQ(menus::championshipTextId(k), names[k]);
        EXPECT_EQ(menus::championshipOfText(names[k]), k);
        EXPECT_EQ(menus::championshipTable()[k].prizeKind, k % 2 == 0 ? 1 : 0) << k;
        EXPECT_EQ(menus::championshipTable()[k].infoText, 105 + k);
    }
    for (const int32_t k : {-1, 10, 255}) {
        EXPECT_EQ(menus::championshipTextId(k), -1);
    }
    EXPECT_EQ(menus::championshipOfText(90), -1);
    EXPECT_EQ(menus::championshipOfText(84), -1);

    std::set<int32_t> inland;
    std::set<int32_t> coast;
    // Ten draws in a row are a multiple of both group sizes, five and two, so each member must
    // turn up.
    for (uint32_t r = 0; r < 10; ++r) {
        inland.insert(menus::randomTrackText(281, r));
        coast.insert(menus::randomTrackText(280, r));
    }
    EXPECT_EQ(inland, (std::set<int32_t>{273, 274, 276, 277, 279}));
    EXPECT_EQ(coast, (std::set<int32_t>{275, 278}));
    EXPECT_EQ(menus::randomTrackText(281, 0), 273);
    EXPECT_EQ(menus::randomTrackText(281, 65535), 273);  // 65535 mod 5 = 0
    EXPECT_EQ(menus::randomTrackText(280, 1), 275);
    // 272 is a single track and not a group, so nothing can be drawn from it.
    EXPECT_EQ(menus::randomTrackText(272, 0), -1);
}

TEST(CareerTablesTest, PinnedValues) {
    testing_support::resetProgramState();
    const menus::TrackInfo& noReward = menus::trackInfoTable()[4];
    EXPECT_EQ(noReward.rewardTrackText, -1);
    EXPECT_EQ(noReward.rewardCarText, -1);
    const menus::TrackInfo& second = menus::trackInfoTable()[1];
    EXPECT_EQ(second.bonusTime1, 120);
    EXPECT_EQ(second.bonusTime3, 165);
    EXPECT_EQ(menus::trackInfoTable()[6].rewardCarText, 342);
    const auto& cars = menus::carInfoTable();
    EXPECT_EQ(cars[15][menus::kCarPrice], cars[16][menus::kCarPrice]);
    EXPECT_EQ(cars[4][menus::kCarResale], cars[4][menus::kCarPrice]);
    EXPECT_EQ(cars[30][menus::kCarPrice], 1000000);
    EXPECT_EQ(cars[31][menus::kCarTopSpeed], 367);
    EXPECT_EQ(cars[11][menus::kCarCylinders], 6);
    for (const menus::CarInfo& car : cars) {
        EXPECT_LE(car[menus::kCarClass], 2);
        EXPECT_EQ(car[menus::kCarEngineSample], 1);
    }
    const auto& order = menus::carOrder();
    EXPECT_EQ(std::vector<int32_t>(order.begin(), order.begin() + 11),
              (std::vector<int32_t>{1, 0, 2, 9, 3, 4, 5, 6, 7, 8, 10}));
    // A set drops duplicates, so a car listed twice in place of another would make it smaller than
    // 32.
    EXPECT_EQ(std::set<int32_t>(order.begin(), order.end()).size(), 32u);
    EXPECT_EQ(menus::raceModeTable()[3].nameText, 454);
    EXPECT_EQ(menus::raceModeTable()[3].descriptionText, 455);
    const menus::TrackRecord& harbour = menus::trackTable()[1];
    EXPECT_EQ(harbour.unlocked, 1);
    EXPECT_EQ(harbour.figure, 3423);
    EXPECT_EQ(harbour.variant, 2);
    EXPECT_EQ(harbour.minimapFrame, 19);
    EXPECT_EQ(menus::trackTable()[0].bestTime, menus::kNoTime);
    EXPECT_EQ(menus::trackTable()[0].progress, 2);

    // Each value written differs from the one expected after the reset, so a table left out of the
    // reset would show.
    menus::trackTable()[3].bestTime = 5;
    menus::trackInfoTable()[3].rewardState = 2;
    menus::championshipTable()[3].wins = 7;
    menus::resetCareerTables();
    EXPECT_EQ(menus::trackTable()[3].bestTime, menus::kNoTime);
    EXPECT_EQ(menus::trackInfoTable()[3].rewardState, 0);
    EXPECT_EQ(menus::championshipTable()[3].wins, 0);
}

}  // namespace
