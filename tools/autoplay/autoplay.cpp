// The headless runner: runs the real game without a display for a number of
// ticks, feeds it stylus taps and drags, writes chosen frames as PNG files
// and prints a line each time the top state changes.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "audio/sound_effects.h"
#include "autoplay/private_folder.h"
#include "common/png_writer.h"
#include "core/boot_states.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/loading_states.h"
#include "core/message_box.h"
#include "core/program.h"
#include "core/settings.h"
#include "menus/menu_screen.h"
#include "menus/results_screen.h"
#include "platform/headless.h"
#include "race/race_session.h"
#include "race/race_state.h"
#include "sim/car.h"
#include "sim/track_queries.h"

namespace {

using platform::Message;
using platform::MessageType;

void usage() {
    std::fprintf(stderr,
                 "usage: autoplay [--dir DIR] [--in-place] [--ticks N] [--rotation 0|1|2|4]\n"
                 "                [--tap TICK:X,Y] [--drag TICK:X1,Y1:X2,Y2:STEPS] [--shot TICK:FILE.png]\n"
                 "                [--tap-item TICK:TEXTID] [--race TRACK,CAR,OPPONENTS,LAPS,MODE] [--dump FILE]\n"
                 "                [--steer] [--brake-scale] [--results CHOICE,...] [--sounds FILE]\n"
                 "                [--layout MODE]\n"
                 "Positions are game pixels; a leading 'w' (w10,20) gives window pixels.\n"
                 "--tap-item taps the middle of the top screen's tab, item or message-box button\n"
                 "labelled TEXTID at that tick; the run fails when the screen has none.\n"
                 "--race sets the race up and starts its load once the title is up, as a menu\n"
                 "would; the loading screen then waits for a tap. --dump writes a line for\n"
                 "every race tick: the phase and each car's position, yaw, speed, laps and place;\n"
                 "the ticks of a replay begin with \"replay \"; each race starts with a line\n"
                 "\"race track T car C paint P laps L opponents O mode M\".\n"
                 "--steer holds the left or right steering area, as a player's thumb would, to\n"
                 "follow the road while the race runs. --results taps through the finish views,\n"
                 "chooses on each results screen in turn (replay, restart or back) and taps the\n"
                 "loading screen of the race it reloads. --brake-scale turns on the brake-scale\n"
                 "option of the settings for the race.\n"
                 "--sounds writes a line for every sound effect\n"
                 "started: the tick and the effect number.\n"
                 "--layout sets the orientation mode (1 and 4 the upright layout) before the race loads.\n"
                 "The game plays on a copy of the folder's save unless --in-place lets it save there.\n");
}

struct Point {
    int x = 0;
    int y = 0;
    bool window = false;
};

bool parsePoint(const char*& text, Point& p) {
    p.window = *text == 'w';
    if (p.window) {
        ++text;
    }
    char* end = nullptr;
    p.x = static_cast<int>(std::strtol(text, &end, 10));
    if (end == text || *end != ',') {
        return false;
    }
    text = end + 1;
    p.y = static_cast<int>(std::strtol(text, &end, 10));
    if (end == text) {
        return false;
    }
    text = end;
    return true;
}

bool parseTick(const char*& text, uint32_t& tick) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != ':' || value < 0) {
        return false;
    }
    tick = static_cast<uint32_t>(value);
    text = end + 1;
    return true;
}

// Game pixels to window pixels: the inverse of the game's stylus mapping at
// the layout and display rotation in force when the message is sent.
Message penAt(MessageType type, const Point& p) {
    if (p.window) {
        return {type, p.x, p.y, 0};
    }
    const core::Display& d = core::display();
    int32_t wx = 0;
    int32_t wy = 0;
    core::gameToWindow(d.displayOrientation, d.gameWidth, d.gameHeight, p.x, p.y, wx, wy);
    return {type, wx, wy, 0};
}

// The middle of the region labelled textId on a menu screen, or of the
// button labelled so on a message box.
bool labelledPoint(core::GameState* state, int32_t textId, Point& p) {
    int32_t x = 0;
    int32_t y = 0;
    if (auto* menu = dynamic_cast<menus::MenuScreen*>(state)) {
        if (!menu->itemCentre(textId, x, y)) {
            return false;
        }
    } else if (auto* box = dynamic_cast<core::MessageBoxState*>(state)) {
        const core::MessageBoxButton* button = box->buttonLabelled(textId);
        if (button == nullptr) {
            return false;
        }
        x = (button->left + button->right) / 2;
        y = (button->top + button->bottom) / 2;
    } else {
        return false;
    }
    p = {x, y, false};
    return true;
}

