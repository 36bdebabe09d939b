/*
 * Banks the player's waiting bonuses one at a time and draws the race's centred text and sprites.
 * buildBonusMessage fills session.bonusMessage and starts its timer; drawBonusMessage shows the
 * text and counts that timer down, which in turn lets the next bonus through. The bonus text and
 * the countdown digits fade in by turning their remaining time into a value for blendLevelFlags.
 */
#include "race/race_messages.h"

#include <array>

#include "base/text_format.h"
#include "content/bank_text.h"
#include "content/sprite.h"
#include "content/sprite_bank.h"
#include "content/wrap_table.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/text_manager.h"
#include "core/ui_helpers.h"
#include "race/race_hud.h"
#include "race/race_session.h"
#include "race/timed_icon.h"
#include "sim/car.h"

namespace race {
namespace {

constexpr core::TextId kPointsText = 1355;
constexpr int32_t kBonusWrapWidth = 240;
constexpr int32_t kBonusY = 85;
constexpr int32_t kBonusLineSpacing = 6;

// Sets the message for a bonus and banks it: "label\nvalue points".
void showBonus(RaceSession& session, sim::Car& car, core::TextId label, int32_t& bonus) {
    // bonus refers to the car's own field, so the text and the score must take its value before it
    // is zeroed; the zero keeps it from being banked again.
    BonusMessage& m = session.bonusMessage;
    m.bonusTimer = kBonusFrames;
    m.bonusText.fill('\0');
    base::formatText(m.bonusText.data(), m.bonusText.size(), "%s\n%d %s",
                     {core::getText(label), bonus, core::getText(kPointsText)});
    car.score += bonus;
    bonus = 0;
}

}  // namespace

uint32_t blendLevelFlags(int32_t value) {
    // The low three bits drop out and the top five land in bits 16 to 20: 255 gives 248 << 13 =
    // 0x1F0000, level 31.
    return static_cast<uint32_t>(value & 248) << 13;
}

int32_t countdownFrame(int32_t step, int32_t ticks) {
    // Integer division pairs the ticks: step 3 gives frame 0 at 7 ticks, 4 at 6 and 5, 8 at 4 and
    // 3, 12 at 2 and 1.
    return step - 4 * ((ticks - 1) / 2) + 9;
}

void buildBonusMessage(RaceSession& session) {
    sim::Car* car = playerCar(session);
    if (car == nullptr || session.bonusMessage.bonusTimer >= 2 || session.app == nullptr) {
        return;
    }
    // One bonus a call, in this order; the others keep their values and wait. Drift is held back
    // until the slide angle is 0, and driftTotal is added first because showBonus clears
    // driftScore.
    if (car->slideAngle == 0 && car->driftScore != 0) {
        session.statistics.driftTotal += car->driftScore;
        showBonus(session, *car, 4203, car->driftScore);
    } else if (car->speedBonus != 0) {
        showBonus(session, *car, 4215, car->speedBonus);
    } else if (!session.app->raceSetup.twoPlayerRace && car->overtakeBonus != 0) {
        showBonus(session, *car, 4219, car->overtakeBonus);
    } else if (car->lapRecordBonus != 0) {
        showBonus(session, *car, 4214, car->lapRecordBonus);
    } else {
        return;
    }
    // The bonuses are tested against zero, not for their sign, so a negative one could take the
    // score below 0.
    if (car->score < 0) {
        car->score = 0;
    }
}

void drawBonusMessage(RaceSession& session) {
    BonusMessage& m = session.bonusMessage;
    content::SpriteBank* font = content::loadedBank(session.app->spriteSet, kRaceMessageFont);
    if (playerCar(session) == nullptr || m.bonusTimer <= 0) {
        return;
    }
    if (font != nullptr) {
        // The wider spacing is set on the loaded bank itself, so it is put back after drawing;
        // otherwise it would grow with every frame of the message.
        const int32_t spacing = font->lineSpacing;
        font->lineSpacing += kBonusLineSpacing;
        core::WrappedLines lines{};
        content::wrapText(*font, m.bonusText.data(), lines, kBonusWrapWidth);
        content::drawWrappedText(*font, m.bonusText.data(), lines, core::display().gameWidth / 2, kBonusY,
                                 content::kAnchorCentreX | content::kAnchorCentreY,
                                 blendLevelFlags((kBonusFrames - m.bonusTimer) * 255 / kBonusFrames));
        font->lineSpacing = spacing;
    }
    // Counts down even when the font is not loaded, or buildBonusMessage would never bank another
    // bonus.
    --m.bonusTimer;
}

void drawTimedIcon(RaceSession& session) {
    const TimedIcon& icon = session.timedIcon;
    const content::SpriteBank* bank = content::loadedBank(session.app->spriteSet, kIconBank);
    if (icon.shown && icon.iconVisible && bank != nullptr) {
        content::drawBankFrame(*bank, icon.frame, icon.x, icon.y, 0);
    }
}

void drawCountdown(RaceSession& session) {
    const int32_t s = session.view.countdownStep;
    const int32_t t = session.view.countdownTicks;
    content::Sprite* sprite = content::loadedSprite(session.app->spriteSet, kCountdownSprite);
    if (s < 3 || s > 6 || t < 1 || t > 7 || sprite == nullptr) {
        return;
    }
    const int32_t f = countdownFrame(s, t);
    if (f >= sprite->frameCount) {
        return;
    }
    const int32_t w = sprite->frameRects[4 * f + 2];
    const int32_t h = sprite->frameRects[4 * f + 3];
    const core::Display& d = core::display();
    // The fade runs from 36 (level 4) at 7 ticks to 255 (level 31) at 1 tick.
    const uint32_t flags = blendLevelFlags((8 - t) * 255 / 7);
    for (int32_t k = 0; k < sprite->frameModuleCounts[f]; ++k) {
        content::drawSpriteFrame(*sprite, f, k, (d.gameWidth - w) / 2, (d.gameHeight - h) / 2, flags);
    }
}

}  // namespace race
