#include "packbuild/demo_career.h"

#include <string>

namespace packbuild {
namespace {

constexpr int32_t kFirstMissionText = 3 << 10;  // bank 3 holds the career's texts

// Built-in texts that events name.
constexpr int32_t kOldTown = 273;
constexpr int32_t kHarbour = 272;
constexpr int32_t kCanyon = 274;
constexpr int32_t kForestPass = 276;
constexpr int32_t kAirfield = 277;
constexpr int32_t kCoastRoad = 278;
constexpr int32_t kHighlands = 279;
constexpr int32_t kCoastGroup = 280;
constexpr int32_t kInlandGroup = 281;
constexpr int32_t kBronzeCup = 85;     // championship 0, fixed prize
constexpr int32_t kBronzeTrophy = 95;  // championship 1, ranked
constexpr int32_t kCarNames = 328;

// Kinds of command 400.
constexpr int16_t kRaceKind = 0;
constexpr int16_t kNoticeKind = 1;
constexpr int16_t kRoundKind = 2;
constexpr int16_t kUncountedKind = 3;

// The library's events with the texts they name, made together.
class CareerBuilder {
public:
    // A new text of bank 3; a format lists the conversions its callers pass.
    int32_t text(const std::string& s, const char* conversions = nullptr) {
        const int32_t id = kFirstMissionText + static_cast<int32_t>(texts.size());
        texts.push_back({id, s});
        if (conversions != nullptr) {
            formats.push_back({id, conversions});
        }
        return id;
    }

    ScriptSc& event(char type = 0) {
        library.sc.push_back({});
        library.sc.back().type = type;
        return library.sc.back();
    }