// "replay,restart,back" as the labels of the results' choices.
bool parseResultChoices(const std::string& text, std::vector<int32_t>& choices) {
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(',', start), text.size());
        const std::string word = text.substr(start, end - start);
        if (word == "replay") {
            choices.push_back(menus::kResultsReplay);
        } else if (word == "restart") {
            choices.push_back(menus::kResultsRestart);
        } else if (word == "back") {
            choices.push_back(menus::kResultsBack);
        } else {
            return false;
        }
        start = end + 1;
    }
    return !choices.empty();
}

// The race a menu would set up.
struct RaceRequest {
    int32_t track = 1;
    int32_t car = 0;
    int32_t opponents = 7;
    int32_t laps = 3;
    int32_t mode = 0;
};

bool parseRace(const char* text, RaceRequest& race) {
    int32_t* fields[] = {&race.track, &race.car, &race.opponents, &race.laps, &race.mode};
    for (size_t i = 0; i < std::size(fields); ++i) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end == text || (i + 1 < std::size(fields) ? *end != ',' : *end != '\0')) {
            return false;
        }
        *fields[i] = static_cast<int32_t>(value);
        text = end + 1;
    }
    return true;
}

// What a single-race menu does with its choice: the race set-up, then a
// cleared stack with the loading state on it.
void startRaceLoad(core::GameApp& app, const RaceRequest& race) {
    core::RaceSetup& setup = app.raceSetup;
    setup.raceTrack = race.track;
    setup.raceCar[0] = static_cast<uint8_t>(race.car);
    setup.opponentCount = race.opponents;
    setup.raceLaps = race.laps;
    setup.raceMode = race.mode;
    app.states.clearStates();
    app.states.pushState(new core::LoadingState(app, 0));
}

// The steering a player's thumb gives to follow the road: the side of the
// car's heading on which the road's centre three segments ahead lies.
enum class Steer { kNone, kLeft, kRight };

Steer steeringFor(const race::RaceSession& session) {
    const sim::Car* car = race::playerCar(session);
    if (car == nullptr || car->route == nullptr || car->route->segmentCount <= 0) {
        return Steer::kNone;
    }
    const sim::SimVec3& aim = sim::carSegmentAhead(*car, 3)->centre();
    const sim::SimVec3 f = car->getForwardAxis();
    const int64_t dx = static_cast<int64_t>(aim.x) - car->position.x;
    const int64_t dz = static_cast<int64_t>(aim.z) - car->position.z;
    const int64_t cross = f.x * dz - f.z * dx;
    const int64_t ahead = f.x * dx + f.z * dz;
    // Within about 3 degrees of the heading the thumb rests.
    if (ahead > 0 && std::abs(cross) * 20 < ahead) {
        return Steer::kNone;
    }
    return cross > 0 ? Steer::kRight : Steer::kLeft;
}

// Whether the race runs under the player's hands: the race state on top,
// no hint shown, past the countdown, before the finish, no replay.
bool playerSteers(const core::GameApp& app) {
    const race::RaceSession* session = app.raceSession.get();
    const core::GameState* top = app.states.top();
    return session != nullptr && top != nullptr && top->isKind(core::kKindRaceState) && !app.raceSetup.replayPlayback &&
           app.hints.hintPhase == -1 && session->view.phase == race::kPhaseRacing && session->view.countdownTicks <= 0;
}

// Every sound effect that started since the last look: a voice whose
// handle has not been seen.
void logNewSounds(std::ofstream& out, core::GameApp& app, uint32_t tick, std::array<uint32_t, audio::kEffectCount>& seen) {
    const audio::SoundEffects& effects = app.audio.soundEffects;
    for (int32_t effect = 0; effect < audio::kEffectCount; ++effect) {
        uint32_t& count = seen[static_cast<size_t>(effect)];
        for (; count < effects.startCount(effect); ++count) {
            out << "tick " << tick << " effect " << effect << '\n';
        }
    }
}

