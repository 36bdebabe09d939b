#pragma once
// The game's modal dialog: a state pushed over any screen or the running
// race that darkens what lies below, slides a framed box in, shows a
// wrapped text with a tap-anywhere prompt or one or two buttons, reports
// the tapped one through a result pointer and closes itself.

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/game_state.h"
#include "core/text_manager.h"

namespace core {

// What a message box needs from a menu screen it opens over. The menu
// screens provide it; a state of the menu kind without it (the title
// screen) is laid over as the whole screen.
class MenuScreenControls {
public:
    // The screen width less a landscape tab bar.
    virtual int32_t menuContentWidth() const = 0;
    // Drops the selection and the pressed, hover and drag state of every region.
    virtual void clearPressed() = 0;
    virtual void clearLeaveDelay() = 0;

protected:
    ~MenuScreenControls() = default;
};

enum MessageStyle : int32_t {
    kMessageTapAnywhere = 0,
    kMessageTitled = 1,  // tap anywhere, the larger frame and a championship title
    kMessageYesNo = 2,
    kMessageOneButton = 3,
    kMessageLarge = 4,  // tap anywhere, the larger frame, the text from the left
};

// What a tap on each button writes through the result pointer.
enum MessageResult : int32_t {
    kMessageOpen = 0,  // written when the box opens
    kMessageTapped = 1,
    kMessageLeft = 2,
    kMessageRight = 3,
    kMessageButton = 4,
};

struct MessageBoxButton {
    int32_t left = 0, top = 0, right = -1, bottom = -1;  // inclusive; the empty one contains no point
    bool highlighted = false;                            // the pen is down on it
};

class MessageBoxState final : public GameState {
public:
    static constexpr size_t kTextCapacity = 1024;  // at most 1023 characters and the zero
    static constexpr int32_t kFadeSteps = 10;

    explicit MessageBoxState(GameApp& app);

    // Opens the box over the state below: the text is copied (cut to 1023
    // characters) and 0 written through the result pointer when there is one.
    void openMessageBox(int32_t style, const char* message, int32_t* result);

    // The button that carries the label text (32 and 33 the two buttons of
    // a question, 208 the single one), when the box's style shows it.
    const MessageBoxButton* buttonLabelled(TextId label) const;

    bool isKind(int32_t kind) const override { return kind == kKindMessageBox; }
    void update() override;
    void draw() override;
    void resume() override;
    void penDown() override { penIsDown = true; }
    void penUp() override { penIsDown = false; }

    bool open = false;  // a box that is not open pops itself at its next update
    int32_t messageStyle = kMessageTapAnywhere;
    int32_t boxPhase = 0;  // 0 opening, 1 waiting, 2 closing
    int32_t fadeStep = 0;  // 0..kFadeSteps
    std::array<char, kTextCapacity> text{};
    int32_t titleSlot = 0;  // style 1: the championship slot 0..9 named as the title; others none
    int32_t* resultPtr = nullptr;
    // left, top, right offset and bottom offset from the screen's corners
    std::array<int32_t, 4> portraitArea{};
    std::array<int32_t, 4> landscapeArea{};
    std::array<int32_t, 4> area{};  // x0, y0, x1, y1 of the current layout
    int32_t boxX = 0;
    int32_t boxY = 0;
    // [0] the whole screen, [1] and [2] the buttons of style 2, [3] the one of style 3
    std::array<MessageBoxButton, 4> buttons{};
    bool penIsDown = false;

private:
    // The state just under this box on the stack, or the top one while the
    // box is not pushed yet; null when there is none.
    GameState* stateBelow() const;
    void takeContentWidth(const GameState* below);
    void layout();
    void updateWaiting();
    void drawContents(int32_t x, int32_t fw, int32_t fh);

    bool drawing = false;  // guards against being drawn from inside its own draw
};

}  // namespace core
