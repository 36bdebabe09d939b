#include "core/display.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "content/blit_state.h"
#include "content/canvas2d.h"
#include "core/frame_doubling.h"
#include "core/input.h"
#include "platform/headless.h"
#include "render/internal/screen_size.h"
#include "render/internal/stages.h"
#include "render/internal/triangle_stage.h"
#include "render/render_context.h"
#include "scene/engine3d.h"
#include "support/app_fixture.h"

namespace {

using testing_support::LoggingState;

constexpr core::DoublingForm kDoublingForms[] = {core::DoublingForm::kPlain, core::DoublingForm::kVector,
                                                 core::DoublingForm::kAvx2, core::DoublingForm::kAvx512};

TEST(UpscaleTest, AveragesOfEqualPixelsAreThePixel) {
    for (uint32_t p = 0; p <= 0xFFFF; ++p) {
        ASSERT_EQ(core::avg565(p, p), p);
        ASSERT_EQ(core::avg4565(p, p, p, p), p);
    }
}

TEST(UpscaleTest, DoublesAHandComputedFrame) {
    const uint16_t src[3 * 4] = {
        0xF800, 0x07E0, 0x001F, 0xFFFF,  //
        0x0000, 0x1234, 0x8410, 0x4208,  //
        0xAAAA, 0x5555, 0x0841, 0xF81F,  //
    };
    // Column 7 averages with the first pixel of the next source row (row 0:
    // avg(0xFFFF, 0x0000)); the pixel right of the last one of the last
    // doubled row is that pixel itself; the last two rows are not written.
    const uint16_t expected[6 * 8] = {
        0xF800, 0x7BE0, 0x07E0, 0x03EF, 0x001F, 0x7BFF, 0xFFFF, 0x7BEF,  //
        0x7800, 0x3A65, 0x0CEA, 0x3373, 0x4217, 0x7B77, 0x9CF3, 0x7B6F,  //
        0x0000, 0x092A, 0x1234, 0x4B32, 0x8410, 0x630C, 0x4208, 0x7A69,  //
        0x5965, 0x3A6F, 0x33B5, 0x3AEF, 0x4A29, 0x79CF, 0x9913, 0xB937,  //
        0xABCD, 0xABCD, 0xABCD, 0xABCD, 0xABCD, 0xABCD, 0xABCD, 0xABCD,  //
        0xABCD, 0xABCD, 0xABCD, 0xABCD, 0xABCD, 0xABCD, 0xABCD, 0xABCD,  //
    };
    // Exactly sized buffers: a read or write outside them is a sanitizer report.
    std::vector<uint16_t> source(src, src + 12);
    std::vector<uint16_t> dst(6 * 8, 0xABCD);
    core::upscale2x565(dst.data(), source.data(), 4, 3);
    for (int i = 0; i < 6 * 8; ++i) {
        EXPECT_EQ(dst[i], expected[i]) << "at column " << i % 8 << ", row " << i / 8;
    }
}

// Every pixel of the doubling by its neighbours, over frames of many
// sizes, in every form this processor runs: wide rows go in strips of 32,
// 16 or 8 source columns and what is left one pixel at a time, so every
// width from 2 up to past 64 meets each strip width and each way they hand
// over.
TEST(UpscaleTest, EveryPixelFollowsItsNeighboursInFramesOfEverySize) {
    for (const core::DoublingForm form : kDoublingForms) {
        if (!core::doublingFormRuns(form)) {
            continue;
        }
        SCOPED_TRACE(static_cast<int>(form));
        std::mt19937 random(7);
        for (int32_t w = 2; w <= 72; w += 2) {
            for (const int32_t h : {2, 3, 5}) {
                std::vector<uint16_t> src(static_cast<size_t>(w) * h);
                for (uint16_t& p : src) {
                    p = static_cast<uint16_t>(random());
                }
                std::vector<uint16_t> dst(static_cast<size_t>(4) * w * h, 0xABCD);
                core::upscale2x565In(form, dst.data(), src.data(), w, h);
                const auto at = [&](int32_t x, int32_t y) -> uint32_t { return src[static_cast<size_t>(y) * w + x]; };
                const auto out = [&](int32_t x, int32_t y) { return dst[static_cast<size_t>(y) * 2 * w + x]; };
                for (int32_t y = 0; y + 1 < h; ++y) {
                    for (int32_t x = 0; x < w; ++x) {
                        // The right neighbour of a row's last pixel follows it in
                        // memory; below the last doubled row there is none, and
                        // the pixel stands in for itself.
                        const uint32_t a = at(x, y), c = at(x, y + 1);
                        const uint32_t aRight = x + 1 < w ? at(x + 1, y) : at(0, y + 1);
                        const uint32_t cRight = x + 1 < w ? at(x + 1, y + 1) : y + 2 < h ? at(0, y + 2) : c;
                        ASSERT_EQ(out(2 * x, 2 * y), a) << w << " by " << h << " at " << x << "," << y;
                        ASSERT_EQ(out(2 * x + 1, 2 * y), core::avg565(a, aRight)) << w << " by " << h << " at " << x;
                        ASSERT_EQ(out(2 * x, 2 * y + 1), core::avg565(a, c)) << w << " by " << h << " at " << x;
                        ASSERT_EQ(out(2 * x + 1, 2 * y + 1), core::avg4565(a, aRight, c, cRight))
                            << w << " by " << h << " at " << x << "," << y;
                    }
                }
                for (int32_t i = 4 * w * (h - 1); i < 4 * w * h; ++i) {
                    ASSERT_EQ(dst[i], 0xABCD) << w << " by " << h << ": the last two rows are not written";
                }
            }
        }
    }
}

// Whole frames of both layouts, and the frame upscale2x565 itself doubles:
// every form writes the bytes of the plain one.
TEST(UpscaleTest, EveryFormDoublesAWholeFrameAsThePlainOneDoes) {
    std::mt19937 random(11);
    std::vector<uint16_t> src(core::kFramePixels);
    for (uint16_t& p : src) {
        p = static_cast<uint16_t>(random());
    }
    for (const auto& [w, h] : {std::pair{400, 240}, std::pair{240, 400}}) {
        std::vector<uint16_t> plain(4 * core::kFramePixels, 0x5A5A);
        core::upscale2x565In(core::DoublingForm::kPlain, plain.data(), src.data(), w, h);
        std::vector<uint16_t> widest(4 * core::kFramePixels, 0x5A5A);
        core::upscale2x565(widest.data(), src.data(), w, h);
        EXPECT_EQ(widest, plain) << w << " by " << h;
        for (const core::DoublingForm form : kDoublingForms) {
            if (core::doublingFormRuns(form)) {
                std::vector<uint16_t> dst(4 * core::kFramePixels, 0x5A5A);
                core::upscale2x565In(form, dst.data(), src.data(), w, h);
                EXPECT_EQ(dst, plain) << w << " by " << h << " in form " << static_cast<int>(form);
            }
        }
    }
}

TEST(UpscaleTest, SizesItCannotDoubleWriteNothing) {
    std::vector<uint16_t> source(16, 0x1234);
    std::vector<uint16_t> dst(64, 0xABCD);
    core::upscale2x565(dst.data(), source.data(), 3, 4);  // odd width
    core::upscale2x565(dst.data(), source.data(), 4, 1);  // one row: nothing to double
    core::upscale2x565(dst.data(), source.data(), 0, 4);
    core::upscale2x565(dst.data(), source.data(), -4, 4);
    for (const uint16_t p : dst) {
        ASSERT_EQ(p, 0xABCD);
    }
}

// The turn taken with the doubling against the two done apart (a plain
// quarter turn into a frame of its own, then the plain doubling), either way
// round, over frames of many sizes and both whole frames, in every form: the
// turned frame goes in bands of 32 rows, the last one drawn back to end at
// the frame's end, doubled in strips of 32, 16 and 8 columns; each band's
// last pixel takes its right neighbour from outside it.
// Exactly sized buffers: a read or write outside them is a sanitizer report.
TEST(TurnAndDoubleTest, EveryFormWritesTheBytesOfTheTurnThenTheDoubling) {
    std::mt19937 random(5);
    const std::pair<int32_t, int32_t> sizes[] = {{32, 8},  {32, 24},  {40, 16},   {64, 8},
                                                 {96, 40}, {400, 16}, {400, 240}, {240, 400}};
    for (const auto& [w, h] : sizes) {
        std::vector<uint16_t> src(static_cast<size_t>(w) * h);
        for (uint16_t& p : src) {
            p = static_cast<uint16_t>(random());
        }
        for (const bool clockwise : {true, false}) {
            // Turned: h wide, w tall.
            std::vector<uint16_t> turned(src.size());
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    const int32_t tx = clockwise ? h - 1 - y : y;
                    const int32_t ty = clockwise ? x : w - 1 - x;
                    turned[static_cast<size_t>(ty) * h + tx] = src[static_cast<size_t>(y) * w + x];
                }
            }
            std::vector<uint16_t> expected(4 * src.size(), 0x5A5A);
            core::upscale2x565In(core::DoublingForm::kPlain, expected.data(), turned.data(), h, w);
            for (const core::DoublingForm form : kDoublingForms) {
                if (!core::doublingFormRuns(form)) {
                    continue;
                }
                std::vector<uint16_t> dst(4 * src.size(), 0x5A5A);
                core::turnAndDouble565In(form, clockwise, dst.data(), src.data(), w, h);
                ASSERT_EQ(dst, expected) << w << " by " << h << (clockwise ? " clockwise" : " anticlockwise")
                                         << " in form " << static_cast<int>(form);
            }
        }
    }
}

