/*
 * Holds the starting values of the career catalogue and answers lookups between track identifiers,
 * table rows, name texts and championships. Tracks, track details and championships exist twice:
 * as constants, and as live copies that callers change through the returned references. Cars, car
 * order and race modes are handed out read-only. The lookups return -1, 0 or null for a value they
 * do not know, so a caller has to test the result before using it as an index.
 */
#include "menus/career_tables.h"

namespace menus {
namespace {

constexpr int32_t kNormalFigure = 2423;

// order, kindText, nameText, minimapFrame, bestTime, bestScore, figure,
// defaultLaps, unlocked, progress, trackId, variant.
constexpr TrackTable kInitialTracks = {{
    {7, 280, 275, 31, kNoTime, 0, kNormalFigure, 3, 0, 2, 1, 0},
    {0, 281, 272, 19, kNoTime, 0, 3423, 3, 1, 2, 2, 2},
    {1, 281, 273, 32, kNoTime, 0, 4423, 3, 1, 2, 3, 0},
    {5, 281, 276, 33, kNoTime, 0, kNormalFigure, 3, 0, 2, 4, 1},
    {3, 280, 278, 36, kNoTime, 0, kNormalFigure, 3, 0, 2, 5, 0},
    {6, 281, 274, 37, kNoTime, 0, kNormalFigure, 3, 0, 2, 6, 0},
    {4, 281, 279, 35, kNoTime, 0, kNormalFigure, 3, 0, 2, 7, 0},
    {2, 281, 277, 34, kNoTime, 0, kNormalFigure, 3, 0, 2, 8, 1},
}};

// trackId, rewardTrackText, rewardCarText, rewardState, bonus times, music.
constexpr TrackInfoTable kInitialTrackInfo = {{
    {1, 278, 328, 0, 90, 120, 150, 6},
    {2, 276, 329, 0, 120, 150, 165, 9},
    {3, 276, 329, 0, 90, 120, 150, 7},
    {4, 277, 336, 0, 90, 120, 150, 8},
    {5, -1, -1, 0, 90, 120, 150, 5},
    {6, 275, 337, 0, 90, 120, 150, 6},
    {7, 274, 342, 0, 90, 120, 150, 7},
    {8, 279, 333, 0, 90, 120, 150, 8},
}};

// prizeKind, infoValue, trackText, infoText, wins.
constexpr ChampionshipTable kInitialChampionships = {{
    {1, 25, 273, 105, 0},
    {0, 32, 273, 106, 0},
    {1, 24, 276, 107, 0},
    {0, 22, 276, 108, 0},
    {1, 24, 277, 109, 0},
    {0, 22, 277, 110, 0},
    {1, 24, 279, 111, 0},
    {0, 22, 279, 112, 0},
    {1, 24, 274, 113, 0},
    {0, 22, 274, 114, 0},
}};

// Indexed like the championship table: even k gives 85 + k / 2 and odd k gives 95 + k / 2, so
// championship 3 is text 96. Reordering one without the other would pair names with the wrong
// prize kind and track.
constexpr std::array<int32_t, kChampionshipCount> kChampionshipTexts = {85, 95, 86, 96, 87, 97, 88, 98, 89, 99};

// Track identifiers of the name texts 272 to 279.
constexpr std::array<int32_t, 8> kTrackIdOfText = {2, 3, 6, 1, 4, 8, 5, 7};

// The draw for group 281. Text 272 carries that group in the track table too, but is not drawn
// here.
constexpr std::array<int32_t, 5> kLongGroup = {273, 276, 274, 277, 279};
constexpr std::array<int32_t, 2> kShortGroup = {278, 275};

// One row for each car, in car number order, because the name is found as text 328 + row. The
// columns follow CarInfoColumn: in row 0, column 4 holds 360, which is 3.60 seconds, and columns
// 13 and 14 hold the price 660000 and the resale value 400000. In no row is the resale value above
// the price.
constexpr std::array<CarInfo, kCarCount> kCarInfo = {{
    {2, 10, 7, 8, 360, 0, 657, 1255, 350, 12, 5998, 1, 1, 660000, 400000},
    {1, 7, 8, 7, 580, 0, 0, 1506, 290, 12, 4943, 1, 1, 60000, 50000},
    {2, 9, 8, 7, 370, 0, 607, 1690, 330, 12, 5999, 1, 1, 300000, 200000},
    {0, 7, 9, 7, 620, 0, 0, 880, 260, 12, 2953, 1, 1, 120000, 80000},
    {2, 9, 10, 8, 380, 0, 465, 1450, 320, 8, 4307, 1, 1, 250000, 250000},
    {1, 8, 8, 8, 470, 0, 363, 1350, 295, 8, 3495, 1, 1, 80000, 80000},
    {0, 9, 8, 7, 640, 0, 0, 1100, 263, 8, 3186, 1, 1, 50000, 40000},
    {2, 9, 10, 8, 400, 1, 465, 1450, 315, 8, 4307, 1, 1, 180000, 100000},
    {2, 9, 8, 7, 410, 0, 0, 1100, 324, 8, 2936, 1, 1, 290000, 150000},
    {2, 9, 10, 8, 400, 0, 465, 1450, 310, 8, 4297, 1, 1, 190000, 100000},
    {1, 9, 10, 8, 490, 0, 465, 1450, 305, 8, 2855, 1, 1, 270000, 140000},
    {0, 9, 10, 8, 680, 0, 465, 1450, 235, 6, 2419, 1, 1, 80000, 70000},
    {2, 9, 10, 8, 387, 0, 465, 1450, 325, 12, 4698, 1, 1, 350000, 220000},
    {2, 9, 10, 8, 425, 0, 465, 1450, 325, 12, 5748, 1, 1, 200000, 120000},
    {1, 9, 10, 8, 450, 1, 465, 1450, 295, 8, 3586, 1, 1, 100000, 80000},
    {0, 9, 10, 8, 720, 0, 465, 1450, 215, 8, 1990, 1, 1, 25000, 15000},
    {0, 9, 10, 8, 720, 0, 465, 1450, 242, 8, 1990, 1, 1, 25000, 15000},
    {0, 9, 10, 8, 700, 0, 465, 1450, 240, 8, 2927, 1, 1, 40000, 30000},
    {0, 9, 10, 8, 680, 0, 465, 1450, 252, 8, 2927, 1, 1, 35000, 25000},
    {0, 9, 10, 8, 700, 0, 465, 1450, 240, 8, 2927, 1, 1, 40000, 30000},
    {0, 9, 10, 8, 640, 0, 465, 1450, 263, 8, 3186, 1, 1, 50000, 40000},
    {0, 9, 10, 8, 540, 0, 465, 1450, 280, 8, 3404, 1, 1, 60000, 50000},
    {0, 9, 10, 8, 470, 0, 465, 1450, 295, 8, 3495, 1, 1, 80000, 60000},
    {1, 9, 10, 8, 460, 1, 465, 1450, 295, 8, 3495, 1, 1, 80000, 60000},
    {0, 9, 10, 8, 600, 0, 465, 1450, 282, 12, 3285, 1, 1, 75000, 60000},
    {1, 9, 10, 8, 410, 1, 465, 1450, 315, 8, 4308, 1, 1, 220000, 150000},
    {1, 9, 10, 8, 390, 1, 465, 1450, 315, 8, 4307, 1, 1, 250000, 160000},
    {1, 9, 10, 8, 360, 1, 465, 1450, 315, 8, 3996, 1, 1, 270000, 175000},
    {1, 9, 10, 8, 480, 0, 465, 1450, 314, 12, 4943, 1, 1, 85000, 65000},
    {1, 9, 10, 8, 470, 0, 465, 1450, 315, 12, 4943, 1, 1, 90000, 70000},
    {2, 9, 10, 8, 330, 1, 465, 1450, 360, 12, 5998, 1, 1, 1000000, 700000},
    {2, 9, 10, 8, 340, 0, 465, 1450, 367, 8, 2936, 1, 1, 750000, 400000},
}};

// Holds each car number from 0 to 31 exactly once; a repeated number would push another car out of
// the sequence. Car 1 comes first and car 9 stands between cars 2 and 3.
constexpr std::array<uint8_t, kCarCount> kCarOrder = {1,  0,  2,  9,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 15,
                                                      16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

constexpr std::array<RaceMode, kRaceModeCount> kRaceModes = {{
    {7, 448, 449, 0},
    {7, 450, 451, 1},
    {7, 452, 453, 2},
    {7, 454, 455, 3},
}};

}  // namespace

// The live copy is made from the constants on the first call, and later calls return the same
// object. Changes therefore stay until resetCareerTables or another write replaces them.
TrackTable& trackTable() {
    static TrackTable table = kInitialTracks;
    return table;
}

TrackInfoTable& trackInfoTable() {
    static TrackInfoTable table = kInitialTrackInfo;
    return table;
}

ChampionshipTable& championshipTable() {
    static ChampionshipTable table = kInitialChampionships;
    return table;
}

// Assigns into the existing objects, so references obtained earlier stay valid and see the
// starting values. All three are reset together, since unlocks, reward states and wins describe
// the same career progress.
void resetCareerTables() {
    trackTable() = kInitialTracks;
    trackInfoTable() = kInitialTrackInfo;
    championshipTable() = kInitialChampionships;
}

const std::array<CarInfo, kCarCount>& carInfoTable() {
    return kCarInfo;
}

const std::array<uint8_t, kCarCount>& carOrder() {
    return kCarOrder;
}

const std::array<RaceMode, kRaceModeCount>& raceModeTable() {
    return kRaceModes;
}

// Matches the last column, not value, which is 7 in all the rows. The career's mode 10 has no row
// and gives null.
const RaceMode* raceModeOf(int32_t mode) {
    for (const RaceMode& row : kRaceModes) {
        if (row.mode == mode) {
            return &row;
        }
    }
    return nullptr;
}

// The range test comes first because the text becomes an index: 272 reads entry 0 and gives track
// 2. A group text such as 280 gives 0, which trackRowOfId then turns into -1.
int32_t trackIdOfText(int32_t text) {
    return text >= kFirstTrackText && text <= kLastTrackText ? kTrackIdOfText[text - kFirstTrackText] : 0;
}

int32_t trackRowOfId(int32_t trackId) {
    const TrackTable& tracks = trackTable();
    for (int32_t row = 0; row < kTrackCount; ++row) {
        if (tracks[row].trackId == trackId) {
            return row;
        }
    }
    return -1;
}

int32_t championshipTextId(int32_t k) {
    return k >= 0 && k < kChampionshipCount ? kChampionshipTexts[k] : -1;
}

// The reverse of championshipTextId: 96 gives 3. It can search for the first match because no text
// occurs twice.
int32_t championshipOfText(int32_t text) {
    for (int32_t k = 0; k < kChampionshipCount; ++k) {
        if (kChampionshipTexts[k] == text) {
            return k;
        }
    }
    return -1;
}

int32_t randomTrackText(int32_t groupText, uint32_t random16) {
    if (groupText == kTrackGroupLong) {
        // The remainder keeps the index inside the group for any random value: 7 % 5 is 2, which
        // draws text 274.
        return kLongGroup[random16 % kLongGroup.size()];
    }
    if (groupText == kTrackGroupShort) {
        return kShortGroup[random16 % kShortGroup.size()];
    }
    return -1;
}

int32_t trackMusic(int32_t trackId) {
    const int32_t row = trackRowOfId(trackId);
    // The row is found in the track table but used in the track info table, so both must list the
    // tracks in the same order. Track 2 is row 1 in both and gives music track 9.
    return row >= 0 ? trackInfoTable()[row].musicTrack : -1;
}

}  // namespace menus
