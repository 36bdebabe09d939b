#include "menus/help_pages.h"

#include <array>
#include <cstring>

#include "content/bank_text.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/ui_helpers.h"
#include "menus/carousel_screen.h"

namespace menus {
namespace {

constexpr int32_t kPageFont = 22;
constexpr int32_t kPageLineSpacing = 4;
constexpr int32_t kPageCount = 3;
constexpr TextId kControlsRun = 470;
constexpr TextId kControlsPage = 483;  // the one page of the controls help
constexpr const char* kPageEnd = "~";

enum ArrowFrame : int32_t { kPreviousArrow = 54, kNextArrow = 56 };

class HelpPagesScreen final : public CarouselScreen {
public:
    HelpPagesScreen(core::GameApp& owner, TextId title, TextId first) : CarouselScreen(owner), helpTitle(title) {
        firstText = first;
        count = kPageCount;  // kept: always three pages, whatever the run holds
        current = 0;
    }

    void draw() override;
    void drawArrows(int32_t dx, int32_t dy) override {
        placeArrow(1, kPreviousArrow, dx + 25, headerOffset + dy + 46, 0);
        placeArrow(2, kNextArrow, contentWidth - dx - 25, headerOffset + dy + 46, 0);
    }

    TextId firstText = 0;  // where the run of pages starts

protected:
    void defineItems() override {
        defineTables({}, itemList);
        titleTextId = helpTitle;
        headerRegions = 1;
        currentTab = 3;
    }

private:
    // bounded: a run without its closing "~" ends with its bank, so the
    // search and the body stop there
    bool inRun(TextId id) const { return id >> 10 == firstText >> 10 && core::hasText(id); }
    static bool isPageEnd(TextId id) { return std::strcmp(core::getText(id), kPageEnd) == 0; }
    void drawPage(content::SpriteBank& font);

    TextId helpTitle;
    std::array<MenuItem, 4> itemList = {
        menuItem(kTextStart, 0, 1, 2),  // hidden: the help has no race to start
        menuItem(kTextPrevious, 0, 1, 2),
        menuItem(kTextNext, 0, 1, 2),
        menuItem(kTextBack, 0, 7, 8),
    };
};

void HelpPagesScreen::draw() {
    MenuScreen::drawBackground();
    if (firstText == kControlsRun || firstText == kControlsPage) {
        // kept: the controls help always shows its one page, without arrows
        firstText = kControlsPage;
        current = 0;
    } else {
        drawArrows(0, 0);
    }
    drawTitle();
    drawLastItem();
    hideZone(0);
    if (content::SpriteBank* font = bank(kPageFont)) {
        const int32_t spacing = font->lineSpacing;
        font->colour = content::kNoTint;
        font->lineSpacing = kPageLineSpacing;
        drawPage(*font);
        font->lineSpacing = spacing;
    }
}

void HelpPagesScreen::drawPage(content::SpriteBank& font) {
    TextId id = firstText;
    for (int32_t passed = 0; passed < current && inRun(id); ++id) {
        passed += isPageEnd(id) ? 1 : 0;
    }
    if (!inRun(id)) {
        return;  // an empty page
    }
    const int32_t width = core::display().gameWidth;
    const char* heading = core::getText(id);
    content::drawTextRange(font, heading, width / 2, headerOffset + 40, content::kAnchorCentreX, 0,
                           static_cast<int32_t>(std::strlen(heading)) - 1, 0);
    const int32_t lineHeight = font.moduleCount > 0 ? font.moduleHeight[0] : 0;
    int32_t y = headerOffset + 80;
    for (++id; inRun(id) && !isPageEnd(id); ++id) {
        const int32_t lines =
            core::drawWrapped(font, core::getText(id), width - 20, width / 2, y, content::kAnchorCentreX);
        y += (lineHeight + font.lineSpacing) * lines + 10;
    }
}

}  // namespace

core::GameState* createHelpPages(core::GameApp& app, TextId title, TextId firstText, int32_t) {
    return new HelpPagesScreen(app, title, firstText);
}

}  // namespace menus