TEST(TurnAndDoubleTest, SizesItCannotTurnWriteNothing) {
    std::vector<uint16_t> source(416 * 32, 0x1234);
    std::vector<uint16_t> dst(4 * source.size(), 0xABCD);
    for (const auto& [w, h] : {std::pair{36, 8}, std::pair{32, 12}, std::pair{24, 8}, std::pair{0, 8},
                               std::pair{-32, 8}, std::pair{416, 8}, std::pair{32, 416}, std::pair{32, 0}}) {
        for (const core::DoublingForm form : kDoublingForms) {
            core::turnAndDouble565In(form, true, dst.data(), source.data(), w, h);
        }
    }
    core::turnAndDouble565In(core::DoublingForm::kPlain, true, nullptr, source.data(), 8, 8);
    core::turnAndDouble565In(core::DoublingForm::kPlain, true, dst.data(), nullptr, 8, 8);
    for (const uint16_t p : dst) {
        ASSERT_EQ(p, 0xABCD);
    }
}

// Frame buffers made, a fresh display record, the present hook recording.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetProgramState();
        ASSERT_TRUE(core::createScreenBuffers());
        platform::headless::setPresentHook([this](const uint16_t* pixels, int width, int height) {
            shown.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
            shownWidth = width;
            shownHeight = height;
        });
    }
    void TearDown() override {
        platform::headless::setPresentHook(nullptr);
        core::releaseScreenBuffers();
    }

    std::vector<uint16_t>& back() { return core::display().backBuffer; }
    uint16_t shownAt(int x, int y) const { return shown[static_cast<size_t>(y) * shownWidth + x]; }

    std::vector<uint16_t> shown;
    int shownWidth = 0;
    int shownHeight = 0;
};

