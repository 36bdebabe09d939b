/*
 * Writes and reads the career's block of the save as plain fields in a row, with no tags between
 * them, so the writer and the readers must keep the same fields, widths and order. The block runs
 * progress, table columns, one flags word per event, then the full list of owned cars and the cars
 * bought. readCareerBlock passes the first two parts to readProgress and readTables and finds the
 * number of stored flags from the block's length. The events must have been built first, because
 * their count bounds both the index checks and the flags that are taken.
 */
#include "menus/career_block.h"

#include <algorithm>
#include <cstring>

#include "core/game_app.h"
#include "core/save_file.h"
#include "menus/career.h"

namespace menus {
namespace {

constexpr size_t kNameBytes = 20;  // the name field, then as many bytes without meaning
constexpr size_t kMaxNameLength = 15;
constexpr size_t kCopiedOwnedCars = 4;  // the owned-car bytes of the second copy of counters
constexpr size_t kCopyGap = 2;

bool any32(int32_t) {
    return true;
}
bool any16(uint16_t) {
    return true;
}
bool isCarsBought(int32_t v) {
    return v >= 0 && v <= kCarCount;
}

template <typename T, size_t N>
void readFlags(core::SaveReader& in, std::array<T, N>& flags, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        core::readChecked(in, flags[i], &core::SaveReader::u8, core::isFlag);
    }
}

// bounded: the name is cut to its fifteen characters and always ends
void readName(core::SaveReader& in, std::array<char, 20>& name) {
    // The bytes go to a local buffer first, so a name cut off by the end of the data leaves the
    // old one whole.
    std::array<char, kNameBytes> stored{};
    if (in.bytes(stored.data(), stored.size())) {
        name.fill('\0');
        // Twenty stored letters without an end give 15 copied ones; the fill has already put zeros
        // behind them.
        const size_t length = strnlen(stored.data(), kMaxNameLength);
        std::memcpy(name.data(), stored.data(), length);
    }
    in.skip(kNameBytes);
}

// Items 1 to 13: the player's progress, with the second copy of counters
// that alone holds the current car.
void readProgress(Career& c, core::SaveReader& in) {
    const auto eventIndex = [&](int32_t v) { return v >= 0 && v < c.eventCount; };
    core::readChecked(in, c.nameSet, &core::SaveReader::u8, core::isFlag);
    readName(in, c.playerName);
    core::readChecked(in, c.introStage, &core::SaveReader::i8, [](int8_t v) { return v >= 0 && v <= 6; });
    // The main line may be used up: one past the last event waits for the month to turn.
    core::readChecked(in, c.currentEvent, &core::SaveReader::i32,
                      [&](int32_t v) { return v >= 0 && v <= c.eventCount; });
    // 0 passes even when there are no events, since a new career starts with it.
    core::readChecked(in, c.lastChampionshipEvent, &core::SaveReader::i32,
                      [&](int32_t v) { return v == 0 || eventIndex(v); });
    core::readChecked(in, c.month, &core::SaveReader::i32, [](int32_t v) { return v >= 1 && v <= 12; });
    core::readChecked(in, c.level, &core::SaveReader::i32, [](int32_t v) { return v >= 1 && v <= 5; });
    core::readChecked(in, c.levelUpPending, &core::SaveReader::u8, core::isFlag);
    // These four come again in the second copy below, which is read later and so wins wherever its
    // value is accepted.
    for (int32_t* field : {&c.completedCount, &c.money, &c.racesWon, &c.racesFailed}) {
        core::readChecked(in, *field, &core::SaveReader::i32, any32);
    }
    readFlags(in, c.championshipAwarded, c.championshipAwarded.size());
    in.skip(kCopyGap);
    core::readChecked(in, c.completedCount, &core::SaveReader::i32, any32);
    core::readChecked(in, c.currentCar, &core::SaveReader::i32, [](int32_t v) { return v >= 0 && v < kCarCount; });
    core::readChecked(in, c.money, &core::SaveReader::i32, any32);
    // Failed races come before won ones here, the reverse of the first copy. writeCareerBlock has
    // the same swap, so neither side can be reordered alone.
    core::readChecked(in, c.racesFailed, &core::SaveReader::i32, any32);
    core::readChecked(in, c.racesWon, &core::SaveReader::i32, any32);
    core::readChecked(in, c.carsBought, &core::SaveReader::i32, isCarsBought);
    readFlags(in, c.ownedCars, kCopiedOwnedCars);
}

// Items 14 to 17: the changing columns of the tables and the car unlocks.
void readTables(Career& c, core::SaveReader& in) {
    for (Championship& row : championshipTable()) {
        core::readChecked(in, row.wins, &core::SaveReader::u16, any16);
    }
    for (uint16_t& unlocked : c.app.carUnlocked) {
        core::readChecked(in, unlocked, &core::SaveReader::u16, any16);
    }
    for (TrackRecord& row : trackTable()) {
        core::readChecked(in, row.bestTime, &core::SaveReader::i32, any32);
        core::readChecked(in, row.bestScore, &core::SaveReader::i32, any32);
        core::readChecked(in, row.unlocked, &core::SaveReader::i32, [](int32_t v) { return v == 0 || v == 1; });
        core::readChecked(in, row.progress, &core::SaveReader::i32, any32);
    }
    for (TrackInfo& row : trackInfoTable()) {
        core::readChecked(in, row.rewardState, &core::SaveReader::u16, [](uint16_t v) { return v <= 2; });
    }
}

}  // namespace

