#include "packbuild/demo_race_banks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "packbuild/demo_art.h"
#include "packbuild/font_raster.h"
#include "packbuild/track_generator.h"

namespace packbuild {
namespace {

using art::Icon;

constexpr Rgba kPanel = rgb(0x101820, 170);
constexpr Rgba kPanelEdge = rgb(0xFFFFFF, 90);
constexpr Rgba kWhite = rgb(0xFFFFFF);
constexpr Rgba kAccent = rgb(art::kOrange);
constexpr float kPi = 3.14159265f;

// A transparent pixel: the records that only mark where a text goes.
int anchorModule(BankBuilder& b) {
    return b.module(Image(1, 1));
}

Image hudPanel(int w, int h) {
    Image p(w, h);
    p.roundedRect(0, 0, static_cast<float>(w), static_cast<float>(h), 6, kPanelEdge);
    p.roundedRect(1, 1, static_cast<float>(w - 2), static_cast<float>(h - 2), 5, kPanel);
    return p;
}

// The place and lap panel: records 1 to 3 mark the number (right edge,
// centred), the label (top-left) and the count "/n" (bottom).
void countPanel(BankBuilder& b) {
    const int anchor = anchorModule(b);
    b.frame(16, {placed(b.module(hudPanel(66, 34)), 0, 0), placed(anchor, 48, 20), placed(anchor, 4, 1),
                 placed(anchor, 50, 31)});
}

// The speed panel: a rev dial whose needle turns from below through the
// left to the top about record 4; record 5 gives the gear's height, record
// 6 the speed's right edge less 5.
void speedPanel(BankBuilder& b) {
    constexpr int kW = 111, kH = 44;
    constexpr float kCx = 88.0f, kCy = 22.0f;  // the needle's centre in the panel
    Image p = hudPanel(kW, kH);
    // The dial: 4.35 rad at 0 rpm to 8.12 rad at 8000, red from 6500.
    for (int k = 0; k <= 16; ++k) {
        const float a = 4.35f + 3.7699f * static_cast<float>(k) / 16.0f;
        const float c = std::cos(a), s = std::sin(a);
        const float inner = k % 2 == 0 ? 13.0f : 15.0f;
        const Rgba colour = k >= 13 ? rgb(0xE03020) : kWhite;
        art::stroke(p, kCx - inner * c, kCy - inner * s, kCx - 18.0f * c, kCy - 18.0f * s, 1.3f, colour);
    }
    p.circle(kCx, kCy, 2.5f, kAccent);
    const int anchor = anchorModule(b);
    b.frame(17, {placed(b.module(p), 0, 0), placed(anchor, 0, 0), placed(anchor, 0, 0), placed(anchor, 0, 0),
                 placed(anchor, static_cast<int>(kCx) - 1, static_cast<int>(kCy)), placed(anchor, 95, 16),
                 placed(anchor, 43, 13)});
}

Image pedal(bool throttle, bool pressed) {
    Image p(70, 60);
    p.roundedRect(8, 4, 54, 52, 8, rgb(0x202830, pressed ? 230 : 150));
    const Rgba mark = pressed ? kAccent : rgb(0xFFFFFF, 200);
    for (int k = 0; k < 4; ++k) {
        p.fillRect(16, 12 + 11 * k, 38, 5, mark);
    }
    if (!throttle) {
        p.roundedRect(8, 4, 54, 52, 8, rgb(0xC02020, pressed ? 110 : 50));
    }
    return p;
}

// Small enough to clear the place panel the HUD draws below them; their
// touch zones reach further down than they are drawn.
Image roundButton(Icon kind, bool pressed) {
    Image p(22, 22);
    p.circle(11, 11, 10.5f, rgb(0x202830, pressed ? 230 : 160));
    p.paste(art::icon(kind, 14, pressed ? kAccent : kWhite), 4, 4);
    return p;
}

Image badge(Icon kind, Rgba colour) {
    Image p(36, 36);
    p.circle(18, 18, 17.5f, rgb(0x101820, 200));
    p.paste(art::icon(kind, 24, colour), 6, 6);
    return p;
}

Image steeringPanel(bool left, bool pressed) {
    Image p(95, 60);
    p.roundedRect(2, 2, 91, 56, 8, rgb(0x202830, pressed ? 200 : 90));
    const Rgba arrow = pressed ? kAccent : rgb(0xFFFFFF, 180);
    p.paste(art::arrow(28, 24, left ? art::Direction::Left : art::Direction::Right, arrow), 33, 18);
    return p;
}

Image dot(Rgba fill) {
    Image p(5, 5);
    p.circle(2.5f, 2.5f, 2.5f, rgb(0x000000, 200));
    p.circle(2.5f, 2.5f, 1.8f, fill);
    return p;
}

// The icons of frames 10 to 24, the timed icons of the race script (icon
// i is frame i + 10); the first five also mark the assistance presets 1-5.
const std::array<std::pair<Icon, Rgba>, 15>& iconList() {
    static const std::array<std::pair<Icon, Rgba>, 15> icons = {{
        {Icon::Flag, kWhite},
        {Icon::Star, rgb(0xFFD040)},
        {Icon::Trophy, rgb(0xFFD040)},
        {Icon::Tick, rgb(0x50D060)},
        {Icon::Cross, rgb(0xE04040)},
        {Icon::Gear, kWhite},
        {Icon::Car, kWhite},
        {Icon::Calendar, kWhite},
        {Icon::Stats, kWhite},
        {Icon::Link, kWhite},
        {Icon::Tap, kAccent},
        {Icon::Lock, kWhite},
        {Icon::Back, kWhite},
        {Icon::Play, kWhite},
        {Icon::Flag, kAccent},
    }};
    return icons;
}

// The assistance dial, 240 by 216 about the screen's centre: the five
// presets round a centre that closes it, each where its touch region lies
// (centres relative to the dial's centre). The centre's lower half is left
// for the mark of the preset in use (frame 9 + preset, drawn from its top
// centre at the dial's centre).
constexpr int kDialW = 240, kDialH = 216;
constexpr float kDialCx = 120.0f, kDialCy = 108.0f;
constexpr std::array<std::pair<float, float>, 5> kPresetCentres = {
    {{0.0f, -75.5f}, {79.5f, -18.0f}, {49.5f, 72.0f}, {-50.5f, 72.0f}, {-80.5f, -28.0f}}};

Image assistanceDial() {
    Image p(kDialW, kDialH);
    p.circle(kDialCx, kDialCy, 107.5f, rgb(0x101820, 150));
    const FontRaster digits("DejaVuSans-Bold.ttf", 14);
    for (size_t k = 0; k < kPresetCentres.size(); ++k) {
        const float x = kDialCx + kPresetCentres[k].first;
        const float y = kDialCy + kPresetCentres[k].second;
        p.circle(x, y, 29.5f, kPanelEdge);
        p.circle(x, y, 28.0f, rgb(0x202830, 230));
        const auto& [kind, colour] = iconList()[k];
        p.paste(art::icon(kind, 26, colour), static_cast<int>(x) - 13, static_cast<int>(y) - 21);
        const std::string figure(1, static_cast<char>('1' + k));
        digits.drawText(p, static_cast<int>(x) - digits.textWidth(figure) / 2, static_cast<int>(y) + 22, figure,
                        kWhite);
    }
    // The centre, which closes the dial: frame 9 draws its tick above the
    // preset's mark.
    p.roundedRect(kDialCx - 32, kDialCy - 42, 64, 82, 10, kPanelEdge);
    p.roundedRect(kDialCx - 31, kDialCy - 41, 62, 80, 9, rgb(art::kNavy, 235));
    return p;
}

// A ring round the preset's mark.
Image assistanceRim() {
    Image p(44, 44);
    p.fillShape(0, 0, 44, 44, kAccent, [](float x, float y) {
        const float d2 = (x - 22.0f) * (x - 22.0f) + (y - 22.0f) * (y - 22.0f);
        return d2 <= 21.5f * 21.5f && d2 >= 19.5f * 19.5f;
    });
    return p;
}

void assistanceFrames(BankBuilder& b) {
    // The overlay slides module 6, which must be the dial: the pedals take
    // modules 0 to 3, the rim and the tick 4 and 5.
    const int rim = b.module(assistanceRim());
    const int tick = b.module(art::icon(Icon::Tick, 22, rgb(0x50D060)));
    b.frame(9, {placed(rim, -22, -4), placed(tick, -11, -38)});
    b.pictureFrame(8, assistanceDial(), Anchor::Centre);
}

// Badges drawn from their top centre: frames 10 to 24.
void iconFrames(BankBuilder& b) {
    const auto& icons = iconList();
    for (size_t k = 0; k < icons.size(); ++k) {
        const int frame = 10 + static_cast<int>(k);
        if (frame == 16 || frame == 17) {
            continue;  // the panels
        }
        b.pictureFrame(frame, badge(icons[k].first, icons[k].second), Anchor::TopCentre);
    }
}

}  // namespace

void hudBank(BankBuilder& b) {
    for (int pressed = 0; pressed < 2; ++pressed) {
        b.pictureFrame(pressed, pedal(false, pressed == 1));
        b.pictureFrame(2 + pressed, pedal(false, pressed == 1));
        b.pictureFrame(4 + pressed, pedal(true, pressed == 1));
        b.pictureFrame(6 + pressed, pedal(true, pressed == 1));
    }
    assistanceFrames(b);
    iconFrames(b);
    countPanel(b);
    speedPanel(b);
    b.frame(25, {placed(b.module(dot(rgb(0xE8E8E8))), -2, -2)});
    b.frame(26, {placed(b.module(dot(rgb(0xFFD020))), -2, -2)});
    const std::array<Icon, 4> unused = {Icon::Star, Icon::Star, Icon::Tap, Icon::Tap};
    for (int k = 0; k < 4; ++k) {
        b.pictureFrame(28 + k, roundButton(unused[static_cast<size_t>(k)], k % 2 == 1));
    }
    const std::array<Icon, 3> buttons = {Icon::Back, Icon::Car, Icon::Gear};  // pause, camera, settings
    for (int k = 0; k < 3; ++k) {
        for (int pressed = 0; pressed < 2; ++pressed) {
            b.pictureFrame(34 + 2 * k + pressed, roundButton(buttons[static_cast<size_t>(k)], pressed == 1));
        }
    }
    Image replay = art::label("REPLAY", rgb(0xE03020));
    b.pictureFrame(40, replay);
    // The mission icons: a cone to avoid, a star to collect; their first
    // module's width places the counter.
    b.pictureFrame(41, badge(Icon::Cross, kAccent));
    b.pictureFrame(42, badge(Icon::Star, rgb(0xFFD040)));
    for (int pressed = 0; pressed < 2; ++pressed) {
        b.pictureFrame(43 + pressed, steeringPanel(true, pressed == 1));
        b.pictureFrame(45 + pressed, steeringPanel(false, pressed == 1));
    }
}

void figureBank(BankBuilder& b) {
    const FontRaster font("DejaVuSans-Bold.ttf", 30);
    static const char* const kPlaces[8] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};
    const std::array<Rgba, 3> medals = {rgb(0xFFD040), rgb(0xD8D8E0), rgb(0xD08A40)};
    constexpr int kIntroFrames = 4;
    constexpr int kLoopFrames = 2;
    for (int q = 1; q <= 8; ++q) {
        const Rgba colour = q <= 3 ? medals[static_cast<size_t>(q - 1)] : kWhite;
        const int first = (q - 1) * (kIntroFrames + kLoopFrames);
        std::vector<AnimationFrameData> intro;
        std::vector<AnimationFrameData> loop;
        for (int k = 0; k < kIntroFrames + kLoopFrames; ++k) {
            // The opening grows the figure in; the loop lifts it a little.
            const float scale = k < kIntroFrames ? 0.4f + 0.2f * static_cast<float>(k) : 1.0f;
            const int lift = k == kIntroFrames + 1 ? 3 : 0;
            const int size = static_cast<int>(48 * scale);
            Image p(110, 70);
            p.roundedRect(0, 10, 110, 50, 10, rgb(0x101820, 190));
            p.paste(art::icon(q <= 3 ? Icon::Trophy : Icon::Flag, size, colour), 8 + (48 - size) / 2,
                    11 + (48 - size) / 2 - lift);
            font.drawText(p, 58, 45 - lift, kPlaces[q - 1], colour);
            const int frame = first + k;
            b.pictureFrame(frame, p, Anchor::Centre);
            const AnimationFrameData record = {static_cast<uint8_t>(frame & 0xFF), 0, 0, 0,
                                               static_cast<uint8_t>((frame >> 8) << 6)};
            (k < kIntroFrames ? intro : loop).push_back(record);
        }
        b.animation(2 * q - 2, intro);
        b.animation(2 * q - 1, loop);
    }
}

