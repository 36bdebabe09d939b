/*
 * Holds the career block of the save file to a byte layout written out by hand, then feeds
 * altered, short and differently sized blocks to the reader. setGolden() fills a career with
 * values that goldenBlock() spells as bytes, so writer and reader are compared with the layout
 * itself and a mistake shared by both cannot cancel out. Part of the saved state lies in tables
 * outside the Career object; resetCareerTables() therefore runs before a second career is loaded,
 * or values left from the first could pass as read ones.
 */
#include "menus/career_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/game_app.h"
#include "core/save_file.h"
#include "menus/career.h"
#include "menus/career_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using menus_testing::record;

// Little-endian fields appended by hand, for the golden block.
struct HandBytes {
    Bytes b;
    HandBytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    HandBytes& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
    HandBytes& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
    HandBytes& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
};

// Three different values, repeated by i % 3, so that a reader out of step by one event is noticed.
constexpr uint32_t kFlags[3] = {0x142, 0x200, 0x1D4};

class CareerBlockTest : public menus_testing::CareerFixture {
protected:
    // A career over a library of `events` records.
    menus::Career& newCareer(int32_t events = 3) { return loadCareer(std::vector<packbuild::ScriptSc>(events)); }

    // Every saved field set to a value of its own.
    void setGolden(menus::Career& c) {
        c.nameSet = 1;
        std::strcpy(c.playerName.data(), "ANN");
        c.introStage = 5;
        c.currentEvent = 2;
        c.lastChampionshipEvent = 1;
        c.month = 11;
        c.level = 3;
        c.levelUpPending = 1;
        c.completedCount = 44;
        c.money = 123456;
        c.racesWon = 7;
        c.racesFailed = 9;
        c.championshipAwarded = {1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
        c.currentCar = 12;
        c.carsBought = 3;
        c.ownedCars.fill(0);
        c.ownedCars[1] = c.ownedCars[7] = c.ownedCars[12] = 1;
        for (int32_t k = 0; k < menus::kChampionshipCount; ++k) {
            // Values differ by index, 2 * k here and 1000 + r for the tracks, so an entry stored
            // in the wrong place shows.
            menus::championshipTable()[k].wins = static_cast<uint16_t>(2 * k);
        }
        for (int32_t car = 0; car < menus::kCarCount; ++car) {
            app().carUnlocked[car] = static_cast<uint16_t>(car);
        }
        for (int32_t r = 0; r < menus::kTrackCount; ++r) {
            menus::trackTable()[r] = {};
            menus::trackTable()[r].bestTime = 1000 + r;
            menus::trackTable()[r].bestScore = 10 * r;
            menus::trackTable()[r].unlocked = r % 2;
            menus::trackTable()[r].progress = 2;
            menus::trackInfoTable()[r].rewardState = static_cast<uint16_t>(r % 3);
        }
        for (int32_t i = 0; i < c.eventCount; ++i) {
            c.events[i].flags = kFlags[i % 3];
        }
    }

    // The golden career's block, field by field.
    static Bytes goldenBlock(int32_t events = 3) {
        // Item offsets that the tests patch or cut at: name 1, intro stage 41, current event 42,
        // counters 59 to 74, awards 75, second counters 87 to 110, track records 199, reward
        // states 327, event flags 343. Everything but the flags has a fixed size, so the block
        // takes 379 + 4 * events bytes, 391 for three.
        HandBytes h;
        h.u8(1);                                             // 1 name set
        h.u8('A').u8('N').u8('N').zeros(17).zeros(20);       // 2 name, 20 bytes without meaning
        h.u8(5);                                             // 3 intro stage
        h.u32(2).u32(1).u32(11).u32(3);                      // 4-7 current event, championship event, month, level
        h.u8(1);                                             // 8 level up pending
        h.u32(44).u32(123456).u32(7).u32(9);                 // 9-12 completed, money, races won, failed
        h.u8(1).zeros(2).u8(1).zeros(5).u8(1);               // 13 championships awarded
        h.zeros(2);                                          //    two bytes 0
        // The repeated counters come in another order than items 9 to 12: the current car follows
        // the completed count, and failed races stand before won ones.
        h.u32(44).u32(12).u32(123456).u32(9).u32(7).u32(3);  //    completed, car, money, failed, won, bought
        // Cars 0 to 3 appear here and again in item 19, so a block cut before item 19 still gives
        // back car 1.
        h.u8(0).u8(1).u8(0).u8(0);                           //    owned cars 0 to 3
        for (uint16_t k = 0; k < 10; ++k) {
            h.u16(2 * k);  // 14 wins
        }
        for (uint16_t car = 0; car < 32; ++car) {
            h.u16(car);  // 15 car unlocks
        }
        for (uint32_t r = 0; r < 8; ++r) {
            h.u32(1000 + r).u32(10 * r).u32(r % 2).u32(2);  // 16 track records
        }
        for (uint16_t r = 0; r < 8; ++r) {
            h.u16(r % 3);  // 17 reward states
        }
        for (int32_t i = 0; i < events; ++i) {
            h.u32(kFlags[i % 3]);  // 18 event flags
        }
        for (int32_t car = 0; car < 32; ++car) {
            h.u8(car == 1 || car == 7 || car == 12 ? 1 : 0);  // 19 owned cars
        }
        h.u32(3);  // 20 cars bought
        return h.b;
    }

    static Bytes written(const menus::Career& c) {
        core::SaveWriter writer;
        EXPECT_EQ(menus::writeCareerBlock(c, writer), 0);
        return writer.data();
    }

    static void read(menus::Career& c, const Bytes& bytes) {
        core::SaveReader reader(bytes.data(), bytes.size());
        // 0 is expected for short and out-of-range blocks too: bad content shows in the fields,
        // not in the return value.
        EXPECT_EQ(menus::readCareerBlock(c, reader), 0);
    }
};

TEST_F(CareerBlockTest, TheBlockHasItsGoldenLayoutAndReadsBack) {
    menus::Career& c = newCareer();
    setGolden(c);
    const Bytes golden = goldenBlock();
    ASSERT_EQ(golden.size(), menus::careerBlockSize(3));
    EXPECT_EQ(written(c), golden);

    menus::resetCareerTables();
    menus::Career& fresh = newCareer();
    read(fresh, golden);
    EXPECT_EQ(written(fresh), golden);
    EXPECT_STREQ(fresh.playerName.data(), "ANN");
    EXPECT_EQ(fresh.currentCar, 12);
    EXPECT_EQ(fresh.events[2].flags, 0x1D4u);
}

TEST_F(CareerBlockTest, TheSecondCopyOfTheCountersIsTheOneThatHolds) {
    Bytes bytes = goldenBlock();
    // The low byte of 123456 changes from 64 to 1, which makes the first copy 123393; the second
    // copy at offset 95 is untouched and wins.
    bytes[63] = 1;   // the first copy of the money: 123456 + ...
    // Here the second copy is the changed one: its 45 replaces the 44 that the first copy at
    // offset 59 still holds.
    bytes[87] = 45;  // the second copy of the completed count
    menus::Career& c = newCareer();
    read(c, bytes);
    EXPECT_EQ(c.money, 123456);
    EXPECT_EQ(c.completedCount, 45);
    EXPECT_EQ(c.currentCar, 12);
}

TEST_F(CareerBlockTest, AShortBlockLeavesWhatItDoesNotHold) {
    const Bytes golden = goldenBlock();
    struct Cut {
        size_t at;
        std::function<void(const menus::Career&)> check;
    };
    // The cuts fall between items or inside them. 60 is one byte into the completed count, which
    // therefore stays 0; 75 ends after item 12, before the current car; 95 ends right after the
    // second counters' car; 349 holds the first event flag and two bytes of the second.
    const Cut cuts[] = {
        {0, [](const menus::Career& c) { EXPECT_EQ(c.nameSet, 0); }},
        {60,
         [](const menus::Career& c) {
             EXPECT_EQ(c.level, 3);
             EXPECT_EQ(c.completedCount, 0);
         }},
        {75,
         [](const menus::Career& c) {
             EXPECT_EQ(c.money, 123456);
             EXPECT_EQ(c.currentCar, 7);  // only item 13 holds it
         }},
        {95,
         [](const menus::Career& c) {
             EXPECT_EQ(c.currentCar, 12);
             EXPECT_EQ(c.carsBought, 0);
         }},
        {343 + 6,
         [&](const menus::Career& c) {
             EXPECT_EQ(menus::trackInfoTable()[7].rewardState, 1);
             EXPECT_EQ(c.events[0].flags, 0x142u);
             EXPECT_EQ(c.events[1].flags, 0u);  // cut inside it
             EXPECT_EQ(c.ownedCars[12], 0);     // item 19 is not there:
             EXPECT_EQ(c.ownedCars[1], 1);      // the first four came with item 13
         }},
    };
    for (const Cut& cut : cuts) {
        menus::resetCareerTables();
        menus::Career& c = newCareer();
        for (int32_t i = 0; i < c.eventCount; ++i) {
            // Cleared so that a flag the cut block does not hold is seen as 0.
            c.events[i].flags = 0;
        }
        read(c, Bytes(golden.begin(), golden.begin() + static_cast<long>(cut.at)));
        SCOPED_TRACE("cut at " + std::to_string(cut.at));
        cut.check(c);
    }
}

// The stored event count follows from the length. With 5 stored, the block has 399 bytes, (399 -
// 379) / 4 = 5, and the owned cars start at 363; going by the library's 3 events would look for
// them at 355, among the flags. Surplus flags are skipped, and events beyond the stored count keep
// their 0x7, which is none of the kFlags values.
TEST_F(CareerBlockTest, ABlockOfAnotherEventCountIsKnownByItsLength) {
    for (const int32_t stored : {0, 1, 5, 40}) {
        menus::resetCareerTables();
        menus::Career& c = newCareer(3);
        for (int32_t i = 0; i < c.eventCount; ++i) {
            c.events[i].flags = 0x7;
        }
        read(c, goldenBlock(stored));
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(c.events[i].flags, i < stored ? kFlags[i % 3] : 0x7u) << stored << " stored, event " << i;
        }
        EXPECT_EQ(c.ownedCars[12], 1) << stored;
        EXPECT_EQ(c.ownedCars[7], 1) << stored;
        EXPECT_EQ(c.carsBought, 3) << stored;
    }
}

