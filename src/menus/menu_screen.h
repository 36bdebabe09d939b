#pragma once
// MenuScreen: the base of every menu screen. A screen keeps its own copies
// of a tab table and an item table; entering it makes one touch region per
// tab, item and extra widget (region k is zone k). A chosen item waits out
// a leave delay of 12 updates, blinking, before the screen acts on it. The
// layout follows the orientation: the tab bar lies along the bottom in
// portrait and stands down the right edge in landscape.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/game_state.h"
#include "core/message_box.h"
#include "core/text_manager.h"

namespace content {
struct SpriteBank;
}

namespace menus {

using core::MenuItem;
using core::TextId;

// Bits of MenuItem::flags that the menus read.
enum MenuItemFlag : int32_t {
    kItemDisabled = core::kMenuItemDisabled,  // touches pass through, the row is greyed
    kItemNoLabel = 0x20,
    kItemFromBank0 = 0x10000,  // the picture comes from bank 0, not the menu bank
    kItemFromBank20 = 0x20000,
    kItemFromBank18 = 0x80000,
    kItemBottomPair = 0x100000,  // items 32 and 33 side by side along the bottom
    kItemCornerRight = 0x200000,
    kItemCornerLeft = 0x400000,
};

constexpr int32_t kNoPicture = 0x20000;   // the frames word of an entry without a picture
constexpr int32_t kTableParam = 0x20000;  // word 3 of every table entry; nothing reads it

// A table entry: label text (also the command), flags, and the frames of
// its picture when normal and when selected. defineTables gives regions.
constexpr MenuItem menuItem(TextId textId, int32_t flags, int32_t normalFrame, int32_t litFrame) {
    return {0, textId, flags, kTableParam, normalFrame | litFrame << 8};
}

enum MenuPhase : int32_t {
    kPhaseFirst = 0,    // the next update goes on to kPhaseRunning and does nothing else
    kPhaseRunning = 1,  // commands are taken
    kPhaseLeaving = 2,  // a choice waits out the leave delay; commands are dropped
};

enum MenuEffect : int32_t {
    kEffectBack = 16,
    kEffectClick = 17,  // tab changes, toggles, slider steps and drags
    kEffectSelect = 19,
};

// Texts that are also commands.
enum MenuText : TextId {
    kTextStart = 255,
    kTextBack = 258,
    kTextResume = 304,
    kTextPrevious = 402,
    kTextNext = 403,
};

constexpr int32_t kLeaveDelay = 12;
constexpr int32_t kEnterNoMemory = -1;
constexpr int32_t kTitleBarHeight = 30;  // below headerOffset + this, a drag scrolls a list

// The scrolling background strip, shared by every screen so that it goes
// on from where the last screen left it.
struct BackgroundScroll {
    int32_t x = 0;
    int32_t y = 0;      // never changed
    int32_t frame = 0;  // 0 or 1
};
BackgroundScroll& backgroundScroll();

void playMenuEffect(core::GameApp& app, int32_t effect);

class MenuScreen : public core::MenuState, public core::MenuScreenControls {
public:
    static constexpr size_t kTextBufferSize = 388;

    explicit MenuScreen(core::GameApp& app);

    bool isKind(int32_t kind) const override { return kind == core::kKindMenuScreen; }
    // Builds the entries and their regions; kEnterNoMemory when there is
    // no room for them.
    int32_t enter() override;
    // Phase 0 goes on to phase 1; phase 1 runs the first-run questions and
    // the return to the career; phase 2 is the screen's own updateLeaving.
    void update() override;
    void draw() override;
    // The base layout; back to phase 0 with no choice and no focus.
    void resume() override;
    void onCommand(int32_t region, int32_t flags) override;
    void penUp() override;
    void penMove() override;
    void zonePressed(int32_t, int32_t) override {}
    void zoneReleased(int32_t region) override;
    void focusPrevious() override;
    void focusNext() override;
    void valueLeft() override {}
    void valueRight() override {}
    void close() override;

    int32_t menuContentWidth() const override { return contentWidth; }
    // No focus, and no region pressed, released or dragged.
    void clearPressed() override;
    void clearLeaveDelay() override { leaveDelay = 0; }

    // Regions are entry indices: tabs, then items, then extras.
    bool isItemDisabled(int32_t region) const;
    void disableItem(int32_t region);
    void enableItem(int32_t region);

    // The centre of the region of the tab or item labelled textId; false
    // when none is on the screen.
    bool itemCentre(TextId textId, int32_t& x, int32_t& y);

    virtual void drawBackground();
    virtual void drawTabBar();
    virtual void drawTitle();
    // The last item of the table, normally the back or corner button.
    virtual void drawLastItem();
    virtual void drawItem(int32_t index, uint32_t drawFlags);
    virtual void drawScrollArrows();
    // A bar 150 wide centred on (cx, cy), "less" and "more" buttons 85 to
    // either side and a knob; regions k * 3 after the items. Taps on the
    // buttons step the value, drags move it. A slider whose range or knob
    // leaves no room takes no value.
    void drawHorizontalSlider(int32_t k, bool enabled, int32_t cx, int32_t cy, int32_t min, int32_t max,
                              int32_t* value);
    // A knob travelling 120 pixels centred on cy; the region after the items.
    void drawVerticalSlider(int32_t cx, int32_t cy, int32_t min, int32_t max, int32_t* value);

