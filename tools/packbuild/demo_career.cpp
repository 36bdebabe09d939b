/*
 * Builds the demo career in memory as a list of event records together with the texts they name.
 * The builder appends to both lists: making a text hands back its id, and the command helpers
 * renumber that id and store it among an event's arguments. Events refer to one another by
 * position, so the order of the statements in buildCareer is part of the data. The accessors near
 * the end share one finished career, and the last function turns a block into the bytes of a
 * library.
 */
#include "packbuild/demo_career.h"

#include <string>

namespace packbuild {
namespace {

// A bank spans 1024 ids, so bank 3 runs from 3072 to 4095 and has room for 1024 career texts.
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
        // The id is the text's index plus the base, taken before the append: the first text gets
        // 3072, the fourth 3075. Removing or reordering entries later would break the match
        // between ids and positions.
        const int32_t id = kFirstMissionText + static_cast<int32_t>(texts.size());
        texts.push_back({id, s});
        if (conversions != nullptr) {
            formats.push_back({id, conversions});
        }
        return id;
    }

    // The reference points into the vector and goes stale at the next call of event(). Calling
    // text() while holding it is fine, since that leaves library.sc alone; Championship::round
    // relies on this.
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

// In this career race is 1 for events that also carry a race command and 0 for notices. The
// objective number is separate from the sentence shown for it, so the two have to be chosen
// together: type 5 goes with winIt, for example.
ScriptCommand describe(int32_t name, int32_t body, int16_t race, int16_t objective, int32_t series, int16_t kind) {
    return cmd(400, {st(name), st(body), race, objective, st(series), kind});
}
ScriptCommand link(int16_t event) {
    return cmd(401, {event});
}
ScriptCommand race(int32_t track, int16_t laps, int16_t opponents) {
    return cmd(402, {st(track), laps, opponents});
}
// A goal to reach puts its number in a, an upper limit puts it in b with a left at 0: "Collect %d
// pickups." passes 5, while "Knock over at most %d cones." passes 0, 2.
ScriptCommand objective(int32_t format, int16_t a = 0, int16_t b = 0) {
    return cmd(415, {st(format), a, b});
}
ScriptCommand date(int16_t day, int16_t month) {
    return cmd(416, {day, month});
}
// An event may carry several of these to widen the choice: event 7 stores 1224 and 1218 for cars 7
// and 1, and either will do.
ScriptCommand allow(int16_t car) {
    return cmd(418, {static_cast<int16_t>(1217 + car)});
}

// The rounds of one championship, added one at a time.
class Championship {
public:
    // The body and extra texts are made once, here, and their ids are reused by the rounds. The
    // builder is held by reference and must outlive the championship.
    Championship(CareerBuilder& b, const std::string& name, int32_t series, int32_t track, int16_t opponents,
                 int16_t car, const char* body, const char* extra)
        : b(b),
          name(name),
          series(series),
          track(track),
          opponents(opponents),
          car(car),
          body(b.text(body)),
          extra(b.text(extra)) {}