TEST_F(DisplayTest, BuffersAndBlitStateAtStart) {
    const core::Display& d = core::display();
    EXPECT_EQ(d.backBuffer.size(), 96000u);
    EXPECT_EQ(d.turnedFrame.size(), 96000u);
    EXPECT_EQ(d.uprightFrame.size(), 384000u);
    EXPECT_EQ(d.landscapeFrame.size(), 384000u);
    const content::BlitState& b = content::blitState();
    EXPECT_EQ(b.target, d.backBuffer.data());
    EXPECT_EQ(b.targetPitch, 400);
    EXPECT_EQ(b.targetHeight, 240);
    EXPECT_EQ(b.clipX, 0);
    EXPECT_EQ(b.clipY, 0);
    EXPECT_EQ(b.clipW, 400);
    EXPECT_EQ(b.clipH, 240);
    EXPECT_EQ(b.globalAlpha, 255);
    EXPECT_EQ(b.tintRed, 255);
    EXPECT_EQ(b.tintGreen, 255);
    EXPECT_EQ(b.tintBlue, 255);
    EXPECT_EQ(b.blendBase, 0);
}

TEST_F(DisplayTest, QuarterTurnCorners) {
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 400; ++x) {
            back()[y * 400 + x] = static_cast<uint16_t>(x * 3 + y * 7);
        }
    }
    back()[0] = 0xF001;                // top-left
    back()[399] = 0xF002;              // top-right
    back()[239 * 400] = 0xF003;        // bottom-left
    back()[239 * 400 + 399] = 0xF004;  // bottom-right
    core::rotateFrame90();
    const std::vector<uint16_t>& turned = core::display().turnedFrame;  // 240 by 400
    EXPECT_EQ(turned[0 * 240 + 239], 0xF001);                           // the top row becomes the right column
    EXPECT_EQ(turned[399 * 240 + 239], 0xF002);
    EXPECT_EQ(turned[0 * 240 + 0], 0xF003);  // the left column becomes the top row
    EXPECT_EQ(turned[399 * 240 + 0], 0xF004);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 400; ++x) {
            ASSERT_EQ(turned[x * 240 + (239 - y)], back()[y * 400 + x]) << x << "," << y;
        }
    }
}

