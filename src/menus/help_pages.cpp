/*
 * Shows help as pages cut out of consecutive language texts, using the carousel's page index and
 * arrows. No table of pages exists: each draw walks the run from firstText, counting closing texts
 * until it reaches the current page, then draws the heading and the bodies up to the next closing
 * text. The controls help is the exception, pinned to a single page without arrows.
 */
#include "menus/help_pages.h"

#include <cstring>

#include "content/bank_text.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/ui_helpers.h"
#include "menus/menu_frames.h"

namespace menus {
namespace {

constexpr int32_t kPageFont = 22;
constexpr int32_t kPageLineSpacing = 4;
constexpr int32_t kPageCount = 3;
constexpr TextId kControlsRun = 470;
constexpr TextId kControlsPage = 483;  // the one page of the controls help
constexpr const char* kPageEnd = "~";

// bounded: a run without its closing "~" ends with its bank, so the page
// search and the body stop there
bool inRun(TextId first, TextId id) {
    // The bits above the low ten number the bank, so a bank spans 1024 ids: a run from 575 can
    // reach id 1023 at most, since 1024 >> 10 is 1.
    return id >> 10 == first >> 10 && core::hasText(id);
}

bool isPageEnd(TextId id) {
    return std::strcmp(core::getText(id), kPageEnd) == 0;
}

}  // namespace

TextId helpPageHeading(TextId firstText, int32_t page) {
    TextId id = firstText;
    // The id moves on once more after the last closing text, landing on the heading. For page 1 of
    // a run from 575 with "~" at 577, passed becomes 1 there and the answer is 578; page 0 skips
    // the loop.
    for (int32_t passed = 0; passed < page && inRun(firstText, id); ++id) {
        passed += isPageEnd(id) ? 1 : 0;
    }
    return inRun(firstText, id) ? id : core::kNoText;
}

HelpPagesScreen::HelpPagesScreen(core::GameApp& owner, TextId title, TextId first)
    : CarouselScreen(owner),
      firstText(first),
      helpTitle(title),
      itemList{
          menuItem(kTextStart, 0, 1, 2),  // hidden: the help has no race to start
          menuItem(kTextPrevious, 0, 1, 2),
          menuItem(kTextNext, 0, 1, 2),
          menuItem(kTextBack, 0, 7, 8),
      } {
    count = kPageCount;  // kept: always three pages, whatever the run holds
    current = 0;
}

void HelpPagesScreen::defineItems() {
    defineTables({}, itemList);
    titleTextId = helpTitle;
    headerRegions = 1;
    currentTab = 3;
}

void HelpPagesScreen::drawArrows(int32_t dx, int32_t dy) {
    placeArrow(1, kPreviousArrow, dx + 25, headerOffset + dy + 46, 0);
    placeArrow(2, kNextArrow, contentWidth - dx - 25, headerOffset + dy + 46, 0);
}

void HelpPagesScreen::draw() {
    MenuScreen::drawBackground();
    // Both ids are tested because the first draw rewrites 470 to 483, and later draws must still
    // take this branch.
    if (firstText == kControlsRun || firstText == kControlsPage) {
        // kept: the controls help always shows its one page, without arrows
        firstText = kControlsPage;
        // An arrow command could have moved the page since the last draw; the page must be 0 for
        // the search to start and end at firstText.
        current = 0;
    } else {
        drawArrows(0, 0);
    }
    drawTitle();
    drawLastItem();
    hideZone(0);
    if (content::SpriteBank* font = bank(kPageFont)) {
        // The font bank outlives this call, so its own spacing is saved and put back after the
        // page has used another.
        const int32_t spacing = font->lineSpacing;
        font->colour = content::kNoTint;
        font->lineSpacing = kPageLineSpacing;
        drawPage(*font);
        font->lineSpacing = spacing;
    }
}

void HelpPagesScreen::drawPage(content::SpriteBank& font) {
    TextId id = helpPageHeading(firstText, current);
    if (id == core::kNoText) {
        return;  // an empty page
    }
    const int32_t width = core::display().gameWidth;
    const char* heading = core::getText(id);
    content::drawTextRange(font, heading, width / 2, headerOffset + 40, content::kAnchorCentreX, 0,
                           static_cast<int32_t>(std::strlen(heading)) - 1, 0);
    const int32_t lineHeight = font.moduleCount > 0 ? font.moduleHeight[0] : 0;
    int32_t y = headerOffset + 80;
    for (++id; inRun(firstText, id) && !isPageEnd(id); ++id) {
        const int32_t lines =
            core::drawWrapped(font, core::getText(id), width - 20, width / 2, y, content::kAnchorCentreX);
        // Moves on by the lines actually wrapped plus a gap of 10: three lines of height 12 with
        // spacing 4 advance y by 58.
        y += (lineHeight + font.lineSpacing) * lines + 10;
    }
}

core::GameState* createHelpPages(core::GameApp& app, TextId title, TextId firstText, int32_t) {
    return new HelpPagesScreen(app, title, firstText);
}

}  // namespace menus
