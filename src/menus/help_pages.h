#pragma once
// The help pages: a carousel over a run of language texts. Each page is a
// heading, body texts, and a closing text "~".

#include <array>
#include <cstdint>

#include "menus/carousel_screen.h"

namespace menus {

class HelpPagesScreen final : public CarouselScreen {
public:
    // The page count is always three, whatever the run holds.
    HelpPagesScreen(core::GameApp& app, TextId title, TextId first);

    void draw() override;
    void drawArrows(int32_t dx, int32_t dy) override;

    TextId firstText = 0;  // where the run of pages starts

protected:
    void defineItems() override;

private:
    void drawPage(content::SpriteBank& font);

    TextId helpTitle;
    std::array<MenuItem, 4> itemList;
};

// The heading of a page: the text after the page-th "~" of the run from
// firstText; kNoText when the run ends before it. A run ends with its
// bank's texts even without a closing "~".
TextId helpPageHeading(TextId firstText, int32_t page);

// Null when the screen cannot be allocated. The page count passed is not
// used: the pages are always three.
core::GameState* createHelpPages(core::GameApp& app, TextId title, TextId firstText, int32_t pageCount);

}  // namespace menus
