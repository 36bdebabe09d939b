#include "packbuild/demo_banks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

#include "packbuild/bank_builder.h"
#include "packbuild/demo_art.h"
#include "packbuild/demo_carousel_art.h"
#include "packbuild/demo_fonts.h"
#include "packbuild/demo_race_banks.h"

namespace packbuild {
namespace {

using art::Direction;
using art::Icon;

constexpr int kBanks = 44;
constexpr Rgba kPlaceholder = rgb(0xFF00FF);

// The banks whose textures are uploaded opaque: a clear texel there draws black.
bool isOpaqueBank(int bank) {
    return bank == 1 || bank == 4 || bank == 10 || bank == 16 || bank == 28;
}

// A frame whose picture is not settled yet: an outline of the size its
// users expect, labelled bank:frame. Lines and labels are small modules.

void placeholderFrame(BankBuilder& b, int bank, int frame, int w, int h, Anchor anchor) {
    const int top = b.module(Image(w, 1, kPlaceholder));
    const int side = b.module(Image(1, h, kPlaceholder));
    Image text = art::label(std::to_string(bank) + ":" + std::to_string(frame), kPlaceholder);
    const int ox = anchor == Anchor::TopLeft ? 0 : -w / 2;
    const int oy = anchor == Anchor::Centre ? -h / 2 : 0;
    std::vector<FrameModuleData> records;
    if (isOpaqueBank(bank)) {
        // An opaque bank's placeholder lies on a dark ground, its label too.
        records.push_back(placed(b.module(Image(w, h, rgb(0x202020))), ox, oy));
        Image ground(text.width(), text.height(), rgb(0x202020));
        ground.paste(text, 0, 0);
        text = ground;
    }
    const int name = b.module(text);
    records.insert(records.end(), {placed(top, ox, oy), placed(top, ox, oy + h - 1), placed(side, ox, oy),
                                   placed(side, ox + w - 1, oy),
                                   placed(name, ox + (w - text.width()) / 2, oy + (h - text.height()) / 2)});
    b.frame(frame, records);
}

void placeholders(BankBuilder& b, int bank, int first, int last, int w, int h, Anchor anchor = Anchor::TopLeft) {
    for (int f = first; f <= last; ++f) {
        placeholderFrame(b, bank, f, w, h, anchor);
    }
}

// Tiles of one picture covering x0..x1, y0..y1 (relative to the anchor).
std::vector<FrameModuleData> tiles(int module, int size, int x0, int y0, int x1, int y1) {
    std::vector<FrameModuleData> out;
    for (int y = y0; y < y1; y += size) {
        for (int x = x0; x < x1; x += size) {
            out.push_back(placed(module, x, y));
        }
    }
    return out;
}

void titleBank(BankBuilder& b) {
    const int picture = b.module(art::titlePicture());
    const int ground = b.module(art::titleGroundTile());
    std::vector<FrameModuleData> records = {placed(picture, 0, 0)};
    // Below the picture, for the upright screen (240 by 400).
    const std::vector<FrameModuleData> below = tiles(ground, 32, 0, 240, 256, 400);
    records.insert(records.end(), below.begin(), below.end());
    b.frame(0, records);
}

void logoBank(BankBuilder& b) {
    const int tile = b.module(art::flatTile(art::kPageColour, 32));
    const int logo = b.module(art::logoPicture());
    // Drawn centred on the screen: frame 0 fills the upright screen, frame 1
    // the wide one. The intro page later draws its picture (frame 2) 30
    // above the middle, right over the logo, and its texts around it.
    for (const auto& [frame, w, h] : {std::tuple{0, 240, 400}, std::tuple{1, 400, 240}}) {
        std::vector<FrameModuleData> records = tiles(tile, 32, -w / 2, -h / 2, w / 2, h / 2);
        records.push_back(placed(logo, -110, -65));
        b.frame(frame, records);
    }
    b.pictureFrame(2, art::introPicture(), Anchor::Centre);
}

void loadingBank(BankBuilder& b) {
    // Frames 0 and 1 fill the wide screen, 2 and 3 the upright one. Record
    // 1 must be the band: the progress text is centred on it.
    for (int frame = 0; frame < 4; ++frame) {
        const int variant = frame % 2;
        const int w = frame < 2 ? 400 : 240;
        const int h = frame < 2 ? 240 : 400;
        const int bandY = h - (frame < 2 ? 36 : 40);
        const int tile = b.module(art::loadingTile(variant));
        const int band = b.module(art::loadingBand(variant));
        std::vector<FrameModuleData> records = {placed(tile, 0, 0), placed(band, 0, bandY)};
        const std::vector<FrameModuleData> grid = tiles(tile, 64, 0, 0, w, h);
        records.insert(records.end(), grid.begin() + 1, grid.end());
        for (int x = 0; x < w; x += 16) {
            records.push_back(placed(band, x, bandY));  // over the tiles
        }
        b.frame(frame, records);
    }
}

void menuBackgroundBank(BankBuilder& b) {
    // Two strips that follow each other as the background scrolls; each is
    // wider than the wide screen plus its 15-pixel lead and taller than the
    // upright one.
    for (int frame = 0; frame < 2; ++frame) {
        b.frame(frame, tiles(b.module(art::menuTile(frame)), 64, 0, 0, 448, 448));
    }
}

void messageBoxBank(BankBuilder& b) {
    // Frame 0 is the box and the hint note (its button row sits 45 above
    // its bottom); frame 1 the larger box, 1.2 times its size.
    b.pictureFrame(0, art::panel(200, 110));
    b.pictureFrame(1, art::panel(240, 132));
}

void buttonPair(BankBuilder& b, int frame, int w, int h, Anchor anchor, Icon kind = Icon::Play, bool withIcon = false) {
    for (int lit = 0; lit < 2; ++lit) {
        Image picture = art::button(w, h, lit == 1);
        if (withIcon) {
            const int size = std::min(w, h) - 8;
            picture.paste(art::icon(kind, size, rgb(0xFFFFFF)), (w - size) / 2, (h - size) / 2);
        }
        b.pictureFrame(frame + lit, picture, anchor);
    }
}

void menuBank(BankBuilder& b) {
    const Rgba white = rgb(0xFFFFFF);
    const Rgba navy = rgb(art::kNavy);
    const Rgba orange = rgb(art::kOrange);
    // Items are drawn from the top centre of their place; tabs, the title
    // bar and the icons on tabs from their top-left corner; the slider and
    // the message-box buttons from their centre.
    buttonPair(b, 1, 120, 36, Anchor::TopCentre);  // start, upright
    buttonPair(b, 3, 100, 32, Anchor::TopCentre);  // start, wide
    buttonPair(b, 5, 100, 30, Anchor::TopCentre);
    // The back and resume buttons carry their labels, drawn over them.
    buttonPair(b, 7, 56, 26, Anchor::TopCentre);
    buttonPair(b, 9, 56, 26, Anchor::TopCentre);
    Image bar(400, 28);
    bar.verticalGradient(0, 0, 400, 26, rgb(0x2A4B80), navy);
    bar.fillRect(0, 26, 400, 2, orange);
    b.pictureFrame(11, bar);
    buttonPair(b, 12, 40, 40, Anchor::TopCentre, Icon::Star, true);
    b.pictureFrame(14, art::icon(Icon::Tick, 16, rgb(0x2E9E44)));
    // Four tabs fill the upright screen's width and the wide screen's height.
    for (const auto& [frame, w, h] : {std::tuple{15, 60, 32}, std::tuple{16, 80, 60}}) {
        Image tab(w, h, rgb(art::kNavy, 230));
        tab.fillRect(0, 0, 1, h, rgb(0x3A5F99));
        b.pictureFrame(frame, tab);
        Image lit(w, h);
        lit.roundedRect(2, 2, static_cast<float>(w - 4), static_cast<float>(h - 4), 5, rgb(art::kOrange, 150));
        b.pictureFrame(frame + 2, lit);
    }
    // Tab icons are drawn from the tab's corner, 15 lower on a wide-screen
    // tab, above its label: centred on the wide screen's 80-pixel tabs.
    constexpr int kIconSize = 18;
    constexpr int kIconX = (80 - kIconSize) / 2;
    const std::pair<int, Icon> tabIcons[] = {
        {19, Icon::Flag}, {20, Icon::Trophy}, {22, Icon::Gear}, {23, Icon::Link}, {24, Icon::Car}};
    for (const auto& [frame, kind] : tabIcons) {
        b.frame(frame, {placed(b.module(art::icon(kind, kIconSize, white)), kIconX, 0)});
    }
    const Icon careerIcons[] = {Icon::Calendar, Icon::Car, Icon::Trophy, Icon::Stats};
    for (int k = 0; k < 4; ++k) {
        b.frame(31 + k, {placed(b.module(art::icon(careerIcons[k], kIconSize, white)), kIconX, 0)});
        b.frame(35 + k, {placed(b.module(art::icon(careerIcons[k], kIconSize, orange)), kIconX, 0)});
    }
    // Option list rows: the first rounded at the top, the last at the bottom.
    for (int k = 0; k < 3; ++k) {
        Image row(220, 26);
        row.roundedRect(0, k == 0 ? 0.0f : -8.0f, 220, k == 1 ? 42.0f : 34.0f, 8, rgb(0xB9C7DA));
        row.roundedRect(1, k == 0 ? 1.0f : -8.0f, 218, k == 1 ? 42.0f : 32.0f, 7, rgb(art::kCream));
        row.fillRect(1, 25, 218, 1, rgb(0xB9C7DA));
        b.pictureFrame(39 + k, row, Anchor::TopCentre);
    }
    // The name plate of the car and track screens, drawn from its centre,
    // narrow enough to stand between the race settings' arrows.
    Image plate(160, 24);
    plate.roundedRect(0, 0, 160, 24, 12, navy);
    plate.roundedRect(2, 2, 156, 20, 10, rgb(0x2A4B80));
    b.pictureFrame(42, plate, Anchor::Centre);
    b.pictureFrame(45, art::arrow(20, 16, Direction::Up, orange));
    b.pictureFrame(46, art::arrow(20, 16, Direction::Down, orange));
    buttonPair(b, 51, 70, 26, Anchor::TopCentre);
    Image field(160, 26);
    field.roundedRect(0, 0, 160, 26, 6, navy);
    field.roundedRect(2, 2, 156, 22, 5, rgb(art::kCream));
    b.pictureFrame(53, field, Anchor::TopCentre);
    for (const auto& [frame, direction] : {std::pair{54, Direction::Left}, std::pair{56, Direction::Right}}) {
        for (int lit = 0; lit < 2; ++lit) {
            Image knob(28, 28);
            knob.circle(14, 14, 13.5f, lit == 1 ? orange : rgb(art::kBlue));
            knob.paste(art::arrow(12, 12, direction, white), 8, 8);
            b.pictureFrame(frame + lit, knob, Anchor::Centre);
        }
    }
    Image track(150, 8);
    track.roundedRect(0, 0, 150, 8, 4, rgb(0x52627A));
    b.pictureFrame(58, track, Anchor::Centre);
    for (int lit = 0; lit < 2; ++lit) {
        Image knob(14, 24);
        knob.roundedRect(0, 0, 14, 24, 5, lit == 1 ? orange : rgb(art::kBlue));
        knob.roundedRect(3, 3, 8, 18, 3, rgb(0xFFFFFF, 90));
        b.pictureFrame(59 + lit, knob, Anchor::Centre);
    }
    b.pictureFrame(61, art::icon(Icon::Tap, 24, orange));
    buttonPair(b, 62, 70, 28, Anchor::Centre);
    b.pictureFrame(64, art::icon(Icon::Lock, 24, rgb(0x404040)), Anchor::TopCentre);
    buttonPair(b, 65, 120, 40, Anchor::TopCentre);
    // The gauge's fill is blended in from x + 1 by its users; its inside is
    // a dark glass.
    Image gauge(120, 14);
    gauge.roundedRect(0, 0, 120, 14, 4, navy);
    gauge.fillRect(2, 2, 116, 10, rgb(0x0A1428, 120));
    b.pictureFrame(68, gauge);
    buttonPair(b, 70, 40, 40, Anchor::TopCentre, Icon::Cross, true);
    // Frames no screen names yet.
    for (const int f : {0, 21, 25, 26, 27, 28, 29, 30, 43, 44, 47, 48, 49, 50, 67, 69}) {
        placeholderFrame(b, 21, f, 24, 24, Anchor::TopLeft);
    }
}

void pictureBank18(BankBuilder& b) {
    placeholders(b, 18, 0, 0, 320, 190);
    placeholders(b, 18, 1, 1, 220, 300);
    placeholders(b, 18, 2, 13, 200, 24, Anchor::TopCentre);
    placeholders(b, 18, 14, 15, 20, 20);
    placeholders(b, 18, 16, 17, 16, 16);
    placeholders(b, 18, 18, 19, 200, 120, Anchor::TopCentre);
    placeholders(b, 18, 20, 20, 100, 60, Anchor::TopCentre);
    placeholders(b, 18, 21, 30, 20, 20);
    placeholders(b, 18, 31, 35, 120, 80, Anchor::TopCentre);
    placeholders(b, 18, 36, 51, 20, 20);
    // The hint arrows point from the note at a place on the screen.
    b.pictureFrame(52, art::arrow(32, 32, Direction::DownLeft, rgb(art::kOrange)), Anchor::Centre);
    b.pictureFrame(53, art::arrow(32, 32, Direction::UpRight, rgb(art::kOrange)), Anchor::Centre);
}

// Banks whose pictures belong to screens not built yet: placeholders of
// the sizes their users expect.
void placeholderBank(BankBuilder& b, int bank) {
    switch (bank) {
        case 0:  // lobby pictures
            placeholders(b, bank, 0, 3, 120, 60, Anchor::TopCentre);
            placeholders(b, bank, 4, 6, 200, 30, Anchor::TopCentre);
            placeholders(b, bank, 7, 8, 80, 80, Anchor::TopCentre);
            placeholders(b, bank, 9, 9, 16, 16);
            break;
        case 8:
            placeholders(b, bank, 0, 5, 100, 60, Anchor::TopCentre);
            placeholders(b, bank, 6, 6, 12, 120, Anchor::Centre);
            placeholders(b, bank, 7, 7, 24, 20, Anchor::Centre);
            placeholders(b, bank, 8, 8, 100, 40, Anchor::TopCentre);
            break;
        case 12:  // championship pictures
            placeholders(b, bank, 0, 9, 100, 60, Anchor::TopCentre);
            break;
        case 20:
            placeholders(b, bank, 0, 5, 110, 70, Anchor::TopCentre);
            placeholders(b, bank, 6, 6, 110, 70, Anchor::TopCentre);
            break;
        case 23:  // trophies
            placeholders(b, bank, 0, 14, 48, 48, Anchor::TopCentre);
            break;
        case 26:  // cars
            placeholders(b, bank, 0, 31, 108, 54, Anchor::TopCentre);
            break;
        case 30:  // career statistics rows
            placeholders(b, bank, 0, 5, 200, 22);
            break;
        case 38:  // career calendar
            placeholders(b, bank, 0, 0, 30, 24);
            placeholders(b, bank, 1, 3, 12, 12);
            placeholders(b, bank, 4, 15, 12, 12);
            break;
        default:  // no screen names these yet
            placeholders(b, bank, 0, 0, 32, 32);
            break;
    }
}

// The carousel screens' header under the title bar, as high as the band
// that darkens it; frame 1, an optional second picture, stays empty.
void carouselHeaderBank(BankBuilder& b) {
    b.pictureFrame(0, art::carouselStage(), Anchor::TopCentre);
}

// The car screens' header, drawn over the carousel's at the same place.
void carHeaderBank(BankBuilder& b) {
    b.pictureFrame(0, art::carShowroom(), Anchor::TopCentre);
}

// Frame f is the map of the track whose table row has `order` f; the
// screens draw it 12 below the title bar, and the card stands lower still,
// below the name plate.
void trackPictureBank(BankBuilder& b) {
    constexpr int kOrderOfTrack[kLastDemoTrack] = {7, 0, 1, 5, 3, 6, 4, 2};
    constexpr int kBelowPlate = 46;
    for (int track = kFirstDemoTrack; track <= kLastDemoTrack; ++track) {
        const int map = b.module(art::trackMap(demoTrack(track)));
        b.frame(kOrderOfTrack[track - 1], {placed(map, -art::kTrackMapWidth / 2, kBelowPlate)});
    }
}

const FontStyle* fontOf(int bank) {
    // The boot sets letter spacing -1 on bank 2 and -2 on banks 14, 24 and
    // 25; their glyphs carry that much room of their own.
    static const FontStyle kHudLabels{"DejaVuSans-Bold.ttf", 12, true};
    static const FontStyle kSmallLabels{"DejaVuSansCondensed.ttf", 11, false, 2};
    static const FontStyle kHudNumbers{"DejaVuSansMono-Bold.ttf", 20, true};
    static const FontStyle kText{"DejaVuSans.ttf", 12, false};
    static const FontStyle kDarkText{"DejaVuSans.ttf", 12, false, 1};
    static const FontStyle kMessages{"DejaVuSansCondensed.ttf", 12, false, 2};
    static const FontStyle kTitles{"DejaVuSans-Bold.ttf", 16, true, 2};
    switch (bank) {
        case 2:
            return &kDarkText;
        case 22:
            return &kText;
        case 13:
            return &kHudLabels;
        case 14:
            return &kSmallLabels;
        case 17:
            return &kHudNumbers;
        case 24:
            return &kMessages;
        case 25:
            return &kTitles;
        default:
            return nullptr;
    }
}

}  // namespace

DemoBanks demoSpriteBanks() {
    DemoBanks out;
    out.banks.resize(kBanks);
    out.textures.resize(kBanks);
    for (int bank = 0; bank < kBanks; ++bank) {
        BankBuilder b;
        if (const FontStyle* font = fontOf(bank)) {
            addBankFont(b, *font);
        } else if (bank == 1) {
            titleBank(b);
        } else if (bank == 4) {
            menuBackgroundBank(b);
        } else if (bank == 15) {
            messageBoxBank(b);
        } else if (bank == 16) {
            loadingBank(b);
        } else if (bank == 18) {
            pictureBank18(b);
        } else if (bank == 21) {
            menuBank(b);
        } else if (bank == 28) {
            logoBank(b);
        } else if (bank == 10) {
            carHeaderBank(b);
        } else if (bank == 27) {
            trackPictureBank(b);
        } else if (bank == 43) {
            carouselHeaderBank(b);
        } else if (bank == 3) {
            hudBank(b);
        } else if (bank == 42) {
            figureBank(b);
        } else if (const int track = trackOfMinimapBank(bank); track != 0) {
            minimapBank(b, track);
        } else {
            placeholderBank(b, bank);
        }
        if (isOpaqueBank(bank) && !b.allOpaque()) {
            std::fprintf(stderr, "packbuild: bank %d is uploaded opaque but has clear texels\n", bank);
            std::abort();
        }
        b.finish(out.banks[bank], out.textures[bank]);
    }
    return out;
}

}  // namespace packbuild