    // Labels, written to textBuffer (which the next one overwrites).
    virtual const char* getItemText(TextId id);
    const char* formatTextLabel(TextId id, const char* text);
    const char* formatOnOffLabel(TextId id, bool on);
    const char* formatNumberLabel(TextId id, int32_t n);
    // The label text is a positional template whose one argument is the
    // magnitude of n in decimal.
    const char* formatTextWithNumber(TextId id, int32_t n);
    // The title "%s %d" of text 413 and the level.
    const char* formatLevelTitle(int32_t level);

    int32_t contentWidth = 0;  // the game-screen width, less the tab bar in landscape
    int32_t currentTab = -1;   // the tab drawn highlighted: the screen's own place; -1 none
    int32_t phase = kPhaseFirst;
    int32_t firstRowY = -1;    // -1: the rows are centred vertically
    int32_t headerOffset = 0;  // y of the title bar
    bool animatedBackground = false;
    int32_t quitAnswer = 0;  // the quit question's answer
    bool busy = false;       // touches and focus moves are ignored
    int32_t chosenId = -1;   // the command waiting out the leave delay; -1 none
    std::array<char, kTextBufferSize> textBuffer{};
    int32_t itemCount = 0;
    TextId titleTextId = core::kNoText;
    int32_t tabCount = 0;
    const MenuItem* tabTable = nullptr;   // the screen's own copy
    int32_t contentHeight = 0;            // the game-screen height, less the tab bar in portrait
    int32_t headerRegions = 0;            // 0 or 1; the title is narrowed beside it
    int32_t extraRegions = 0;             // sliders (three each) and the screen's own widgets
    const MenuItem* itemTable = nullptr;  // the screen's own copy
    int32_t leaveDelay = 0;               // 12 when an item is chosen, counted down by the update
    int32_t promptAnswer = 0;             // the tutorial question's answer
    int32_t scrollOffset = 0;             // -scrollRange..0
    int32_t scrollRange = 0;

protected:
    // The tables, their counts and the title; every screen's own.
    virtual void defineItems() = 0;
    // Every update of phase 2, while a choice waits out the leave delay.
    virtual void updateLeaving() {}
    // Places the screen's extra regions after the base layout.
    virtual void layoutExtras() {}
    // The main tab bar: pushes the tab's screen.
    virtual void onTabCommand(int32_t tab, int32_t flags);
    virtual void onSelectionChanged(int32_t, int32_t) {}
    // The career's level that title 413 shows; the career screens know it.
    virtual int32_t careerLevel() const { return 1; }

    // Takes the screen's own tables; regions follow their order, tabs from 0.
    void defineTables(std::span<MenuItem> tabs, std::span<MenuItem> items);
    std::span<const MenuItem> tabs() const { return {tabTable, static_cast<size_t>(tabCount)}; }
    std::span<const MenuItem> items() const { return {itemTable, static_cast<size_t>(itemCount)}; }

    // Phase 2: counts the delay down; true on the update that finds it run out.
    bool leaveDelayOver();
    // Phase 2 of a screen with a back item: once the delay has run out,
    // back pops the screen (deleting it) with its sound. True when another
    // choice is to be acted on now.
    bool choiceReady();
    // How a command starts: none outside phase 1 or for a negative region,
    // none either when it was a tab's and went to onTabCommand; else the
    // text of the item, or an extra region's index past the items.
    std::optional<TextId> commandId(int32_t region, int32_t flags);
    // Back to taking commands with nothing chosen, when a choice cannot
    // lead where it should.
    void cancelChoice();
    // The menu state's update: key navigation, which the menus never get.
    void menuUpdateStep() { core::MenuState::update(); }
    // The pen lies over the content below the title bar, where a drag
    // scrolls a list.
    bool penOverList() const;
    // A two-button question over this screen that writes its answer; false
    // when it cannot be opened.
    bool openQuestion(TextId text, int32_t* answer);

    content::SpriteBank* fontBank() const;  // plain and tab labels
    content::SpriteBank* menuBank() const;  // buttons, bars, tabs, arrows
    content::SpriteBank* bank(int32_t index) const;

private:
    struct Look {
        const core::TouchZone* zone = nullptr;
        int32_t cx = 0, cy = 0;
        int32_t frame = -1;  // -1 no picture
        bool selected = false;
        bool hidden = false;  // blinking out this frame
    };
    Look lookOf(int32_t index) const;
    void layoutTabBar(int32_t width, int32_t height, bool portrait);
    void layoutItems(int32_t width, int32_t height, bool portrait);
    void frameSize(int32_t frame, int32_t& width, int32_t& height) const;
    void drawItemLabel(const Look& look, int32_t region, uint32_t drawFlags);
    void quitGame();
    void runFirstRunQuestions();
    // Copies a text into textBuffer, cut to fit.
    const char* setText(const char* text);
};

}  // namespace menus