int minimapBankOfTrack(int track) {
    static constexpr std::array<int, 8> kBanks = {31, 19, 32, 33, 36, 37, 35, 34};
    return track >= 1 && track <= 8 ? kBanks[static_cast<size_t>(track - 1)] : -1;
}

int trackOfMinimapBank(int bank) {
    for (int t = 1; t <= 8; ++t) {
        if (minimapBankOfTrack(t) == bank) {
            return t;
        }
    }
    return 0;
}

void minimapBank(BankBuilder& b, int track) {
    constexpr int kSize = 64;  // 32 pixels each way: 50784 track units
    constexpr float kCentre = kSize / 2.0f;
    Image p(kSize, kSize);
    const DemoTrack& t = demoTrack(track);
    auto toMap = [&](const TrackPoint& q, float& x, float& y) {
        x = kCentre - static_cast<float>(q.x) / kMinimapScale;
        y = kCentre - static_cast<float>(q.z) / kMinimapScale;
    };
    auto route = [&](const std::vector<TrackSlice>& slices, bool closed, float width, Rgba colour) {
        const size_t n = slices.size();
        for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
            float x0, y0, x1, y1;
            toMap(slices[i].centre(), x0, y0);
            toMap(slices[(i + 1) % n].centre(), x1, y1);
            art::stroke(p, x0, y0, x1, y1, width, colour);
        }
    };
    route(t.main, true, 3.2f, rgb(0x000000, 150));
    for (const TrackBranch& branch : t.branches) {
        route(branch.slices, false, 2.0f, rgb(0xB0B8C8, 220));
    }
    route(t.main, true, 1.6f, rgb(0xFFFFFF, 235));
    float sx, sy;
    toMap(t.main.front().centre(), sx, sy);
    p.circle(sx, sy, 2.0f, rgb(0x40D060));
    b.frame(0, {placed(b.module(p), -kSize / 2, -kSize / 2)});
}