TEST_F(CareerBlockTest, ValuesOutOfTheirRangeKeepTheDefaults) {
    struct Case {
        const char* what;
        size_t offset;
        Bytes bytes;
        std::function<bool(const menus::Career&)> kept;
    };
    const auto i32 = [](int32_t v) {
        return Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                     static_cast<uint8_t>(v >> 24)};
    };
    // The kept value is what the career held before the field was read. That can be the new
    // career's default, such as month 8, or an earlier item: cars bought 33 at the end leaves the
    // 3 loaded with the second counters. The current event may equal the event count, 3, while the
    // championship event must be below it. The track offset is 199 + 16 for record 1, plus 8 for
    // its third field.
    const Case cases[] = {
        {"name set 2", 0, {2}, [](const menus::Career& c) { return c.nameSet == 0; }},
        {"intro stage 7", 41, {7}, [](const menus::Career& c) { return c.introStage == 0; }},
        {"intro stage -1", 41, {0xFF}, [](const menus::Career& c) { return c.introStage == 0; }},
        {"current event -1", 42, i32(-1), [](const menus::Career& c) { return c.currentEvent == 80; }},
        {"current event past the end", 42, i32(4), [](const menus::Career& c) { return c.currentEvent == 80; }},
        {"current event one past the last", 42, i32(3), [](const menus::Career& c) { return c.currentEvent == 3; }},
        {"championship event 3", 46, i32(3), [](const menus::Career& c) { return c.lastChampionshipEvent == 0; }},
        {"month 0", 50, i32(0), [](const menus::Career& c) { return c.month == 8; }},
        {"month 13", 50, i32(13), [](const menus::Career& c) { return c.month == 8; }},
        {"level 0", 54, i32(0), [](const menus::Career& c) { return c.level == 1; }},
        {"level 6", 54, i32(6), [](const menus::Career& c) { return c.level == 1; }},
        {"level up 2", 58, {2}, [](const menus::Career& c) { return c.levelUpPending == 0; }},
        {"awarded 2", 75, {2}, [](const menus::Career& c) { return c.championshipAwarded[0] == 0; }},
        {"current car 32", 91, i32(32), [](const menus::Career& c) { return c.currentCar == 7; }},
        {"current car -1", 91, i32(-1), [](const menus::Career& c) { return c.currentCar == 7; }},
        {"cars bought 33", 343 + 12 + 32, i32(33), [](const menus::Career& c) { return c.carsBought == 3; }},
        {"track unlocked 2", 199 + 16 + 8, i32(2),
         [](const menus::Career&) { return menus::trackTable()[1].unlocked == 1; }},
        {"reward state 3",
         327,
         {3, 0},
         [](const menus::Career&) { return menus::trackInfoTable()[0].rewardState == 0; }},
        {"owned byte 2 at the end", 343 + 12 + 7, {2}, [](const menus::Career& c) { return c.ownedCars[7] == 1; }},
    };
    for (const Case& k : cases) {
        menus::resetCareerTables();
        Bytes bytes = goldenBlock();
        std::copy(k.bytes.begin(), k.bytes.end(), bytes.begin() + static_cast<long>(k.offset));
        menus::Career& c = newCareer();
        read(c, bytes);
        EXPECT_TRUE(k.kept(c)) << k.what;
        // A refused value must still use up its bytes. Otherwise the items after it would shift,
        // and the money or the last event flag would come out wrong.
        EXPECT_EQ(c.money, 123456) << k.what << ": the fields around it still load";
        EXPECT_EQ(c.events[2].flags, 0x1D4u) << k.what;
    }
}

