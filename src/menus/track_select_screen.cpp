// The track screen of the single-race set-up: the eight tracks with their
// pictures, names, variants and best times. A track that can be chosen
// becomes the race's track as it is shown; a locked one shows the lock and
// no start item.

#include <array>

#include "base/text_format.h"
#include "content/bank_text.h"
#include "content/sprite_bank.h"
#include "core/game_app.h"
#include "core/ui_helpers.h"
#include "menus/career_tables.h"
#include "menus/carousel_screen.h"
#include "menus/menu_frames.h"
#include "menus/race_setup_screens.h"

namespace menus {
namespace {

constexpr TextId kTrackTitle = 260;
constexpr TextId kTrackLabel = 361;
constexpr TextId kVariantLabel = 362;
constexpr TextId kBestTimeLabel = 363;
constexpr TextId kFirstVariantText = 365;
constexpr int32_t kTrackPictures = 27;  // frame TrackRecord::order of the row
constexpr int32_t kFigureFont = 22;
constexpr int32_t kFigureStep = 12;
constexpr int32_t kPictureGap = 12;  // below the title bar
constexpr int32_t kNamePlateY = 80;
constexpr int32_t kLockY = 120;  // below headerOffset
constexpr uint32_t kLockedBand = 0x77000000;
constexpr int32_t kFallbackTrack = 3;
constexpr const char* kNoBestTime = "--:--.---";

class TrackSelectScreen final : public CarouselScreen {
public:
    explicit TrackSelectScreen(core::GameApp& owner) : CarouselScreen(owner) {
        count = kTrackCount;
        // bounded: a race track without a row shows the fallback track's
        const int32_t row = trackRowOfId(owner.raceSetup.raceTrack);
        current = row >= 0 ? row : trackRowOfId(kFallbackTrack);
    }

    void draw() override {
        const TrackRecord& track = trackTable()[static_cast<size_t>(current)];
        const int32_t cx = contentWidth / 2;
        const int32_t titleHeight = titleBarHeight();
        drawBackground();
        if (const content::SpriteBank* pictures = bank(kTrackPictures)) {
            content::drawBankFrame(*pictures, track.order, cx, titleHeight + kPictureGap, 0);
        }
        drawNamePlate(core::getText(track.nameText), kNamePlateY);
        const bool locked = !app.raceSetup.twoPlayerRace && track.unlocked == 0;
        if (locked) {
            drawLocked(kLockedBand, headerOffset + kLockY);
        } else {
            // kept: the track on display becomes the race's track as it is drawn
            app.raceSetup.raceTrack = track.trackId;
        }
        drawArrows(0, 0);
        drawFigures(track);
        showStartItem(!locked);
    }

protected:
    void defineItems() override {
        defineTables(tabList, itemList);
        titleTextId = kTrackTitle;
        currentTab = 2;
        headerRegions = 1;
        extraRegions = 2;
    }

private:
    void drawFigures(const TrackRecord& track) {
        content::SpriteBank* font = bank(kFigureFont);
        if (font == nullptr) {
            return;
        }
        drawFigure(*font, core::getText(kTrackLabel), core::getText(track.nameText), 0, kFigureStep);
        drawFigure(*font, core::getText(kVariantLabel), core::getText(kFirstVariantText + track.variant), 1,
                   kFigureStep);
        std::array<char, 16> time{};
        if (track.bestTime == kNoTime) {
            base::formatText(time.data(), time.size(), kNoBestTime, {});
        } else {
            base::formatRaceTime(static_cast<uint32_t>(track.bestTime), time.data(), time.size());
        }
        drawFigure(*font, core::getText(kBestTimeLabel), time.data(), 2, kFigureStep);
    }

    std::array<MenuItem, 4> tabList = kRaceSetupTabs;
    std::array<MenuItem, 4> itemList = kSetupCarouselItems;
};

}  // namespace

core::GameState* createTrackSelectScreen(core::GameApp& app) {
    return new TrackSelectScreen(app);
}

}  // namespace menus
