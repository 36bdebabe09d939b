/*
 * Runs a dialog as a state on top of another one. Opening it resets the box, copies the text and
 * lays out the button rectangles; updates then take it through opening, waiting and closing, and
 * while it waits a pending tap is matched against those rectangles. Drawing lets the state below
 * draw first, then darkens it and slides the frame in, both driven by the fade step, so closing is
 * the opening played backwards. The state below is looked up at each use and not stored.
 */
#include "core/message_box.h"

#include <algorithm>
#include <cstring>

#include "content/bank_text.h"
#include "content/canvas2d.h"
#include "content/sprite_bank.h"
#include "content/sprite_font.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/ui_helpers.h"
#include "menus/career_tables.h"
#include "race/race_session.h"

namespace core {
namespace {

constexpr int32_t kBoxBank = 15;
constexpr int32_t kButtonBank = 21;
constexpr int32_t kTextFont = 22;
constexpr int32_t kTapIconFrame = 61;
constexpr int32_t kButtonFrame = 62;
constexpr int32_t kLitButtonFrame = 63;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr int32_t kCentred = content::kAnchorCentreX | content::kAnchorCentreY;
constexpr int32_t kEffectClick = 16;
constexpr int32_t kEffectSelect = 19;
// The label of each button: none for the whole screen, yes, no, and the
// single button.
constexpr std::array<TextId, 4> kButtonLabels = {kNoText, 32, 33, 208};

bool contains(const MessageBoxButton& b, int32_t x, int32_t y) {
    const int32_t rect[4] = {b.left, b.top, b.right, b.bottom};
    return pointInRect(rect, x, y);
}

void place(MessageBoxButton& b, int32_t left, int32_t top, int32_t width, int32_t height) {
    b.left = left;
    b.top = top;
    b.right = left + width;
    b.bottom = top + height;
}

// MenuScreenControls is not a base of GameState, so this casts across to another base of the same
// object. The result is null for a state without that interface and for a null state.
MenuScreenControls* menuControls(GameState* state) {
    return dynamic_cast<MenuScreenControls*>(state);
}

bool tapsAnywhere(int32_t style) {
    return style == kMessageTapAnywhere || style == kMessageTitled || style == kMessageLarge;
}

// The frame drawn with its anchor on the button's centre, and a label over it.
void drawButton(const content::SpriteBank* bank, content::SpriteBank* font, const MessageBoxButton& b, int32_t frame,
                TextId label) {
    const int32_t cx = (b.left + b.right) / 2;
    const int32_t cy = (b.top + b.bottom) / 2;
    if (bank != nullptr) {
        content::drawBankFrame(*bank, frame, cx, cy, 0);
    }
    if (font != nullptr) {
        drawTextId(*font, label, cx, cy, kCentred);
    }
}

}  // namespace

MessageBoxState::MessageBoxState(GameApp& owner) : GameState(owner) {}

// Finds a button by its text, but just among those the style shows: 1 and 2 for a question, 3 for
// the single button. The tap-anywhere styles give null for every label.
const MessageBoxButton* MessageBoxState::buttonLabelled(TextId label) const {
    const bool question = messageStyle == kMessageYesNo;
    for (size_t i = 1; i < buttons.size(); ++i) {
        const bool shown = question ? i != 3 : (messageStyle == kMessageOneButton && i == 3);
        if (shown && kButtonLabels[i] == label) {
            return &buttons[i];
        }
    }
    return nullptr;
}

GameState* MessageBoxState::stateBelow() const {
    // A box not pushed yet opens over the top state.
    return app.states.indexOf(this) < 0 ? app.states.top() : app.states.below(this);
}

void MessageBoxState::takeContentWidth(const GameState* below) {
    const auto* controls = dynamic_cast<const MenuScreenControls*>(below);
    if (below != nullptr && below->isKind(kKindMenuScreen) && controls != nullptr) {
        // Stored as an offset from the right edge: a content width of 280 on a 320 screen gives
        // -40, which layout turns back into 280, so the box is centred on the content and not on
        // the tab bar. Portrait has no such offset.
        landscapeArea[2] = controls->menuContentWidth() - display().gameWidth;
    }
}

// Call this before or after pushing the box; stateBelow handles both. The result pointer is kept
// and written again at the tap, so its target must live until then. titleSlot is not reset here.
void MessageBoxState::openMessageBox(int32_t style, const char* message, int32_t* result) {
    // bounded: a style no tap can close would hold the game for good
    messageStyle = style >= kMessageTapAnywhere && style <= kMessageLarge ? style : kMessageTapAnywhere;
    boxPhase = 0;
    fadeStep = 0;
    resultPtr = result;
    if (resultPtr != nullptr) {
        *resultPtr = kMessageOpen;
    }
    // bounded: the text is cut to what the box holds
    const size_t length = message != nullptr ? strnlen(message, kTextCapacity - 1) : 0;
    // A null message has length 0 and leaves an empty text.
    std::memcpy(text.data(), message != nullptr ? message : "", length);
    text[length] = '\0';
    portraitArea = {};
    landscapeArea = {};
    // Layout places the buttons of the current style and never clears the others, so they are
    // emptied here; an empty one cannot be hit.
    buttons = {};
    open = true;
    GameState* below = stateBelow();
    if (below != nullptr && below != this) {
        takeContentWidth(below);
        MenuScreenControls* controls = menuControls(below);
        if (controls != nullptr && (below->isKind(kKindMenuScreen) || below->isKind(kKindPauseMenu))) {
            // A choice in progress below is dropped.
            controls->clearPressed();
            controls->clearLeaveDelay();
        }
    }
    // Comes last because it reads the style and the landscape offset set above.
    layout();
}

void MessageBoxState::layout() {
    const int32_t w = display().gameWidth;
    const int32_t h = display().gameHeight;
    const std::array<int32_t, 4>& a = isPortrait(app) ? portraitArea : landscapeArea;
    area = {a[0], a[1], w + a[2], h + a[3]};
    int32_t fw = 0;
    int32_t fh = 0;
    bankFrameSize(content::loadedBank(app.spriteSet, kBoxBank), 0, fw, fh);
    // Centres the frame in the area: from 0 to 280 with a frame 200 wide, boxX is 40.
    boxX = (area[2] - fw + area[0]) / 2;
    boxY = (area[3] - fh + area[1]) / 2;
    int32_t bw = 0;
    int32_t bh = 0;
    bankFrameSize(content::loadedBank(app.spriteSet, kButtonBank), kButtonFrame, bw, bh);
    const int32_t by = boxY + fh - 45;
    if (tapsAnywhere(messageStyle)) {
        // Covers the whole screen, so a tap anywhere hits it.
        buttons[0] = {0, 0, w, h, false};
    } else if (messageStyle == kMessageYesNo) {
        place(buttons[1], boxX + 20, by, bw, bh);
        place(buttons[2], boxX + fw - bw - 20, by, bw, bh);
    } else if (messageStyle == kMessageOneButton) {
        place(buttons[3], boxX + (fw - bw) / 2, by, bw, bh);
    }
}

void MessageBoxState::update() {
    // A box that was pushed without being opened removes itself here, so it cannot block the
    // states below.
    if (!open) {
        app.states.popState();
        return;
    }
    switch (boxPhase) {
        case 0:
            // The tenth update brings fadeStep to 10 and starts the waiting phase.
            if (++fadeStep >= kFadeSteps) {
                boxPhase = 1;
            }
            break;
        case 1:
            updateWaiting();
            break;
        default:
            // The old value is tested before it is lowered, so closing from 10 also takes ten
            // updates, the last with fadeStep at 1.
            if (fadeStep-- <= 1) {
                open = false;
                app.states.popState();  // deletes this box
                return;
            }
            break;
    }
}

void MessageBoxState::updateWaiting() {
    const PointerEvent& pen = stylus().pointer;
    // Starts at 1 because the whole-screen button has no lit look.
    for (size_t i = 1; i < buttons.size(); ++i) {
        buttons[i].highlighted = penIsDown && contains(buttons[i], pen.x, pen.y);
    }
    if (app.tap.tapCountdown <= 0) {
        return;
    }
    struct Choice {
        size_t button;
        int32_t result;
    };
    static constexpr Choice kOrder[] = {
        {0, kMessageTapped}, {3, kMessageButton}, {1, kMessageLeft}, {2, kMessageRight}};
    for (const Choice& choice : kOrder) {
        // Buttons the style does not use are empty and fail this test. A tap that hits none leaves
        // the box waiting.
        if (!contains(buttons[choice.button], app.tap.tapX, app.tap.tapY)) {
            continue;
        }
        // Uses up the tap, so that a state which tests the countdown afterwards does not act on it
        // too.
        app.tap.tapCountdown = 0;
        boxPhase = 2;
        // The answer is written at the tap, while the box still has its closing slide to run, so
        // the caller can see it before the box is gone.
        if (resultPtr != nullptr) {
            *resultPtr = choice.result;
        }
        // No sound is played once the race session has passed its racing phase; a box without a
        // session does play one.
        const bool racePastRacing = app.raceSession && app.raceSession->view.phase > race::kPhaseRacing;
        if (!racePastRacing) {
            app.audio.soundEffects.playEffect(choice.button == 1 ? kEffectSelect : kEffectClick, false);
        }
        return;
    }
}

void MessageBoxState::draw() {
    // bounded: a box drawn from inside its own draw (a cycle through the
    // states below) draws nothing the second time
    if (!open || drawing) {
        return;
    }
    drawing = true;
    GameState* below = stateBelow();
    if (below != nullptr && below != this) {
        below->draw();
    }
    const int32_t w = display().gameWidth;
    const int32_t h = display().gameHeight;
    content::SpriteBank* font = content::loadedBank(app.spriteSet, kTextFont);
    // Blackened after the state below has drawn, because the bank is shared: the loading screen
    // writes its tips with the same font.
    if (font != nullptr) {
        font->savedColour = font->colour;
        font->colour = kOpaqueBlack;
    }
    // The darkness is the alpha in the top byte: step 10 gives 100, or 0x64000000.
    const int32_t darkness = std::clamp(10 * fadeStep, 0, 255);
    app.spriteSet.canvas.colour = static_cast<uint32_t>(darkness) << 24;
    content::blendRect2D(app.spriteSet.canvas, 0, 0, w, h);
    const content::SpriteBank* frames = content::loadedBank(app.spriteSet, kBoxBank);
    int32_t fw = 0;
    int32_t fh = 0;
    bankFrameSize(frames, 0, fw, fh);
    // bounded: at fade step 0 the box is wholly off the screen, and its
    // slide would divide by zero
    if (fadeStep > 0) {
        const int32_t slide = fw - 10 * fw / fadeStep;  // -9 fw at step 1, in place at step 10
        const bool large = messageStyle == kMessageTitled || messageStyle == kMessageLarge;
        int32_t x = boxX;
        // The larger frame is taken as 12/10 of the plain one, so 200 becomes 240, and it is
        // centred again across the area while its top stays at boxY. The slide still uses the
        // plain width.
        if (large) {
            fw = fw * 12 / 10;
            fh = fh * 12 / 10;
            x = (area[2] - fw + area[0]) / 2;
        }
        if (frames != nullptr) {
            content::drawBankFrame(*frames, large ? 1 : 0, x + slide, boxY, 0);
        }
        // Text and buttons appear just in the waiting phase, when fadeStep is 10 and the slide is
        // 0, so they are drawn at x without it.
        if (boxPhase == 1) {
            drawContents(x, fw, fh);
        }
    }
    if (font != nullptr) {
        font->savedColour = font->colour;
        // Without this the black would stay in the shared font for whatever draws with it next.
        font->colour = content::kNoTint;
    }
    drawing = false;
}

void MessageBoxState::drawContents(int32_t x, int32_t fw, int32_t fh) {
    content::SpriteBank* font = content::loadedBank(app.spriteSet, kTextFont);
    const content::SpriteBank* icons = content::loadedBank(app.spriteSet, kButtonBank);
    // Lifts the text by 20 to make room for the row of buttons: with boxY 60 and a frame 120 high
    // its centre is at 100 instead of 120.
    const int32_t t = messageStyle == kMessageYesNo || messageStyle == kMessageOneButton ? 20 : 0;
    if (font != nullptr) {
        if (messageStyle == kMessageTitled) {
            const int32_t title = menus::championshipTextId(titleSlot);
            if (title != kNoText) {
                drawTextId(*font, title, x + 25, boxY + 15, 0);
            }
        }
        if (messageStyle == kMessageLarge) {
            // kept: the wrap width takes off the box's position as well
            drawWrapped(*font, text.data(), fw - x - 25, x + 25, boxY + fh / 2 - t, content::kAnchorCentreY);
        } else {
            const int32_t lower = messageStyle == kMessageTitled ? 7 : 0;
            drawWrapped(*font, text.data(), fw - 20, x + fw / 2, boxY + fh / 2 - t + lower, kCentred);
        }
    }
    if (tapsAnywhere(messageStyle)) {
        if (icons != nullptr) {
            content::drawBankFrame(*icons, kTapIconFrame, x + 2, boxY + 2, 0);
        }
        return;
    }
    // The button labels keep the font's own colours.
    if (font != nullptr) {
        font->colour = content::kNoTint;
    }
    if (messageStyle == kMessageOneButton) {
        drawButton(icons, font, buttons[3], kButtonFrame, kButtonLabels[3]);
    } else {
        // The two buttons of a question light up under the pen; the single button above keeps its
        // plain frame.
        for (const size_t i : {size_t{1}, size_t{2}}) {
            drawButton(icons, font, buttons[i], buttons[i].highlighted ? kLitButtonFrame : kButtonFrame,
                       kButtonLabels[i]);
        }
    }
}

void MessageBoxState::resume() {
    if (open) {
        GameState* below = stateBelow();
        if (below != nullptr && below != this) {
            // The state below goes first, since resuming may change its content width, which is
            // read again here before the layout.
            below->resume();
            if (below->isKind(kKindMenuScreen) && dynamic_cast<MenuScreenControls*>(below) != nullptr) {
                landscapeArea = {0, 0, 0, 0};
                takeContentWidth(below);
            }
        }
    }
    layout();
}

}  // namespace core