TEST_F(CareerBlockTest, TheNameIsCutToFifteenCharactersAndEnds) {
    Bytes bytes = goldenBlock();
    // Bytes 1 to 40 cover the name and the 20 bytes behind it, leaving no terminator in the field.
    // The name must still end after 15 characters, and the intro stage at offset 41 must still be
    // found.
    std::fill(bytes.begin() + 1, bytes.begin() + 41, 'Q');
    menus::Career& c = newCareer();
    read(c, bytes);
    EXPECT_EQ(std::string(c.playerName.data()), std::string(15, 'Q'));
    EXPECT_EQ(c.introStage, 5);
}

TEST_F(CareerBlockTest, TheCareerTravelsThroughTheSaveFile) {
    menus::Career& c = newCareer();
    setGolden(c);
    ASSERT_EQ(core::saveGame(app(), false), core::kSaveOk);
    const Bytes file = testing_support::readBytes(folder.file("data.sav"));
    // Asserted first because the comparison below steps kSaveHeadSize bytes into the file.
    ASSERT_EQ(file.size(), core::kSaveHeadSize + menus::careerBlockSize(3));
    EXPECT_EQ(Bytes(file.begin() + core::kSaveHeadSize, file.end()), goldenBlock());

    menus::resetCareerTables();
    menus::Career& loaded = newCareer();  // reads the save
    EXPECT_EQ(written(loaded), goldenBlock());
}

}  // namespace