    // A round with its objective type and the commands that word it.
    void round(int16_t day, int16_t month, int16_t objective = 0, std::vector<ScriptCommand> wording = {}) {
        // Counted before the name is made, so numbering starts at 1. It follows the calls on this
        // championship and not the event index: event 9 is "Bronze Cup, round 2".
        ++rounds;
        ScriptSc& e = b.event();
        e.commands = {
            describe(b.text(name + ", round " + std::to_string(rounds)), body, 1, objective, series, kRoundKind),
            race(track, 2, opponents), cmd(412, {st(kCarNames + car)}), cmd(413, {st(extra)}), date(day, month)};
        // The extra commands go behind the five fixed ones in the order given, which is how event
        // 15 keeps its 405 directly after its 415.
        e.commands.insert(e.commands.end(), wording.begin(), wording.end());
    }

private:
    CareerBuilder& b;
    std::string name;
    int32_t series;
    int32_t track;
    int16_t opponents;
    int16_t car;
    int32_t body;
    int32_t extra;
    int32_t rounds = 0;
};

// The numbers in the comments below are indices into library.sc, and link(1), link(2) and link(8)
// use the same indices. An event inserted before a link's target shifts that target, so the link's
// number has to move with it.
CareerBuilder buildCareer() {
    CareerBuilder b;
    const int32_t intro = b.text("Introduction");
    const int32_t season = b.text("Season");
    const int32_t news = b.text("News");
    // One text shared by the events with objective type 5, so they all name id 3075.
    const int32_t winIt = b.text("Win the race.");

    // 0: the first race, before the career has a name.
    b.event().commands = {describe(b.text("First Laps"), b.text("Get to know your car on the streets of Old Town."), 1,
                                   8, intro, kRaceKind),
                          race(kOldTown, 1, 3), objective(b.text("Reach %d %s.", "ds"), 120), link(1), cmd(403, {})};
    // 1: starting it begins the career proper.
    b.event().commands = {
        describe(b.text("Clean Lines"), b.text("Finish on the podium at the Harbour."), 1, 6, intro, kRaceKind),
        race(kHarbour, 2, 3), cmd(409, {0, st(b.text("Podium reached")), st(b.text("Podium missed"))}), link(2)};
    // 2: completing it opens the main line.
    b.event().commands = {
        describe(b.text("Qualifier"), b.text("Win, and keep your car clean."), 1, 13, intro, kRaceKind),
        race(kOldTown, 2, 5), objective(b.text("Win with fewer than %d contacts.", "d"), 0, 3)};

    // The main line, paced by the rounds of two championships: a round
    // completed while another waits opens the next event of the line.
    Championship cup(b, "Bronze Cup", kBronzeCup, kOldTown, 5, 7, "A round of the Bronze Cup: finish it for the prize.",
                     "Drive the cup car and finish the round.");
    Championship trophy(b, "Bronze Trophy", kBronzeTrophy, kForestPass, 3, 9,
                        "A round of the Bronze Trophy: beat your rival.", "One rival, one winner.");
    // This record has to land at index 3, the value of kDemoFirstEvent, so exactly three events
    // may come before it.
    b.event(static_cast<char>('P')).commands = {
        // 3
        describe(b.text("City Sprint"), b.text("A sprint on one of the inland tracks."), 1, 5, season, kRaceKind),
        race(kInlandGroup, 3, 5), objective(winIt), date(3, 8)};
    cup.round(5, 8);  // 4
    b.event().commands = {
        // 5
        describe(b.text("Sponsor Call"), b.text("A sponsor has noticed your driving."), 0, 0, news, kNoticeKind),
        date(10, 8)};
    trophy.round(12, 8, 5, {objective(winIt)});  // 6
    b.event().commands = {
        // 7: any of two older cars; it leads to the offer
        describe(b.text("Harbour Run"), b.text("Bring one of the older cars."), 1, 6, season, kRaceKind),
        race(kCanyon, 3, 5),
        objective(b.text("Finish on the podium.")),
        allow(7),
        allow(1),
        link(8),
        date(17, 8)};
    b.event().commands = {// 8
                          describe(b.text("Team Offer"), b.text("%s, the team behind %s wants you. Join them?", "ss"),
                                   0, 0, news, kNoticeKind),
                          cmd(404, {}), date(20, 8)};
    cup.round(22, 8, 14, {objective(b.text("Collect %d pickups.", "d"), 5)});  // 9
    trophy.round(27, 8, 6);                                                    // 10
    b.event().commands = {
        // 11: after four completed events
        describe(b.text("Overtaker"), b.text("Start at the back and work your way up."), 1, 9, season, kRaceKind),
        race(kAirfield, 3, 7), objective(b.text("Gain %d places.", "d"), 3), cmd(417, {4}), date(29, 8)};
    cup.round(2, 9, 1, {objective(b.text("Knock over at most %d cones.", "d"), 0, 2)});  // 12
    trophy.round(5, 9, 5, {objective(winIt)});                                           // 13
    b.event().commands = {
        // 14: its cars are not the player's at the start
        describe(b.text("Drift Show"), b.text("Only the lightest cars may enter."), 1, 10, season, kRaceKind),
        race(kHighlands, 2, 3),
        objective(b.text("Score %d drift points.", "d"), 2000),
        allow(3),
        allow(11),
        date(7, 9)};
    // 15: the speed window follows the objective that words it.
    cup.round(9, 9, 3, {objective(b.text("Cross the line at a steady speed.")), cmd(405, {100, 200})});
    b.event().commands = {// 16: left out of the completion
                          describe(b.text("Free Practice"), b.text("Drive a coast track as long as you like."), 1, 0,
                                   season, kUncountedKind),
                          race(kCoastGroup, 2, 0), cmd(403, {})};
    trophy.round(12, 9, 12, {objective(b.text("Keep off the walls."))});  // 17
    cup.round(14, 9);                                                     // 18
    b.event().commands = {
        // 19: reading it awards the Bronze Cup
        describe(b.text("Cup Winners"), b.text("The Bronze Cup has a winner."), 0, 0, news, kNoticeKind), cmd(408, {0}),
        date(16, 9)};
    trophy.round(19, 9, 5, {objective(winIt)});  // 20
    b.event().commands = {                       // 21
                          describe(b.text("Time Trial"), b.text("Just you and the clock."), 1, 7, season, kRaceKind),
                          race(kAirfield, 2, 0), objective(b.text("Finish in under %s.", "s"), 0, 150), cmd(406, {1}),
                          cmd(417, {6})};
    cup.round(23, 9);                            // 22
    trophy.round(26, 9, 5, {objective(winIt)});  // 23
    // The closing record must land at index 24 to agree with kDemoFinalEvent; adding or dropping
    // an event above means changing that constant too.
    b.event(static_cast<char>('c')).commands = {
        // 24
        describe(b.text("Season Final"), b.text("Everything comes down to this race."), 1, 5, season, kRaceKind),
        race(kAirfield, 3, 7), objective(winIt), date(30, 11)};
    return b;
}

const CareerBuilder& demoCareer() {
    // Built on the first call and kept until the program ends, so references from the three
    // accessors stay valid and the ids in the library match the texts and formats.
    static const CareerBuilder career = buildCareer();
    return career;
}

}  // namespace

// For example 273 becomes 255 and 3072 becomes 7399. At the edges 18 gives 0 and 1041 gives 1023,
// while 17 gives 4344 and 1042 gives 5369, so the two branches never yield the same number.
// Results fit 16 bits for ids up to 28440.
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