// One line a race tick: "tick T phase P countdown C", then for each car
// " | x y z yaw speed laps place distance previous current" in car-index
// order (speed in model units, km/h = speed x 135 / 160; previous and
// current the two segments whose cross lines the car lies between).
// The set-up a race was loaded with, a line before its first tick.
void dumpRaceSetup(std::ofstream& out, const core::RaceSetup& setup) {
    out << "race track " << setup.raceTrack << " car " << int{setup.raceCar[0]} << " paint " << int{setup.racePaint[0]}
        << " laps " << setup.raceLaps << " opponents " << setup.opponentCount << " mode " << setup.raceMode << '\n';
}

void dumpRaceTick(std::ofstream& out, const race::RaceSession& session, bool replay) {
    out << (replay ? "replay tick " : "tick ") << session.raceTicks << " phase " << session.view.phase << " countdown "
        << session.view.countdownTicks;
    for (int32_t i = 0; i < session.carCount; ++i) {
        const sim::Car* car = session.carList[static_cast<size_t>(i)];
        if (car == nullptr) {
            continue;
        }
        out << " | " << car->position.x << ' ' << car->position.y << ' ' << car->position.z << ' ' << car->yaw << ' '
            << car->modelSpeed << ' ' << car->lapsCompleted << ' ' << car->racePosition << ' ' << car->raceDistance
            << ' ' << car->previousSegment << ' ' << car->currentSegment;
    }
    out << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    platform::headless::reset();
    // The program folder is the runner's own, where the build writes the
    // demo data set, unless --dir names another.
    std::error_code ignored;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ignored);
    std::string programFolder = self.empty() ? std::string(".") : self.parent_path().string();
    bool inPlace = false;
    uint32_t ticks = 300;
    uint32_t rotation = 1;
    std::map<uint32_t, std::string> shots;
    std::optional<RaceRequest> raceRequest;
    std::string dumpFile;
    std::string soundsFile;
    bool steer = false;
    bool brakeScale = false;             // the settings scale the brakes by how long they rested
    std::vector<int32_t> resultChoices;  // text ids of the choices, in turn
    std::optional<int32_t> layout;       // the orientation mode a race is set up in
    struct Pending {
        uint32_t tick;
        MessageType type;
        Point point;
        int32_t textId;  // the label to find when the tick comes; -1: the point is given
    };
    std::vector<Pending> pens;

    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--in-place") {
            inPlace = true;
            continue;
        }
        if (option == "--steer") {
            steer = true;
            continue;
        }
        if (option == "--brake-scale") {
            brakeScale = true;
            continue;
        }
        if (i + 1 >= argc) {
            usage();
            return 2;
        }
        const char* value = argv[++i];
        bool ok = true;
        if (option == "--dir") {
            programFolder = value;
        } else if (option == "--ticks") {
            ticks = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
        } else if (option == "--rotation") {
            rotation = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
            ok = rotation == 0 || rotation == 1 || rotation == 2 || rotation == 4;
        } else if (option == "--tap") {
            uint32_t tick = 0;
            Point p;
            ok = parseTick(value, tick) && parsePoint(value, p) && *value == '\0';
            pens.push_back({tick, MessageType::PenDown, p, -1});
            pens.push_back({tick + 1, MessageType::PenUp, p, -1});
        } else if (option == "--tap-item") {
            uint32_t tick = 0;
            char* end = nullptr;
            ok = parseTick(value, tick);
            const long textId = ok ? std::strtol(value, &end, 10) : 0;
            ok = ok && end != value && *end == '\0' && textId >= 0;
            pens.push_back({tick, MessageType::PenDown, {}, static_cast<int32_t>(textId)});
            pens.push_back({tick + 1, MessageType::PenUp, {}, static_cast<int32_t>(textId)});
        } else if (option == "--drag") {
            uint32_t tick = 0;
            Point from;
            Point to;
            ok = parseTick(value, tick) && parsePoint(value, from) && *value++ == ':' && parsePoint(value, to) &&
                 *value++ == ':';
            const long steps = ok ? std::strtol(value, nullptr, 10) : 0;
            ok = ok && steps > 0;
            pens.push_back({tick, MessageType::PenDown, from, -1});
            for (long s = 1; ok && s <= steps; ++s) {
                Point p = from;
                p.x = from.x + static_cast<int>((to.x - from.x) * s / steps);
                p.y = from.y + static_cast<int>((to.y - from.y) * s / steps);
                pens.push_back({tick + static_cast<uint32_t>(s), MessageType::PenMove, p, -1});
            }
            pens.push_back({tick + static_cast<uint32_t>(steps) + 1, MessageType::PenUp, to, -1});
        } else if (option == "--race") {
            RaceRequest race;
            ok = parseRace(value, race);
            raceRequest = race;
        } else if (option == "--layout") {
            layout = static_cast<int32_t>(std::strtol(value, nullptr, 10));
            ok = *layout >= 0 && *layout <= 4;
        } else if (option == "--dump") {
            dumpFile = value;
            ok = !dumpFile.empty();
        } else if (option == "--sounds") {
            soundsFile = value;
            ok = !soundsFile.empty();
        } else if (option == "--results") {
            ok = parseResultChoices(value, resultChoices);
        } else if (option == "--shot") {
            uint32_t tick = 0;
            ok = parseTick(value, tick) && *value != '\0';
            shots[tick] = value;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "autoplay: bad option %s %s\n", option.c_str(), argv[i]);
            usage();
            return 2;
        }
    }

    // A run saves the game when it ends: by default into a folder of its
    // own, so that running over a player's folder leaves the progress there.
    std::optional<autoplay::PrivateFolder> privateFolder;
    if (!inPlace) {
        privateFolder.emplace(programFolder);
        if (!privateFolder->ok()) {
            return 1;
        }
    }
    platform::headless::setProgramFolder(inPlace ? programFolder : privateFolder->path());

    platform::setDisplayRotation(rotation);
    core::display().displayOrientation = rotation;
    // Each pen message is turned into window pixels when its tick comes, so
    // that it follows the layout the game has then; it reaches the game
    // through the window's queue, as the mouse does.
    std::stable_sort(pens.begin(), pens.end(), [](const Pending& a, const Pending& b) { return a.tick < b.tick; });
    size_t nextPen = 0;
    int failures = 0;
    // The labelled point of a tap is found at its pen-down and kept for its pen-up.
    Point labelled;
    bool labelFound = false;
    auto sendPens = [&](uint32_t tick) {
        for (; nextPen < pens.size() && pens[nextPen].tick <= tick; ++nextPen) {
            Pending& pen = pens[nextPen];
            if (pen.textId >= 0 && pen.type == MessageType::PenDown) {
                const core::GameApp* app = core::getApp();
                core::GameState* top = app != nullptr ? app->states.top() : nullptr;
                labelFound = labelledPoint(top, pen.textId, labelled);
                if (!labelFound) {
                    std::fprintf(stderr, "autoplay: tick %u: the top screen (%s) shows no item %d\n", tick,
                                 core::stateName(top).c_str(), pen.textId);
                    ++failures;
                    platform::headless::scheduleMessage(tick, {MessageType::Destroy, 0, 0, 0});
                }
            }
            if (pen.textId >= 0) {
                if (!labelFound) {
                    continue;
                }
                pen.point = labelled;
            }
            platform::headless::scheduleMessage(tick, penAt(pen.type, pen.point));
        }
    };
    sendPens(0);
    platform::headless::scheduleMessage(ticks, {MessageType::Destroy, 0, 0, 0});

    std::ofstream dump;
    if (!dumpFile.empty()) {
        dump.open(dumpFile);
        if (!dump) {
            std::fprintf(stderr, "autoplay: cannot write %s\n", dumpFile.c_str());
            return 1;
        }
    }
    std::ofstream sounds;
    if (!soundsFile.empty()) {
        sounds.open(soundsFile);
        if (!sounds) {
            std::fprintf(stderr, "autoplay: cannot write %s\n", soundsFile.c_str());
            return 1;
        }
    }
    std::array<uint32_t, audio::kEffectCount> soundsSeen{};
    int32_t dumpedTicks = 0;
    const race::RaceSession* dumpedSession = nullptr;
    std::string lastState;
    Steer held = Steer::kNone;
    // The thumb on a steering area: a pen-down there, lifted when it moves
    // to the other side or rests.
    auto steerTo = [&](uint32_t tick, Steer want) {
        // Another tap's pen-up has lifted the thumb as well.
        if (core::stylus().touchCount == 0) {
            held = Steer::kNone;
        }
        if (want == held) {
            return;
        }
        const core::Display& d = core::display();
        if (held != Steer::kNone) {
            platform::headless::scheduleMessage(tick, penAt(MessageType::PenUp, {0, d.gameHeight / 2, false}));
        }
        if (want != Steer::kNone) {
            const Point p = {want == Steer::kLeft ? 40 : d.gameWidth - 40, 110, false};
            platform::headless::scheduleMessage(tick, penAt(MessageType::PenDown, p));
        }
        held = want;
    };
    uint32_t resultsSeen = 0;  // the tick the results screen came up; 0 none
    size_t nextChoice = 0;
    platform::headless::setPresentHook([&](const uint16_t* pixels, int width, int height) {
        const uint32_t tick = platform::headless::presentedFrames();
        if (core::GameApp* app = core::getApp()) {
            if (raceRequest && dynamic_cast<core::TitleScreen*>(app->states.top()) != nullptr) {
                if (brakeScale) {
                    core::getSettings().extraAssistFlag = 1;
                }
                if (layout) {
                    core::setScreenOrientation(*app, *layout);
                }
                startRaceLoad(*app, *raceRequest);
                raceRequest.reset();
            }
            const race::RaceSession* session = app->raceSession.get();
            if (dump.is_open() && session != nullptr && session->raceTicks > 0 &&
                (session->raceTicks != dumpedTicks || session != dumpedSession)) {
                if (session != dumpedSession) {
                    dumpRaceSetup(dump, app->raceSetup);
                }
                dumpedTicks = session->raceTicks;
                dumpedSession = session;
                dumpRaceTick(dump, *session, app->raceSetup.replayPlayback);
            }
            if (sounds.is_open()) {
                logNewSounds(sounds, *app, tick, soundsSeen);
            }
            if (steer) {
                steerTo(tick, playerSteers(*app) ? steeringFor(*session) : Steer::kNone);
            }
            // Taps through the finish and the standings, and a choice on
            // the results a few ticks after they come up.
            const core::GameState* top = app->states.top();
            const bool finishViews =
                session != nullptr && top != nullptr && top->isKind(core::kKindRaceState) &&
                (session->view.phase == race::kPhaseFinished || session->view.phase == race::kPhaseResultsOverlay);
            const auto* loading = dynamic_cast<const core::LoadingState*>(top);
            const bool reloaded = nextChoice > 0 && loading != nullptr &&
                                  dynamic_cast<const core::BootLoadingState*>(top) == nullptr &&
                                  loading->step == loading->stepCount;
            if (!resultChoices.empty() && (finishViews || reloaded) && tick % 20 == 0) {
                const Point middle = {core::display().gameWidth / 2, core::display().gameHeight / 2, false};
                platform::headless::scheduleMessage(tick, penAt(MessageType::PenDown, middle));
                platform::headless::scheduleMessage(tick + 1, penAt(MessageType::PenUp, middle));
            }
            // The results are a menu screen: their items are tapped by text.
            const bool results = menus::isRaceResultsScreen(app->states.top());
            resultsSeen = results ? (resultsSeen == 0 ? tick : resultsSeen) : 0;
            Point choice;
            if (results && nextChoice < resultChoices.size() && tick == resultsSeen + 5 &&
                labelledPoint(app->states.top(), resultChoices[nextChoice], choice)) {
                platform::headless::scheduleMessage(tick, penAt(MessageType::PenDown, choice));
                platform::headless::scheduleMessage(tick + 1, penAt(MessageType::PenUp, choice));
                ++nextChoice;
            }
        }
        sendPens(tick);
        if (const core::GameApp* app = core::getApp()) {
            const std::string name = core::stateName(app->states.top());
            if (name != lastState) {
                std::printf("tick %u: %s\n", tick, name.c_str());
                lastState = name;
            }
        }
        const auto shot = shots.find(tick);
        // What the window shows: before any frame was presented, black.
        std::vector<uint16_t> black;
        if (shot != shots.end() && pixels == nullptr) {
            width = platform::headless::windowWidth();
            height = platform::headless::windowHeight();
            black.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
            pixels = black.data();
        }
        if (shot != shots.end() && !tools::writePng565(shot->second, pixels, width, height)) {
            std::fprintf(stderr, "autoplay: cannot write %s\n", shot->second.c_str());
            ++failures;
        }
    });

    const int code = core::WinMain();
    std::printf("ended after %u ticks with code %d\n", platform::headless::presentedFrames(), code);
    std::fflush(stdout);
    return code != 0 ? code : (failures != 0 ? 1 : 0);
}