TEST_F(DisplayTest, PortraitQuarterTurnBackCorners) {
    // The portrait frame is 240 by 400; it turns anticlockwise into 400 by 240.
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 240; ++x) {
            back()[y * 240 + x] = static_cast<uint16_t>(x * 5 + y * 11);
        }
    }
    back()[0] = 0xF001;
    back()[239] = 0xF002;
    back()[399 * 240] = 0xF003;
    back()[399 * 240 + 239] = 0xF004;
    core::rotateFrame270();
    const std::vector<uint16_t>& turned = core::display().turnedFrame;  // 400 by 240
    EXPECT_EQ(turned[239 * 400 + 0], 0xF001);                           // the top row becomes the left column
    EXPECT_EQ(turned[0 * 400 + 0], 0xF002);
    EXPECT_EQ(turned[239 * 400 + 399], 0xF003);
    EXPECT_EQ(turned[0 * 400 + 399], 0xF004);
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 240; ++x) {
            ASSERT_EQ(turned[(239 - x) * 400 + y], back()[y * 240 + x]) << x << "," << y;
        }
    }
}

TEST_F(DisplayTest, TopLeftGamePixelByDisplayOrientation) {
    back()[0] = 0xFFFF;
    core::display().displayOrientation = 0;
    core::presentFrame();
    ASSERT_EQ(shownWidth, 480);
    ASSERT_EQ(shownHeight, 800);
    EXPECT_EQ(shownAt(478, 0), 0xFFFF);  // top-right of the upright window
    EXPECT_EQ(shownAt(0, 0), 0);
    for (const uint32_t side : {1u, 4u}) {
        core::display().displayOrientation = side;
        core::presentFrame();
        ASSERT_EQ(shownWidth, 800);
        ASSERT_EQ(shownHeight, 480);
        EXPECT_EQ(shownAt(0, 0), 0xFFFF);  // top-left of the window on its side
        EXPECT_EQ(shownAt(798, 0), 0);
    }
}

// Every even window pixel shows, unaveraged, the game pixel that the stylus
// mapping gives for it: presentation and input agree in every layout.
// `shown` and `shownWidth` are what the present hook records.
void expectPresentationMatchesStylus(const std::vector<uint16_t>& shown, const int& shownWidth) {
    core::Display& d = core::display();
    std::vector<uint16_t>& back = d.backBuffer;
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < d.gameHeight; ++y) {
            for (int x = 0; x < d.gameWidth; ++x) {
                back[static_cast<size_t>(y) * d.gameWidth + x] = static_cast<uint16_t>(pass == 0 ? x : y);
            }
        }
        core::presentFrame();
        const int shownHeight = static_cast<int>(shown.size()) / shownWidth;
        for (int wy = 0; wy < shownHeight - 2; wy += 2) {
            for (int wx = 0; wx < shownWidth; wx += 2) {
                int32_t gx = 0;
                int32_t gy = 0;
                core::windowToGame(d.displayOrientation, d.gameWidth, d.gameHeight, wx, wy, gx, gy);
                ASSERT_EQ(shown[static_cast<size_t>(wy) * shownWidth + wx], pass == 0 ? gx : gy)
                    << "window " << wx << "," << wy;
            }
        }
    }
}

