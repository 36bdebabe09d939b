/*
 * Assembles the demo texts from several sources into one list and packs that list into banks.
 * demoTexts joins the fixed table, the indexed ranges, the menu and career texts and a few
 * generated sentences, then sorts by identifier and stops the program if an identifier occurs
 * twice. demoTextBanks relies on that result to place each text in its bank and entry.
 * demoTextFormats separately lists which texts are printf formats, so a text that gains or loses a
 * conversion has to be changed in both places.
 */
#include "packbuild/demo_texts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "packbuild/demo_career.h"
#include "packbuild/demo_menu_texts.h"

namespace packbuild {
namespace {

// Holds a plain pointer to a literal so that the table can be constexpr; demoTexts copies each row
// into a DemoText, which owns its string.
struct FixedText {
    int32_t id;
    const char* text;
};

// One text per identifier; ranges that the game reaches by adding an index
// are built below from their own lists.
constexpr FixedText kTexts[] = {
    {1, "OK"},
    {19, "None"},
    {20, "Language"},
    {32, "Yes"},
    {33, "No"},
    {34, "Loading"},
    {35, "Tap to continue"},
    {41, "Off"},
    {42, "On"},
    {51, "Finish"},
    {61, "st"},
    {62, "nd"},
    {63, "rd"},
    {64, "th"},
    {69, "Race time"},
    {75, "Event won"},
    {76, "Event lost"},
    {77, "Better luck next time"},
    {79, "Track"},
    {80, "Date"},
    {81, "Position"},
    {82, "Score"},
    {83, "Total"},
    {84, "Completed"},
    {85, "Bronze Cup"},
    {86, "Silver Cup"},
    {87, "Gold Cup"},
    {88, "Crystal Cup"},
    {89, "Master Cup"},
    {95, "Bronze Trophy"},
    {96, "Silver Trophy"},
    {97, "Gold Trophy"},
    {98, "Crystal Trophy"},
    {99, "Master Trophy"},
    {132, "Two-player results"},
    {133, "Preparing the first start"},
    {134, "Nothing here yet"},
    {137, "Connection"},
    {138, "Options"},
    {139, "Extras"},
    {140, "Help"},
    {141, "Controls"},
    {142, "Credits"},
    {144, "Quit"},
    {145, "Figures"},
    {146, "Choose your car, track and race settings with the tabs below, then tap Start."},
    {147, "Choose a car, track and settings, then tap Start."},
    {148, "Car bought"},
    {149, "Not enough money"},
    {150, "Car sold"},
    {151, "Bluetooth"},
    {152, "Online"},
    {153, "Host"},
    {154, "Join"},
    {155, "Race summary"},
    {157, "Start session"},
    {159, "Cancel"},
    {160, "No host found"},
    {161, "Nobody has joined yet"},
    {162, "Connecting"},
    {208, "OK"},
    {214, "Time"},
    {216, "Points"},
    {227, "The session has ended"},
    {228, "The host has left"},
    {229, "The other player has left"},
    {230, "Players"},
    {248, "Summary"},
    {249, "Single race"},
    {250, "More"},
    {251, "Car"},
    {252, "Track"},
    {253, "Settings"},
    {254, "Career"},
    {255, "Start"},
    {258, "Back"},
    {259, "Info"},
    {260, "Choose a track"},
    {261, "Choose a car"},
    {263, "Acceleration"},
    {268, "Top speed"},
    {269, "Cylinders"},
    {270, "Power"},
    {271, "hp"},
    {272, "Harbour"},
    {273, "Old Town"},
    {274, "Canyon"},
    {275, "Riverside"},
    {276, "Forest Pass"},
    {277, "Airfield"},
    {278, "Coast Road"},
    {279, "Highlands"},
    {280, "Coast tracks"},
    {281, "Inland tracks"},
    {284, "Volume"},
    {285, "Effects"},
    {286, "Music"},
    {287, "Master"},
    {288, "Race options"},
    {289, "Race option"},
    {290, "Touch panels"},
    {291, "Controls"},
    {292, "Standard"},
    {293, "Tilt"},
    {294, "Touch keys"},
    {295, "Auto throttle"},
    {298, "Reset saved data"},
    {299, "Reset all saved progress?"},
    {303, "Paused"},
    {304, "Resume"},
    {305, "Restart"},
    {306, "Options"},
    {307, "Quit"},
    {308, "Restart replay"},
    {309, "Camera"},
    {310, "Settings"},
    {311, "Steering help"},
    {312, "Braking help"},
    {313, "Traction control"},
    {314, "Stability control"},
    {315, "Brake assist"},
    {317, "You unlocked a new car!"},
    {318, "You already have this car"},
    {319, "You won the race!"},
    {320, "You reached the podium!"},
    {321, "Win this track to unlock its car"},
    {322, "Trackside"},
    {323, "In car"},
    {324, "Chase near"},
    {325, "Chase"},
    {326, "Chase far"},
    {327, "Chase high"},
    {361, "Track"},
    {362, "Variant"},
    {363, "Best time"},
    {365, "Normal"},
    {366, "Reverse"},
    {367, "Night"},
    {368, "Driving help: Normal"},
    {369, "Driving help: Custom"},
    {370, "More settings"},
    {375, "Career"},
    {376, "Statistics"},
    {378, "Garage"},
    {379, "Unlockables"},
    {381, "Your name"},
    {382, "Buy"},
    {383, "Sell"},
    {385, "Test drive"},
    {388, "Cars"},
    {391, "Events"},
    {393, "Calendar"},
    {394, "Championships"},
    {395, "Results"},
    {396, "Ranking"},
    {397, "Prizes"},
    {398, "Value"},
    {399, "Tracks"},
    {400, "Info"},
    {401, "Events"},
    {402, "Previous"},
    {403, "Next"},
    {408, "Laps"},
    {409, "Opponents"},
    {411, "Money"},
    {412, "Completion"},
    {413, "Level"},
    {414, "Races"},
    {415, "Wins"},
    {416, "Failures"},
    {417, "Best times"},
    {418, "Best scores"},
    {422, "You won the %s prize!"},
    {423, "You won the %s!"},
    {424, "Quit the race?"},
    {425, "Restart the race?"},
    {426, "Restart the replay?"},
    {427, "Buy this car?"},
    {428, "Sell this car?"},
    {430, "Quit the game?"},
    {434, "Would you like a short tutorial?"},
    {448, "Race"},
    {449, "Finish first to win."},
    {450, "Elimination"},
    {451, "The last car drops out every lap."},
    {452, "Score race"},
    {453, "Score points on the way round."},
    {454, "Time trial"},
    {455, "Race alone against the clock."},
    {457, "Continue"},
    {458, "Restart"},
    {459, "Replay"},
    {460, "Menu"},
    {463, "You finished %s"},
    {464, "Winner"},
    {465, "Score race"},
    {466, "You survived!"},
    {467, "You were eliminated"},
    {468, "Best lap"},
    {469, "Score"},
    {514, "Needs"},
    {515, "Completed"},
    {516, "Cars"},
    {539, "Welcome to Ostravel"},
    {540, "Tap to begin"},
    {638, "Welcome to your career. Win events to earn money, cars and trophies."},
    {662, "%s %d %s of %d"},
    {663, "%s %d %s"},
    {664, "%s %d points"},
    {666, "%s %d of %d"},
    {667, "%s %d"},
    {669, "%s %s"},
    {670, "Result:"},
    {671, "Target:"},
    {674, "contacts"},
    {675, "contact"},
    {697, "%s, a new season starts."},
    {824, "Steer"},
    {1054, "On"},
    {1055, "Off"},
    {1107, "km/h"},
    {1126, "Bluetooth"},
    {1173, "You"},
    {1355, "points"},
    {1517, "Bluetooth is off"},
    {1518, "Paused"},
    {2050, "Online"},
    {2063, "Join a game"},
    {2065, "Waiting for players"},
    {2069, "Waiting for the other player"},
    {2070, "Waiting for the host"},
    {2071, "Enter a name?"},
    {2072, "ENTER YOUR NAME"},
    {2073, "The name %s is taken"},
    {2074, "Welcome, %s!"},
    {2075, "Welcome back, %s!"},
    {2076, "The online service cannot be reached"},
    {2077, "Take it"},
    {2078, "Edit"},
    {2089, "Around me"},
    {2090, "Top list"},
    {2094, "Ranking of %s"},
    {2095, "TAP THE LETTERS"},
    {2096, "UP TO %s LETTERS"},
    {4143, "On"},
    {4144, "Off"},
    {4160, "Pos"},
    {4161, "Last lap!"},
    {4162, "Lap time"},
    {4163, "Best split"},
    {4164, "Lap"},
    {4187, "pts"},
    {4203, "Drift"},
    {4213, "Wrong way!"},
    {4214, "Lap record"},
    {4215, "Speed"},
    {4216, "Air"},
    {4217, "Near miss"},
    {4218, "Clean lap"},
    {4219, "Overtake"},
};

// Championship info texts, rows 0 to 9 (105 to 114).
constexpr const char* kChampionshipInfo[] = {
    "Two races for new drivers.",     "Two races, the best total wins.",  "Two races on tighter tracks.",
    "Two races, every point counts.", "Two races for fast cars.",         "Two races against keen rivals.",
    "Two races for strong cars.",     "Two races, no room for mistakes.", "Two races for the best drivers.",
    "Two races to crown the master.",
};

// Tutorial hints, steps 0 to 12 (435 to 447).
constexpr const char* kHints[] = {
    "Tap a tab to pick a mode.",
    "Single race: one race on a track of your choice.",
    "Career: win events to earn money and cars.",
    "Connection: race a friend.",
    "Options: volumes, controls and language.",
    "Tap Start when you are ready.",
    "Pick a car.",
    "Pick a track.",
    "Set the laps and opponents.",
    "Check the summary.",
    "Tap Start to race.",
    "Touch the sides to steer.",
    "Touch the bottom to brake.",
};

// Car names by car index, used twice: as texts 328 to 359 and inside the sentences at 541 to 572.
// The list must keep 32 entries, since the sentence loop in demoTexts counts to 32 by itself. Two
// more names would run into text 361.
constexpr const char* kCarNames[] = {
    "Arrow", "Bolt",   "Comet", "Dart",   "Ember", "Falcon", "Gale",  "Hornet", "Ion",     "Jet",   "Kestrel",
    "Lynx",  "Meteor", "Nova",  "Orbit",  "Puma",  "Quasar", "Raven", "Storm",  "Tempest", "Umbra", "Viper",
    "Wisp",  "Xenon",  "Yukon", "Zephyr", "Atlas", "Blaze",  "Cobra", "Dune",   "Echo",    "Flare",
};

// Months from January at 517 to December at 528, reached as 517 plus a month counted from zero.
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Loading tips: a label and a body each (592 + 2k, 593 + 2k).
constexpr const char* kTips[] = {
    "Brake early and turn in smoothly.",
    "Drifting through a bend earns bonus points.",
    "A clean lap is often a fast lap.",
    "Buy better cars in the garage.",
    "Sell cars you no longer drive.",
    "Championships pay the biggest prizes.",
    "Stay on the road centre for full grip.",
    "Overtakes earn points in score races.",
    "Try other camera views from the pause menu.",
    "Turn the driving help down as you improve.",
    "Every track has its own reward car.",
    "Medal times wait on every track.",
    "Watch the replay to learn the racing line.",
    "Race a friend over Bluetooth.",
};

// Level names at 782 to 786. The bodies follow directly at 787, so a sixth name would collide with
// the first body and stop the build of the list.
constexpr const char* kLevels[] = {"Rookie", "Amateur", "Professional", "Expert", "Champion"};

// One body per level in the order of kLevels: level 2, "Professional" at 784, has its body at 789.
constexpr const char* kLevelBodies[] = {
    "Your first season: small events and a small car.",
    "New events and faster rivals await.",
    "The championships open their doors.",
    "Only the best drivers get this far.",
    "Win it all to become the champion.",
};

// Trophy names at 793 to 807. They fill the room up to kTrophyHows at 808 exactly, so adding a
// trophy means moving that range as well.
constexpr const char* kTrophies[] = {
    "First win",    "Podium regular", "Speed demon", "Drift king",  "Clean driver",
    "Collector",    "Globetrotter",   "Champion",    "Time master", "Survivor",
    "Score hunter", "Night rider",    "Big spender", "Careerist",   "Completionist",
};

// How each trophy is earned, in the order of kTrophies and at its identifier plus 15: "Drift king"
// is 796 and its condition 811. Both lists have to be reordered together.
constexpr const char* kTrophyHows[] = {
    "Win a race.",
    "Finish on the podium ten times.",
    "Reach 250 km/h.",
    "Score a long drift.",
    "Finish a race without contact.",
    "Own ten cars.",
    "Race on every track.",
    "Win a championship.",
    "Beat every medal time.",
    "Win an elimination race.",
    "Win a score race.",
    "Win a night race.",
    "Spend a fortune in the garage.",
    "Finish the career.",
    "Unlock everything.",
};

// Driver names at 4242 to 4249, which land in bank 4 at entries 146 to 153.
constexpr const char* kDrivers[] = {"Alex", "Sam", "Robin", "Kim", "Jo", "Max", "Lee", "Sasha"};

// Gives the entries of a list consecutive identifiers from first on. The array is taken by
// reference, so its length N is deduced by the compiler and a range grows with its list; whether
// it then runs into a neighbour shows only in the duplicate check of demoTexts.
template <size_t N>
void addRange(std::vector<DemoText>& texts, int32_t first, const char* const (&list)[N]) {
    for (size_t i = 0; i < N; ++i) {
        texts.push_back({first + static_cast<int32_t>(i), list[i]});
    }
}

}  // namespace

// The sources may be appended in any order, because the sort at the end puts them right. A new
// range needs identifiers that no other source uses.
std::vector<DemoText> demoTexts() {
    std::vector<DemoText> texts;
    for (const FixedText& t : kTexts) {
        texts.push_back({t.id, t.text});
    }
    addRange(texts, 105, kChampionshipInfo);
    addRange(texts, 328, kCarNames);
    addRange(texts, 435, kHints);
    addRange(texts, 517, kMonths);
    addRange(texts, 782, kLevels);
    addRange(texts, 787, kLevelBodies);
    addRange(texts, 793, kTrophies);
    addRange(texts, 808, kTrophyHows);
    addRange(texts, 4242, kDrivers);
    const std::vector<DemoText>& menu = demoMenuTexts();
    texts.insert(texts.end(), menu.begin(), menu.end());
    // Car 0 gives text 541, "The Arrow is ready to race.", and car 31 gives 572 with "Flare". The
    // std::string around the first literal is needed, as two char pointers cannot be added.
    for (int32_t car = 0; car < 32; ++car) {
        texts.push_back({541 + car, std::string("The ") + kCarNames[car] + " is ready to race."});
    }
    // Each tip takes two identifiers, the even one for the label and the odd one for the body. Tip
    // 0 is 592 and 593, tip 13 is 618 and 619. The count of 14 must match kTips.
    for (int32_t k = 0; k < 14; ++k) {
        texts.push_back({592 + 2 * k, "Tip"});
        texts.push_back({593 + 2 * k, kTips[k]});
    }
    const std::vector<DemoText>& career = demoCareerTexts();
    texts.insert(texts.end(), career.begin(), career.end());
    // Ascending order is what the header promises, and it also brings equal identifiers next to
    // each other, which the check below depends on. The sort need not be stable, since a pair of
    // equal identifiers ends the program anyway.
    std::sort(texts.begin(), texts.end(), [](const DemoText& a, const DemoText& b) { return a.id < b.id; });
    // Starting at 1 compares each text with the one before it and leaves a list of one or no texts
    // alone.
    for (size_t i = 1; i < texts.size(); ++i) {
        if (texts[i].id == texts[i - 1].id) {
            std::fprintf(stderr, "packbuild: text %d is given twice\n", texts[i].id);
            // Going on would let the later text silently replace the earlier one in demoTextBanks,
            // so a clash ends the tool after naming the identifier.
            std::abort();
        }
    }
    return texts;
}

// Splits each identifier into a bank (the bits above the lowest ten) and an entry (the lowest
// ten). Text 662 goes to bank 0, entry 662; text 1107 to bank 1, entry 83; text 2073 to bank 2,
// entry 25.
TextBanks demoTextBanks() {
    TextBanks banks;
    for (const DemoText& t : demoTexts()) {
        // Identifiers must not be negative: the shift keeps the sign and the cast to size_t would
        // turn it into a huge bank number.
        auto& bank = banks[static_cast<size_t>(t.id >> 10)];
        const size_t entry = static_cast<size_t>(t.id & 1023);
        // Grows the bank just far enough for this entry. Identifiers that were skipped become
        // empty texts, and a bank ends at its highest identifier in use. As an example, bank 4
        // starts with text 4143, so its first resize makes 48 entries of which 47 are empty.
        if (bank.size() <= entry) {
            bank.resize(entry + 1);
        }
        bank[entry] = t.text;
    }
    return banks;
}

// The list is built on the first call and kept for the life of the program, so callers may hold on
// to the reference.
const std::vector<TextFormat>& demoTextFormats() {
    static const std::vector<TextFormat> formats = [] {
        // Each string must name the conversions of its text in the same order: 662 is "%s %d %s of
        // %d" and so "sdsd", 666 is "%s %d of %d" and so "sdd". The letter limit in 2096 is passed
        // as a text, hence "s" although it stands for a number.
        std::vector<TextFormat> list = {
            {422, "s"},  {423, "s"},  {463, "s"}, {531, "s"},  {662, "sdsd"}, {663, "sds"}, {664, "sd"}, {666, "sdd"},
            {667, "sd"}, {669, "ss"}, {697, "s"}, {2073, "s"}, {2074, "s"},   {2075, "s"},  {2094, "s"}, {2096, "s"},
        };
        const std::vector<TextFormat>& career = demoCareerFormats();
        // The career texts bring their own formats, so an edit to one of them belongs in
        // demo_career rather than in the list above.
        list.insert(list.end(), career.begin(), career.end());
        return list;
    }();
    return formats;
}

}  // namespace packbuild
