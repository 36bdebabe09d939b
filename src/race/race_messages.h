#pragma once
// The race's centred messages: the bonus message that banks a bonus into
// the score, the timed icon and the countdown digits.

#include <cstdint>

namespace race {

class RaceSession;

// The "sprites.bar" sprite that holds the countdown: frame (step - 3) + 4k
// for steps 3 to 6 ("3", "2", "1", the start) and fade stages k = 0 to 3.
constexpr int32_t kCountdownSprite = 6;

// Once per race tick: when fewer than 2 frames of the last message remain,
// the first bonus waiting becomes the message and is added to the score.
void buildBonusMessage(RaceSession& session);
// Once per frame while the message lasts: fades it in over its 20 frames.
void drawBonusMessage(RaceSession& session);
void drawTimedIcon(RaceSession& session);
// While the countdown runs: the digit of the step, fading in.
void drawCountdown(RaceSession& session);
// The countdown frame of a step (3 to 6) and its ticks left (1 to 7).
int32_t countdownFrame(int32_t step, int32_t ticks);
// The blend-level field of the draw flags (bits 16 to 20) for a value 0..255.
uint32_t blendLevelFlags(int32_t value);

}  // namespace race
