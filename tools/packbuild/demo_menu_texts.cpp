#include "packbuild/demo_menu_texts.h"

namespace packbuild {

const std::vector<DemoText>& demoMenuTexts() {
    // Texts are Windows-1252, written here in octal: \347 is a small c with
    // cedilla, \361 a small n with tilde. A help page is a heading, its body
    // texts and a "~".
    static const std::vector<DemoText> texts = {
        {23, "English"},
        {24, "Fran\347ais"},
        {25, "Deutsch"},
        {26, "Espa\361ol"},
        {27, "Italiano"},
        // How to play: three pages.
        {575, "Racing"},
        {576, "Touch the left or right side of the screen to steer."},
        {577, "Touch the bottom of the screen to brake. The car keeps its speed up by itself."},
        {578, "~"},
        {579, "Career"},
        {580, "Win events to earn money, new cars and trophies."},
        {581, "Every month brings new events. Finish them to reach the next level."},
        {582, "~"},
        {583, "Options"},
        {584, "Change the volumes, the controls and the language in the options."},
        {585, "The driving help keeps the car on the road while you learn."},
        {586, "~"},
        // Controls: one page.
        {470, "Controls"},
        {483, "Controls"},
        {484, "Steer: touch the left or the right side of the screen."},
        {485, "Brake: touch the bottom of the screen, between the two sides."},
        {486, "Pause: leave the game's window, and come back to go on."},
        {487, "~"},
        {495, "How to play"},
        // The credits, scrolling; 531 is filled with the version.
        {530, "Ostravel"},
        {531, "Version %s"},
        {532, "Made by"},
        {533, "The Ostravel team"},
        {534, "Pictures, fonts and sounds"},
        {535, "Drawn by our own tools"},
        {536, "Thanks to"},
        {537, "Everyone who plays"},
        {538, "Thank you for playing!"},
    };
    return texts;
}

}  // namespace packbuild