// For 100 events this is 343 + 400 + 36 = 779 bytes; a negative count is taken as 0.
size_t careerBlockSize(int32_t eventCount) {
    return kCareerBlockHeadBytes + 4 * static_cast<size_t>(std::max(eventCount, 0)) + kCareerBlockTailBytes;
}

// What is written before the flags must add up to kCareerBlockHeadBytes: 115 bytes of progress, 84
// of championship wins and car unlocks, and 18 for each of the 8 tracks make 343. A field added
// there needs that constant changed, or the reader misplaces the tail.
int32_t writeCareerBlock(const Career& c, core::SaveWriter& out) {
    out.u8(c.nameSet);
    out.bytes(c.playerName.data(), c.playerName.size());
    const std::array<uint8_t, kNameBytes> unused{};
    out.bytes(unused.data(), unused.size());
    out.u8(static_cast<uint8_t>(c.introStage));
    for (const int32_t v : {c.currentEvent, c.lastChampionshipEvent, c.month, c.level}) {
        out.u32(static_cast<uint32_t>(v));
    }
    out.u8(c.levelUpPending);
    for (const int32_t v : {c.completedCount, c.money, c.racesWon, c.racesFailed}) {
        out.u32(static_cast<uint32_t>(v));
    }
    out.bytes(c.championshipAwarded.data(), c.championshipAwarded.size());
    out.u16(0);
    for (const int32_t v : {c.completedCount, c.currentCar, c.money, c.racesFailed, c.racesWon, c.carsBought}) {
        out.u32(static_cast<uint32_t>(v));
    }
    out.bytes(c.ownedCars.data(), kCopiedOwnedCars);
    for (const Championship& row : championshipTable()) {
        out.u16(row.wins);
    }
    for (const uint16_t unlocked : c.app.carUnlocked) {
        out.u16(unlocked);
    }
    for (const TrackRecord& row : trackTable()) {
        for (const int32_t v : {row.bestTime, row.bestScore, row.unlocked, row.progress}) {
            out.u32(static_cast<uint32_t>(v));
        }
    }
    for (const TrackInfo& row : trackInfoTable()) {
        out.u16(row.rewardState);
    }
    for (int32_t i = 0; i < c.eventCount; ++i) {
        out.u32(c.events[i].flags);
    }
    out.bytes(c.ownedCars.data(), c.ownedCars.size());
    out.u32(static_cast<uint32_t>(c.carsBought));
    return 0;
}

int32_t readCareerBlock(Career& c, core::SaveReader& in) {
    const size_t start = in.position();
    const size_t blockBytes = in.remaining();
    readProgress(c, in);
    readTables(c, in);
    // A block that holds its tail counts its events by its length; a shorter
    // one was cut, and holds what flags it has of this library's events.
    const bool whole = blockBytes >= kCareerBlockHeadBytes + kCareerBlockTailBytes;
    // A 779-byte block gives (779 - 343 - 36) / 4 = 100 events. The subtraction is unsigned, so it
    // is made only when the block is long enough for it.
    const size_t storedEvents =
        (whole ? blockBytes - kCareerBlockHeadBytes - kCareerBlockTailBytes : in.remaining()) / 4;
    // Events beyond the stored flags keep the flags the library gave them; stored flags beyond
    // this library's events are passed over.
    const size_t shared = std::min(storedEvents, static_cast<size_t>(c.eventCount));
    for (size_t i = 0; i < shared; ++i) {
        core::readChecked(in, c.events[i].flags, &core::SaveReader::u32, [](uint32_t) { return true; });
    }
    if (whole) {
        // Jumps from the last flag read to the tail. With 100 stored flags and 90 events here,
        // reading stops at byte 343 + 360 = 703 of the block, the tail starts at 779 - 36 = 743,
        // and 40 bytes are skipped.
        in.skip(start + blockBytes - kCareerBlockTailBytes - in.position());
        readFlags(in, c.ownedCars, c.ownedCars.size());
        core::readChecked(in, c.carsBought, &core::SaveReader::i32, isCarsBought);
    }
    return 0;
}

}  // namespace menus