    ScriptBlockImage library;
    std::vector<DemoText> texts;
    std::vector<TextFormat> formats;
};

ScriptCommand cmd(int16_t opcode, std::vector<int16_t> args) {
    return {opcode, std::move(args)};
}

int16_t st(int32_t packText) {
    return scriptTextId(packText);
}

ScriptCommand describe(int32_t name, int32_t body, int16_t race, int16_t objective, int32_t series, int16_t kind) {
    return cmd(400, {st(name), st(body), race, objective, st(series), kind});
}
ScriptCommand link(int16_t event) {
    return cmd(401, {event});
}
ScriptCommand race(int32_t track, int16_t laps, int16_t opponents) {
    return cmd(402, {st(track), laps, opponents});
}
ScriptCommand objective(int32_t format, int16_t a = 0, int16_t b = 0) {
    return cmd(415, {st(format), a, b});
}
ScriptCommand date(int16_t day, int16_t month) {
    return cmd(416, {day, month});
}
ScriptCommand allow(int16_t car) {
    return cmd(418, {static_cast<int16_t>(1217 + car)});
}

CareerBuilder buildCareer() {
    CareerBuilder b;
    const int32_t intro = b.text("Introduction");
    const int32_t season = b.text("Season");
    const int32_t news = b.text("News");

    ScriptSc& firstLaps = b.event();  // 0: the first race, before the career has a name
    firstLaps.commands = {describe(b.text("First Laps"), b.text("Get to know your car on the streets of Old Town."), 1,
                                   8, intro, kRaceKind),
                          race(kOldTown, 1, 3), objective(b.text("Reach %d %s.", "ds"), 120), link(1), cmd(403, {})};

    ScriptSc& cleanLines = b.event();  // 1: starting it begins the career proper
    cleanLines.commands = {
        describe(b.text("Clean Lines"), b.text("Finish on the podium at the Harbour."), 1, 6, intro, kRaceKind),
        race(kHarbour, 2, 3), cmd(409, {0, st(b.text("Podium reached")), st(b.text("Podium missed"))}), link(2)};

    ScriptSc& qualifier = b.event();  // 2: completing it opens the main line
    qualifier.commands = {
        describe(b.text("Qualifier"), b.text("Win, and keep your car clean."), 1, 13, intro, kRaceKind),
        race(kOldTown, 2, 5), objective(b.text("Win with fewer than %d contacts.", "d"), 0, 3)};

    const int32_t winIt = b.text("Win the race.");
    ScriptSc& citySprint = b.event(static_cast<char>('P'));  // 3: the main line begins
    citySprint.commands = {
        describe(b.text("City Sprint"), b.text("A sprint on one of the inland tracks."), 1, 5, season, kRaceKind),
        race(kInlandGroup, 3, 5), objective(winIt), date(3, 8)};

    ScriptSc& sponsor = b.event();  // 4
    sponsor.commands = {
        describe(b.text("Sponsor Call"), b.text("A sponsor has noticed your driving."), 0, 0, news, kNoticeKind),
        date(10, 8)};

    ScriptSc& harbourRun = b.event();  // 5
    harbourRun.commands = {
        describe(b.text("Harbour Run"), b.text("Bring one of the older cars."), 1, 6, season, kRaceKind),
        race(kCanyon, 3, 5),
        objective(b.text("Finish on the podium.")),
        allow(7),
        allow(1),
        link(6),
        date(17, 8)};

    ScriptSc& teamOffer = b.event();  // 6
    teamOffer.commands = {describe(b.text("Team Offer"), b.text("%s, the team behind %s wants you. Join them?", "ss"),
                                   0, 0, news, kNoticeKind),
                          cmd(404, {}), date(20, 8)};

    ScriptSc& overtaker = b.event();  // 7
    overtaker.commands = {
        describe(b.text("Overtaker"), b.text("Start at the back and work your way up."), 1, 9, season, kRaceKind),
        race(kAirfield, 3, 7), objective(b.text("Gain %d places.", "d"), 3), cmd(417, {4}), date(24, 8)};

    const int32_t cupBody = b.text("A round of the Bronze Cup: finish it for the prize.");
    for (int16_t round = 0; round < 2; ++round) {  // 8, 9
        ScriptSc& cup = b.event();
        cup.commands = {
            describe(b.text("Bronze Cup, round " + std::to_string(round + 1)), cupBody, 1, 0, kBronzeCup, kRoundKind),
            race(kOldTown, 2, 5), cmd(412, {st(kCarNames + 7)}),
            cmd(413, {st(b.text("Drive the cup car and finish the round."))}),
            date(static_cast<int16_t>(5 + 7 * round), 9)};
    }

    ScriptSc& drift = b.event();  // 10: its cars are not the player's at the start
    drift.commands = {
        describe(b.text("Drift Show"), b.text("Only the lightest cars may enter."), 1, 10, season, kRaceKind),
        race(kHighlands, 2, 3),
        objective(b.text("Score %d drift points.", "d"), 2000),
        allow(3),
        allow(11),
        date(12, 9)};

    ScriptSc& practice = b.event();  // 11: left out of the completion
    practice.commands = {describe(b.text("Free Practice"), b.text("Drive a coast track as long as you like."), 1, 0,
                                  season, kUncountedKind),
                         race(kCoastGroup, 2, 0), cmd(403, {})};

    const int32_t trophyBody = b.text("A round of the Bronze Trophy: beat your rival.");
    for (int16_t round = 0; round < 2; ++round) {  // 12, 13
        ScriptSc& trophy = b.event();
        trophy.commands = {describe(b.text("Bronze Trophy, round " + std::to_string(round + 1)), trophyBody, 1, 5,
                                    kBronzeTrophy, kRoundKind),
                           race(kForestPass, 2, 3), cmd(412, {st(kCarNames + 9)}),
                           cmd(413, {st(b.text("One rival, one winner."))}),
                           date(static_cast<int16_t>(2 + 7 * round), 10)};
    }

    ScriptSc& pickups = b.event();  // 14
    pickups.commands = {
        describe(b.text("Pickup Rally"), b.text("Collect what lies on the road."), 1, 14, season, kRaceKind),
        race(kCoastRoad, 2, 0), objective(b.text("Collect %d pickups.", "d"), 5)};

    ScriptSc& winners = b.event();  // 15: reading it awards the Bronze Cup
    winners.commands = {
        describe(b.text("Cup Winners"), b.text("The Bronze Cup has a winner."), 0, 0, news, kNoticeKind), cmd(408, {0}),
        date(25, 10)};

    ScriptSc& slalom = b.event();  // 16
    slalom.commands = {describe(b.text("Cone Slalom"), b.text("Thread the cones."), 1, 1, season, kRaceKind),
                       race(kForestPass, 2, 0), objective(b.text("Knock over at most %d cones.", "d"), 0, 2)};

    ScriptSc& steady = b.event();  // 17: its speed window follows the objective
    steady.commands = {describe(b.text("Steady Finish"), b.text("No heroics at the line."), 1, 3, season, kRaceKind),
                       race(kHarbour, 2, 3), objective(b.text("Cross the line at a steady speed.")),
                       cmd(405, {100, 200})};

    ScriptSc& walls = b.event();  // 18
    walls.commands = {describe(b.text("Wall Dodger"), b.text("The canyon walls are close."), 1, 12, season, kRaceKind),
                      race(kCanyon, 3, 5), objective(b.text("Keep off the walls."))};

    ScriptSc& timeTrial = b.event();  // 19
    timeTrial.commands = {describe(b.text("Time Trial"), b.text("Just you and the clock."), 1, 7, season, kRaceKind),
                          race(kAirfield, 2, 0), objective(b.text("Finish in under %s.", "s"), 0, 150), cmd(406, {1}),
                          cmd(417, {6})};

    ScriptSc& final = b.event(static_cast<char>('c'));  // 20
    final.commands = {
        describe(b.text("Season Final"), b.text("Everything comes down to this race."), 1, 5, season, kRaceKind),
        race(kAirfield, 3, 7), objective(b.text("Win the final.")), date(30, 11)};
    return b;
}

const CareerBuilder& demoCareer() {
    static const CareerBuilder career = buildCareer();
    return career;
}

}  // namespace

int16_t scriptTextId(int32_t packText) {
    // The library numbers the first bank 18 lower; everything else is
    // reached through its last range, 4327 higher.
    return static_cast<int16_t>(packText >= 18 && packText < 1024 + 18 ? packText - 18 : packText + 4327);
}

const ScriptBlockImage& demoCareerLibrary() {
    return demoCareer().library;
}

const std::vector<DemoText>& demoCareerTexts() {
    return demoCareer().texts;
}

const std::vector<TextFormat>& demoCareerFormats() {
    return demoCareer().formats;
}

Bytes writeMissionLibrary(const ScriptBlockImage& library) {
    return writeScriptPack({writeScriptBlock(library)});
}

}  // namespace packbuild
