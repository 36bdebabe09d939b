/*
 * Builds the texts that describe a career event: its names, permitted cars, description, objective
 * and two result lines. Each function looks the event up first and falls back to a fixed result
 * when there is none. Texts without values come straight from the text manager, while composed
 * ones are written into the career's single scratch text. A composed result therefore lasts only
 * until the next one is built, and the caller must use or copy it before then.
 */
#include "menus/career_texts.h"

#include <cstdlib>

#include "base/text_format.h"
#include "core/text_manager.h"

namespace menus {
namespace {

constexpr int32_t kNoneText = 19;
constexpr int32_t kPlayerNameFormat = 697;
constexpr int32_t kLineLabels[2] = {670, 671};
constexpr int32_t kContactWord = 675;
constexpr int32_t kContactsWord = 674;

// The formats of the result lines by objective type, and what the lines
// show when no race has been run.
constexpr int32_t kPropsFormat = 667;     // type 1
constexpr int32_t kTimeFormat = 669;      // type 7
constexpr int32_t kSpeedFormat = 663;     // type 8
constexpr int32_t kBonusFormat = 664;     // type 10
constexpr int32_t kContactsFormat = 662;  // type 13
constexpr int32_t kPickupsFormat = 666;   // type 14
constexpr int32_t kExampleProps[2] = {5, 45};
constexpr const char* kExampleTimes[2] = {"01:32:43", "03:32:43"};
constexpr int32_t kExampleFigure = 300;
// One and many, so that the two example lines show both the singular and the plural word.
constexpr int32_t kExampleContacts[2] = {1, 300};
constexpr int32_t kExamplePickups = 100;

const char* textOf(int32_t id) {
    return core::getText(id);
}

// The text copied as it stands into the career's scratch text.
const char* copied(Career& c, const char* text) {
    // Passing the text as an argument, not as the format, keeps a percent sign in it from being
    // read as a conversion.
    base::formatText(c.careerText.data(), c.careerText.size(), "%s", {text});
    return c.careerText.data();
}

const char* filled(Career& c, int32_t format, std::initializer_list<base::FormatArgument> arguments) {
    base::formatText(c.careerText.data(), c.careerText.size(), textOf(format), arguments);
    return c.careerText.data();
}

// Seconds as mm:ss.hh.
const char* secondsText(int32_t seconds, char (&buffer)[16]) {
    return base::formatRaceTime(static_cast<uint32_t>(seconds * 1000), buffer, sizeof buffer);
}

// Serves both result lines. For the listed objective types they differ only in the label and,
// without a race, in the example figure; other types use the event's own two texts and ignore the
// race. Events from firstEvent on show the same text as a missing event.
const char* resultLine(Career& c, int32_t event, const RaceMeasures* race, int32_t line) {
    const CareerEvent* e = c.event(event);
    if (e == nullptr || event >= c.firstEvent) {
        return textOf(kNoneText);
    }
    const char* label = textOf(kLineLabels[line]);
    switch (e->objectiveType) {
        case 1:
            return filled(c, kPropsFormat, {label, race != nullptr ? race->propHits : kExampleProps[line]});
        case 7: {
            char time[16];
            const char* shown = kExampleTimes[line];
            if (race != nullptr) {
                // Race time runs at 15 ticks a second: 1350 ticks become 90000 ms. The product is
                // taken in 64 bits because a long race could exceed 32 bits before the division.
                const auto ms = static_cast<uint32_t>(int64_t{race->raceTimeTicks} * 1000 / 15);
                shown = base::formatRaceTime(ms, time, sizeof time);
            }
            return filled(c, kTimeFormat, {label, shown});
        }
        case 8: {
            // A measured speed is scaled by 135/160, so 320 shows as 270, and its sign is dropped.
            // The example figure is already in the displayed scale and is used unchanged.
            const auto speed = race != nullptr ? std::abs(int64_t{race->topSpeed} * 135 / 160) : kExampleFigure;
            return filled(c, kSpeedFormat, {label, static_cast<int32_t>(speed), core::getText1107()});
        }
        case 10:
            return filled(c, kBonusFormat, {label, race != nullptr ? race->bonusPoints : kExampleFigure});
        case 13: {
            const int32_t n = race != nullptr ? race->contacts : kExampleContacts[line];
            return filled(c, kContactsFormat,
                          {label, n, textOf(n == 1 ? kContactWord : kContactsWord), int32_t{e->objectiveParamB}});
        }
        case 14:
            return filled(c, kPickupsFormat,
                          {label, race != nullptr ? race->propHits : kExamplePickups, int32_t{e->objectiveParamA}});
        default:
            return copied(c, textOf(line == 0 ? e->resultText1 : e->resultText2));
    }
}

}  // namespace

const char* eventNameText(const Career& c, int32_t event) {
    const CareerEvent* e = c.event(event);
    return e != nullptr ? textOf(e->nameText) : "";
}

const char* eventTitleText(const Career& c, int32_t event) {
    const CareerEvent* e = c.event(event);
    return e != nullptr ? textOf(e->seriesText) : "";
}

const char* eventTrackText(const Career& c, int32_t event) {
    const CareerEvent* e = c.event(event);
    return e != nullptr ? textOf(e->trackText) : "";
}

const char* selectedEventTitleText(const Career& c) {
    return eventTitleText(c, c.selectedEvent);
}

const char* eventCarListText(Career& c, int32_t event) {
    const CareerEvent* e = c.event(event);
    if (e == nullptr || e->allowedCarCount == 0) {
        return textOf(kNoneText);
    }
    // bounded: a list longer than the text is cut
    std::array<char, sizeof c.careerText> list{};
    // Each round joins the text so far with the next name in list, then copies it back, so
    // formatting never reads the buffer it is writing. Three cars give "A", then "A, B", then "A,
    // B, C".
    for (int32_t i = 0; i < e->allowedCarCount; ++i) {
        const char* name = textOf(kCarNameText + e->allowedCars[i]);
        base::formatText(list.data(), list.size(), i == 0 ? "%s" : "%s, %s",
                         {i == 0 ? name : c.careerText.data(), name});
        c.careerText = list;
    }
    return c.careerText.data();
}

const char* formatEventDescription(Career& c, int32_t event) {
    const CareerEvent* e = c.event(event);
    if (e == nullptr) {
        return "";
    }
    const char* player = c.playerName.data();
    // An offer's text takes the player's name and the name of the event before the career's
    // current one, which does not depend on the event passed in.
    if ((e->flags & kEventOffer) != 0) {
        // bounded: before the main line has begun there is no event before
        // the current one; its name is empty
        const CareerEvent* previous = c.event(c.currentEvent - 1);
        return filled(c, e->descriptionText, {player, previous != nullptr ? textOf(previous->nameText) : ""});
    }
    if (e->descriptionText == kPlayerNameFormat) {
        return filled(c, kPlayerNameFormat, {player});
    }
    // Other descriptions take no values and are returned unformatted, leaving the scratch text
    // untouched.
    return textOf(e->descriptionText);
}

// Returns null, not an empty string, when the event is missing or has no objective text, so
// callers must test for it. The objective type decides which parameter holds the target: b for
// types 1, 7 and 13, a for 8, 9, 10 and 14. Types 13 and 14 pass the same parameter in the result
// lines, which keeps both texts in agreement.
const char* formatEventObjective(Career& c, int32_t event) {
    const CareerEvent* e = c.event(event);
    if (e == nullptr || e->objectiveText == 0 || e->objectiveText == kNoText16) {
        return nullptr;
    }
    const int32_t a = e->objectiveParamA;
    const int32_t b = e->objectiveParamB;
    switch (e->objectiveType) {
        case 1:
        case 13:
            return filled(c, e->objectiveText, {b});
        case 7: {
            // Must stay in scope until filled has written the time into the scratch text.
            char time[16];
            return filled(c, e->objectiveText, {secondsText(b, time)});
        }
        case 8:
            return filled(c, e->objectiveText, {std::abs(a), core::getText1107()});
        case 9:
        case 10:
        case 14:
            return filled(c, e->objectiveText, {a});
        default:
            return copied(c, textOf(e->objectiveText));
    }
}

// A null race gives example figures in place of measured ones. Calling formatResultLine2
// afterwards can overwrite this line, as both share the scratch text.
const char* formatResultLine1(Career& c, int32_t event, const RaceMeasures* race) {
    return resultLine(c, event, race, 0);
}

const char* formatResultLine2(Career& c, int32_t event, const RaceMeasures* race) {
    return resultLine(c, event, race, 1);
}

}  // namespace menus