TEST_F(DisplayTest, PresentationAndStylusAgreeInTheLandscapeLayout) {
    for (const uint32_t rotation : {0u, 1u, 4u}) {
        core::display().displayOrientation = rotation;
        expectPresentationMatchesStylus(shown, shownWidth);
    }
}

TEST_F(DisplayTest, BottomRowsStayBlackAndTheRightColumnWraps) {
    for (const uint32_t rotation : {0u, 1u}) {
        std::fill(back().begin(), back().end(), 0xFFFF);
        core::display().displayOrientation = rotation;
        core::presentFrame();
        for (int x = 0; x < shownWidth; ++x) {
            ASSERT_EQ(shownAt(x, shownHeight - 1), 0);
            ASSERT_EQ(shownAt(x, shownHeight - 2), 0);
            ASSERT_EQ(shownAt(x, shownHeight - 3), 0xFFFF);
        }
    }
    // Window 800 by 480: column 799 averages a row's last pixel with the
    // first pixel of the next row.
    std::fill(back().begin(), back().end(), 0);
    back()[399] = 0xF800;  // row 0, last pixel
    back()[400] = 0x07E0;  // row 1, first pixel
    core::presentFrame();
    EXPECT_EQ(shownAt(799, 0), core::avg565(0xF800, 0x07E0));
    EXPECT_EQ(shownAt(798, 0), 0xF800);
}

TEST_F(DisplayTest, AHalfTurnOrAnUnknownValuePresentsNothing) {
    std::fill(back().begin(), back().end(), 0x1234);
    core::display().displayOrientation = 1;
    core::presentFrame();
    ASSERT_EQ(platform::headless::newPictures(), 1u);
    const std::vector<uint16_t> first = shown;
    std::fill(back().begin(), back().end(), 0x4321);
    for (const uint32_t other : {2u, 3u, 8u}) {
        core::display().displayOrientation = other;
        core::presentFrame();
    }
    // The ticks went on; the window kept its last picture.
    EXPECT_EQ(platform::headless::presentedFrames(), 4u);
    EXPECT_EQ(platform::headless::newPictures(), 1u);
    EXPECT_EQ(shown, first);
}

TEST_F(DisplayTest, AFrameTheWindowAlreadyShowsIsNotDoubledAgain) {
    std::fill(back().begin(), back().end(), 0x1234);
    core::display().displayOrientation = 1;
    core::presentFrame();
    ASSERT_EQ(platform::headless::newPictures(), 1u);
    const std::vector<uint16_t> first = shown;
    // The same pixels, orientation and layout: the window keeps its picture.
    core::presentFrame();
    EXPECT_EQ(platform::headless::presentedFrames(), 2u);
    EXPECT_EQ(platform::headless::newPictures(), 1u);
    EXPECT_EQ(shown, first);
    // One pixel, the orientation or the layout changed: a new picture.
    back()[12345] = 0x4321;
    core::presentFrame();
    EXPECT_EQ(platform::headless::newPictures(), 2u);
    core::display().displayOrientation = 4;
    core::presentFrame();
    EXPECT_EQ(platform::headless::newPictures(), 3u);
    core::display().gameWidth = 240;
    core::display().gameHeight = 400;
    core::presentFrame();
    EXPECT_EQ(platform::headless::newPictures(), 4u);
    core::display().gameWidth = 400;
    core::display().gameHeight = 240;
    core::presentFrame();
    EXPECT_EQ(platform::headless::newPictures(), 5u);
    EXPECT_EQ(platform::headless::presentedFrames(), 6u);
}

// The copy of the shown frame is brought up to date from the first change
// on: changes at either end, undone or not, each give one new picture, and a
// frame unchanged since gives none.
TEST_F(DisplayTest, TheShownFrameFollowsChangesAtEitherEnd) {
    std::fill(back().begin(), back().end(), 0x1234);
    core::display().displayOrientation = 0;
    core::presentFrame();
    const struct {
        int32_t pixel;
        uint16_t value;
        uint32_t pictures;  // after presenting twice
    } steps[] = {
        {core::kFramePixels - 1, 1, 2}, {0, 2, 3}, {0, 0x1234, 4}, {4095, 3, 5}, {core::kFramePixels - 1, 0x1234, 6},
    };
    for (const auto& step : steps) {
        back()[static_cast<size_t>(step.pixel)] = step.value;
        core::presentFrame();
        core::presentFrame();
        EXPECT_EQ(platform::headless::newPictures(), step.pictures) << "pixel " << step.pixel;
    }
}

