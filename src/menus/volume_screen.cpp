// The volumes: master, effects and music on three sliders. The sound
// follows every change at once; a master volume of 0 silences everything
// and disables the other two sliders, and raising it again restarts the
// menu music (not over a race).

#include <array>

#include "audio/music_player.h"
#include "audio/sound_effects.h"
#include "content/bank_text.h"
#include "content/canvas2d.h"
#include "content/sprite_bank.h"
#include "core/display.h"
#include "core/game_app.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "core/ui_helpers.h"
#include "menus/options_family.h"
#include "menus/options_screens.h"

namespace menus {
namespace {

constexpr TextId kMasterLabel = 287;
constexpr TextId kEffectsLabel = 285;
constexpr TextId kMusicLabel = 286;
constexpr int32_t kLabelFont = 22;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBandColour = 0xAA000000;
constexpr int32_t kBandHeight = 56;
constexpr int32_t kLabelBelowBand = 9;
constexpr int32_t kSliderBelowBand = 29;
constexpr int32_t kMenuMusic = 1;
constexpr int32_t kMaxVolume = 100;

// Where each slider's band starts, the same in both layouts.
constexpr std::array<int32_t, 3> kBandTops = {51, 119, 186};

audio::VolumeSettings volumes(core::GameSettings& settings) {
    return {settings.masterVolume, settings.effectsVolume, settings.musicVolume};
}

class VolumeScreen final : public OptionsFamilyScreen {
public:
    using OptionsFamilyScreen::OptionsFamilyScreen;
    ~VolumeScreen() override { core::saveGame(app, true); }  // kept: saves once more before the hub's save

    void draw() override {
        OptionsFamilyScreen::draw();
        core::GameSettings& settings = core::getSettings();
        const bool sound = settings.masterVolume > 0;
        drawVolume(0, kMasterLabel, true, &settings.masterVolume);
        drawVolume(1, kEffectsLabel, sound, &settings.effectsVolume);
        drawVolume(2, kMusicLabel, sound, &settings.musicVolume);
    }

protected:
    void defineItems() override {
        defineOptionsItems(itemList, 9);
        firstRowY = core::display().gameHeight / 2 - (core::isPortrait(app) ? 150 : 100);
    }

    bool waitsOutDelay(TextId id) const override { return id == kTextBack; }

    // The slider buttons' commands stay chosen for the sliders, which take
    // them as they are drawn.
    void updateRunning() override {
        core::GameSettings& settings = core::getSettings();
        const audio::VolumeSettings levels = volumes(settings);
        audio::applyVolumes(app.audio, levels, settings.masterVolume);
        if (settings.masterVolume == 0) {
            audio::setSoundEnabled(app.audio, levels, false);
            return;
        }
        audio::setSoundEnabled(app.audio, levels, true);
        if (!app.menuOverRace) {
            audio::playMusic(app.audio, kMenuMusic);  // a track already playing goes on
        }
    }

    void updateLeaving() override {
        if (!leaveDelayOver()) {
            return;
        }
        if (chosenId != kTextBack) {
            phase = kPhaseRunning;
            return;
        }
        core::GameSettings& settings = core::getSettings();
        const audio::VolumeSettings levels = volumes(settings);
        playMenuEffect(app, kEffectBack);
        audio::applyVolumes(app.audio, levels, settings.masterVolume);
        if (settings.masterVolume > 0) {
            audio::setSoundEnabled(app.audio, levels, true);
        }
        app.states.popState();  // deletes this screen
    }

private:
    void drawVolume(int32_t slider, TextId label, bool enabled, int32_t* value) {
        const int32_t top = kBandTops[static_cast<size_t>(slider)];
        const int32_t cx = contentWidth / 2;
        content::Canvas2D& canvas = app.spriteSet.canvas;
        canvas.colour = kBandColour;
        canvas.colour565 = 0;
        content::blendRect2D(canvas, 0, top, contentWidth, kBandHeight);
        if (content::SpriteBank* font = bank(kLabelFont)) {
            font->colour = kWhite;
            content::drawText(*font, core::getText(label), cx, top + kLabelBelowBand,
                              content::kAnchorCentreX | content::kAnchorCentreY, 0);
        }
        drawHorizontalSlider(slider, enabled, cx, top + kSliderBelowBand, 0, kMaxVolume, value);
    }

    std::array<MenuItem, 1> itemList = {menuItem(kTextBack, 0, 7, 8)};
};

}  // namespace

core::GameState* createVolumeScreen(core::GameApp& app) {
    return new VolumeScreen(app);
}

}  // namespace menus