SpriteData countdownSprite() {
    static const char* const kTexts[4] = {"3", "2", "1", "GO!"};
    static constexpr std::array<int, 4> kSizes = {84, 74, 66, 60};  // fade stage 0 (first shown) is the largest
    SpriteData s;
    // 0 transparent, 1 to 6 the face from deep orange to yellow, 7 the outline.
    s.paletteFormat = kPaletteArgb8888;
    s.paletteSize = 8;
    s.palettes = {{0x00000000, 0xFFC04010, 0xFFD86018, 0xFFE88020, 0xFFF0A028, 0xFFF8C830, 0xFFFFE040, 0xFF101010}};
    for (int k = 0; k < 4; ++k) {
        for (int step = 0; step < 4; ++step) {
            const FontRaster font("DejaVuSans-Bold.ttf", kSizes[static_cast<size_t>(k)]);
            const std::string text = kTexts[step];
            const int w = font.textWidth(text) + 6;
            const int h = font.lineHeight() + 6;
            Image glyphs(w, h);
            font.drawText(glyphs, 3, 3 + font.ascender(), text, rgb(0xFFFFFF));
            SpriteModuleData m;
            m.width = static_cast<uint8_t>(w);
            m.height = static_cast<uint8_t>(h);
            m.pixels.assign(static_cast<size_t>(w) * h, 0);
            auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && glyphs.at(x, y).a >= 96; };
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    uint8_t index = 0;
                    if (inside(x, y)) {
                        index = static_cast<uint8_t>(1 + std::min(5, (h - y) * 6 / h));
                    } else if (inside(x - 2, y) || inside(x + 2, y) || inside(x, y - 2) || inside(x, y + 2) ||
                               inside(x - 1, y - 1) || inside(x + 1, y + 1) || inside(x - 1, y + 1) ||
                               inside(x + 1, y - 1)) {
                        index = 7;
                    }
                    m.pixels[static_cast<size_t>(y) * w + x] = index;
                }
            }
            const auto frame = static_cast<uint16_t>(s.frames.size());
            s.modules.push_back(std::move(m));
            s.frameModules.push_back({frame, 0, 0, 0});
            s.frames.push_back({1, frame, {0, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(h)}});
        }
    }
    return s;
}

}  // namespace packbuild