class OrientationTest : public testing_support::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(core::createScreenBuffers());
        core::bindScreenCanvas(app());
        platform::headless::setPresentHook([this](const uint16_t* pixels, int width, int height) {
            shown.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
            shownWidth = width;
        });
    }
    void TearDown() override {
        platform::headless::setPresentHook(nullptr);
        AppFixture::TearDown();
        core::releaseScreenBuffers();
    }
    uint16_t shownAt(int x, int y) const { return shown[static_cast<size_t>(y) * shownWidth + x]; }

    std::vector<std::string> log;
    std::vector<uint16_t> shown;
    int shownWidth = 0;
};

class RelayoutState : public LoggingState {
public:
    using LoggingState::LoggingState;
    void relayout() override { record("relayout"); }
};

TEST_F(OrientationTest, TheCanvasIsBoundToTheBackBuffer) {
    const content::Canvas2D& c = app().spriteSet.canvas;
    EXPECT_EQ(c.pixels, core::display().backBuffer.data());
    EXPECT_EQ(c.width, 400);
    EXPECT_EQ(c.height, 240);
    EXPECT_EQ(c.clipX1, 400);
    EXPECT_EQ(c.clipY1, 240);
    EXPECT_EQ(c.clipW, 400);
    EXPECT_EQ(c.clipH, 240);
}

TEST_F(OrientationTest, IsPortraitOnlyForModesOneAndFour) {
    for (const int32_t mode : {0, 2, 3, 8, -1}) {
        app().orientationMode = mode;
        EXPECT_FALSE(core::isPortrait(app())) << mode;
    }
    for (const int32_t mode : {1, 4}) {
        app().orientationMode = mode;
        EXPECT_TRUE(core::isPortrait(app())) << mode;
    }
}

TEST_F(OrientationTest, ModeTwoKeepsTheLandscapeLayoutAndStillRelaysOut) {
    app().states.pushState(new RelayoutState(app(), log, "S"));
    log.clear();
    core::setScreenOrientation(app(), 2);
    EXPECT_EQ(core::display().gameWidth, 400);
    EXPECT_EQ(core::display().gameHeight, 240);
    EXPECT_EQ(app().orientationMode, 2);
    EXPECT_EQ(log, std::vector<std::string>{"S.relayout"});
}

TEST_F(OrientationTest, MenusAndPauseMenusAreResumedAfterTheRelayout) {
    app().states.pushState(new RelayoutState(app(), log, "menu", core::kKindMenuScreen));
    log.clear();
    core::setScreenOrientation(app(), 4);
    EXPECT_EQ(log, (std::vector<std::string>{"menu.relayout", "menu.resume"}));
    app().states.pushState(new RelayoutState(app(), log, "pause", core::kKindPauseMenu));
    log.clear();
    core::setScreenOrientation(app(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"pause.relayout", "pause.resume"}));
}

TEST_F(OrientationTest, PortraitModesSwitchTheScreenCanvasAndBlitter) {
    for (const int32_t mode : {1, 4}) {
        core::setScreenOrientation(app(), mode);
        EXPECT_EQ(app().orientationMode, mode);
        EXPECT_EQ(core::display().gameWidth, 240);
        EXPECT_EQ(core::display().gameHeight, 400);
        EXPECT_EQ(app().spriteSet.canvas.width, 240);
        EXPECT_EQ(app().spriteSet.canvas.height, 400);
        EXPECT_EQ(app().spriteSet.canvas.clipX1, 240);
        EXPECT_EQ(app().spriteSet.canvas.clipY1, 400);
        const content::BlitState& b = content::blitState();
        EXPECT_EQ(b.targetPitch, 240);
        EXPECT_EQ(b.targetHeight, 400);
        EXPECT_EQ(b.clipW, 240);
        EXPECT_EQ(b.clipH, 400);
        core::setScreenOrientation(app(), 2);
        EXPECT_EQ(app().spriteSet.canvas.width, 400);
        EXPECT_EQ(content::blitState().targetPitch, 400);
    }
}

