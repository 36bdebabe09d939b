/*
 * Gives menu tests a running app over the demo data, with its texts, sprite banks and sounds
 * loaded and an empty state stack. Input is only dispatched here: a tap takes effect when the test
 * next ticks the app. TestScreen hands its wanted values to the menu code as it enters and notes
 * the commands it acts on, while NoMemory swaps the process-wide allocation hooks for as long as
 * it lives. Replaced texts go through a language pack file that is written and then loaded.
 */
#include "menus/menu_fixture.h"

#include "audio/sound_effects.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/input.h"
#include "core/settings.h"
#include "core/sprite_needs.h"
#include "core/text_manager.h"
#include "packbuild/demo_texts.h"
#include "packbuild/language_pack_writer.h"
#include "platform/headless.h"

namespace menus_testing {

// The hooks in use are saved before the body replaces them.
NoMemory::NoMemory() : saved(base::allocHooks()) {
    base::allocHooks() = {[](size_t) -> void* { return nullptr; }, base::defaultFree};
}

NoMemory::~NoMemory() {
    base::allocHooks() = saved;
}

// Returning to the running phase in place of opening another screen lets one test screen take
// several commands in a row.
void TestScreen::updateLeaving() {
    if (leaveDelayOver()) {
        acted.push_back(chosenId);
        phase = menus::kPhaseRunning;
    }
}

void TestScreen::resume() {
    ++resumes;
    MenuScreen::resume();
}

// The widgets come last, so they lie over the finished screen.
void TestScreen::draw() {
    MenuScreen::draw();
    if (drawWidgets) {
        drawWidgets(*this);
    }
}

void TestScreen::defineItems() {
    defineTables(tabList, itemList);
    currentTab = wantedTab;
    headerRegions = wantedHeaderRegions;
    extraRegions = wantedExtraRegions;
    titleTextId = wantedTitle;
    headerOffset = wantedHeaderOffset;
}

void TestScreen::layoutExtras() {
    for (const auto& place : extraPlaces) {
        setZoneRect(place[0], place[1], place[2], place[3], place[4]);
    }
}

void MenuFixture::SetUp() {
    DemoAppFixture::SetUp();
    app().states.clearStates();  // not the splash
    core::GameSettings& settings = core::getSettings();
    settings.language = 0;
    settings.promptFlags[core::kTutorialAsked] = 1;  // no tutorial question unless a test wants one
    // Set before the pack is loaded, as the load goes by these flags.
    app().textManager->needFlags.fill(1);
    ASSERT_EQ(core::loadLanguagePack(*app().textManager), 0);
    core::needBanks(app(), {4, 8, 14, 15, 18, 21, 22, 24, 25}, true);
    core::loadBanks(app());
    // The effects on a device that plays only when a test hands buffers
    // back: an effect a screen starts stays playing until forgotten.
    audio::SoundEffects& effects = app().audio.soundEffects;
    effects.destroySoundEffects();
    // The switch stands between destroying and initialising, so the effects are opened again on
    // the manual device.
    platform::headless::useManualWaveOut(true);
    effects.initSoundEffects();
    for (int32_t n = 0; n < audio::kEffectCount; ++n) {
        effects.loadNextSoundEffect();
    }
}

void MenuFixture::tap(int32_t x, int32_t y) {
    core::dispatchPenDown(x, y);
    core::dispatchPenUp(x, y);
}

// A failed assertion leaves only this helper, not the test that called it.
void MenuFixture::tapItem(core::TextId textId) {
    menus::MenuScreen* menu = topMenu();
    ASSERT_NE(menu, nullptr) << "no menu screen on top";
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(menu->itemCentre(textId, x, y)) << "no item " << textId;
    tap(x, y);
}

void MenuFixture::tapBoxButton(core::TextId textId) {
    auto* box = dynamic_cast<core::MessageBoxState*>(top());
    ASSERT_NE(box, nullptr) << "no message box on top";
    const core::MessageBoxButton* button = box->buttonLabelled(textId);
    ASSERT_NE(button, nullptr);
    tap((button->left + button->right) / 2, (button->top + button->bottom) / 2);
}

// If several sounds play at once, the first in this list is reported, not the latest; call
// forgetEffects() beforehand to tell them apart.
int32_t MenuFixture::lastEffect() {
    for (const int32_t effect : {menus::kEffectBack, menus::kEffectClick, menus::kEffectSelect}) {
        if (app().audio.soundEffects.effectPlaying(effect)) {
            return effect;
        }
    }
    return -1;
}

void MenuFixture::forgetEffects() {
    app().audio.soundEffects.stopAllEffects();
}

void MenuFixture::setOrientation(int32_t mode) {
    core::setScreenOrientation(app(), mode);
}

void MenuFixture::writeTexts(const std::map<core::TextId, std::string>& replaced, uint8_t language) {
    packbuild::TextBanks banks = packbuild::demoTextBanks();
    for (const auto& [id, text] : replaced) {
        // The id holds the bank above its low ten bits: 1054 is entry 30 of bank 1. A short bank
        // is lengthened below, but the bank itself must exist.
        auto& bank = banks[static_cast<size_t>(id >> 10)];
        const auto entry = static_cast<size_t>(id & 1023);
        if (bank.size() <= entry) {
            bank.resize(entry + 1);
        }
        bank[entry] = text;
    }
    testing_support::writeBytes(folder.file(core::languagePackName(language)), packbuild::writeLanguagePack(banks));
}

void MenuFixture::useTexts(const std::map<core::TextId, std::string>& replaced, uint8_t language) {
    writeTexts(replaced, language);
    // The loader is given no language, so the setting has to be in place before the load.
    core::getSettings().language = language;
    ASSERT_EQ(core::loadLanguagePack(*app().textManager), 0);
}

TestScreen* MenuFixture::newTestScreen(std::vector<core::MenuItem> tabs, std::vector<core::MenuItem> items) {
    return new TestScreen(app(), std::move(tabs), std::move(items));
}

}  // namespace menus_testing
