// The texts the menus show are in the demo data set's table, and the
// credits fill their one format with their one text.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "menus/credits_screen.h"
#include "menus/menu_fixture.h"
#include "packbuild/demo_texts.h"

namespace {

TEST(MenuTextsTest, EveryTextTheMenusShowIsInTheDemoTexts) {
    std::map<int32_t, std::string> texts;
    for (const packbuild::DemoText& t : packbuild::demoTexts()) {
        texts[t.id] = t.text;
    }
    const int32_t shown[] = {
        20,  23,  24,  25,  26,  27,  32,  33,  137, 138, 139, 140, 141,  142,  144,  249,  254,
        255, 258, 402, 403, 413, 430, 434, 470, 483, 495, 530, 531, 532,  533,  534,  535,  536,
        537, 538, 575, 576, 577, 578, 579, 580, 581, 582, 583, 584, 1054, 1055, 4143, 4144,
    };
    for (const int32_t id : shown) {
        EXPECT_FALSE(texts[id].empty()) << id;
    }
}

class CreditsFormatTest : public menus_testing::MenuFixture {};

TEST_F(CreditsFormatTest, TheVersionLineTakesOnlyItsOneText) {
    useTexts({{531, "Version %s, %s, %d and %n%%"}});
    app().states.pushState(menus::createCreditsScreen(app()));
    ticks(3);  // drawn under the sanitizers: nothing is read past the one argument
    EXPECT_NE(dynamic_cast<menus::CreditsScreen*>(top()), nullptr);
}

}  // namespace
