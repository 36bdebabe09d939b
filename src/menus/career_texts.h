#pragma once
// The texts that the career screens and the race show for an event. Each
// answers a text that stays valid until the next call; those that compose
// write the career's careerText. Texts of the language packs that are
// formats take only the arguments given here.

#include <cstdint>

#include "menus/career.h"

namespace menus {

// The event's name, series and track texts; "" for an index that names no
// event.
const char* eventNameText(const Career& career, int32_t event);
const char* eventTitleText(const Career& career, int32_t event);
const char* eventTrackText(const Career& career, int32_t event);
const char* selectedEventTitleText(const Career& career);
// The allowed cars' names joined with ", "; text 19 for any car.
const char* eventCarListText(Career& career, int32_t event);
// The entry's body; offers and text 697 name the player.
const char* formatEventDescription(Career& career, int32_t event);
// The objective sentence of the race; null when the event has none.
const char* formatEventObjective(Career& career, int32_t event);

// What the race just run measured, for the result lines.
struct RaceMeasures {
    int32_t propHits = 0;
    int32_t raceTimeTicks = 0;  // 15 a second
    int32_t topSpeed = 0;       // model speed; km/h = x 135 / 160
    int32_t bonusPoints = 0;
    int32_t contacts = 0;
};

// The two result lines of an introduction event (before firstEvent); text
// 19 for any other. Without a race (null) they show fixed example values.
const char* formatResultLine1(Career& career, int32_t event, const RaceMeasures* race);
const char* formatResultLine2(Career& career, int32_t event, const RaceMeasures* race);

}  // namespace menus