// The renderer draws the layout in force: its rows lie as far apart as the
// game screen is wide, and projection clamps to that screen.
TEST_F(OrientationTest, TheRendererFollowsTheLayout) {
    struct Case {
        int32_t mode;
        int32_t width, height;
    };
    for (const Case c : {Case{1, 240, 400}, Case{2, 400, 240}, Case{4, 240, 400}}) {
        core::setScreenOrientation(app(), c.mode);
        scene::engine3D()->beginFrame3D();  // the viewport and projection of the frame
        render::RenderContext& rc = *render::renderContext();
        EXPECT_EQ(rc.frameWidth, c.width) << c.mode;
        EXPECT_EQ(rc.frameHeight, c.height) << c.mode;
        EXPECT_EQ(rc.colourBuffer, core::display().backBuffer.data());
        render::TransformedVertex far{};
        far.eyeX = 50000;  // fifty times as far to the side as ahead
        far.eyeY = -50000;
        far.eyeZ = -1000;
        render::projectToScreen(rc, far, render::gameScreenSize(rc));
        EXPECT_EQ(far.screenX, c.width) << c.mode;
        EXPECT_EQ(far.screenY, c.height) << c.mode;
        scene::engine3D()->endFrame3D();
    }
}

TEST_F(OrientationTest, APortraitFrameIsDrawnAndPresentedUpright) {
    core::setScreenOrientation(app(), 1);
    content::Canvas2D& canvas = app().spriteSet.canvas;
    // A covering fill reaches every pixel of the 240 by 400 frame and no further.
    canvas.colour565 = 0x0001;
    content::fillRect2D(canvas, -50, -50, 1000, 1000);
    for (const uint16_t p : core::display().backBuffer) {
        ASSERT_EQ(p, 0x0001);
    }
    canvas.colour565 = 0xF800;
    content::fillRect2D(canvas, 0, 0, 10, 10);  // top-left
    canvas.colour565 = 0x07E0;
    content::fillRect2D(canvas, 230, 380, 100, 100);  // bottom-right, clipped at 240 by 400

    // Upright display: the 480 by 800 window shows the frame upright.
    core::display().displayOrientation = 0;
    core::presentFrame();
    ASSERT_EQ(shownWidth, 480);
    EXPECT_EQ(shownAt(0, 0), 0xF800);
    EXPECT_EQ(shownAt(18, 18), 0xF800);
    EXPECT_EQ(shownAt(478, 796), 0x07E0);  // game (239, 398)
    EXPECT_EQ(shownAt(460, 0), 0x0001);

    // Display on its side: the 800 by 480 window shows it turned back, its
    // top row in the left column, so that a handset held upright shows it upright.
    core::display().displayOrientation = 1;
    core::presentFrame();
    ASSERT_EQ(shownWidth, 800);
    EXPECT_EQ(shownAt(2, 476), 0xF800);  // game (1, 1); game column 0 falls on the two black rows
    EXPECT_EQ(shownAt(796, 0), 0x07E0);  // game (239, 398)
    EXPECT_EQ(shownAt(0, 0), 0x0001);    // game (239, 0)

    for (const uint32_t rotation : {0u, 1u, 4u}) {
        core::display().displayOrientation = rotation;
        expectPresentationMatchesStylus(shown, shownWidth);
    }
}

TEST_F(OrientationTest, BlitsStayInsideThePortraitBackBuffer) {
    core::setScreenOrientation(app(), 4);
    std::vector<uint16_t> sprite(32 * 32, 0xFFFF);
    content::blitWithBlend(content::kFormatRgb565, 230, 390, 0, sprite.data(), 32, 32, 0, 0, 32, 32);
    const std::vector<uint16_t>& back = core::display().backBuffer;
    int drawn = 0;
    for (size_t i = 0; i < back.size(); ++i) {
        drawn += back[i] == 0xFFFF ? 1 : 0;
    }
    EXPECT_EQ(drawn, 10 * 10);
    EXPECT_EQ(back[399 * 240 + 239], 0xFFFF);
    EXPECT_EQ(back[390 * 240 + 230], 0xFFFF);
}

}  // namespace
