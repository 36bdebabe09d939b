/*
 * Checks the 2D canvas primitives against pixels worked out by hand or by a second formula. Tests
 * on the fixture draw into a 16-bit buffer filled with a paper colour, then read the buffer back
 * as single pixels, as a set of inked points or as one expected rectangle. Fills, lines and
 * outlines draw in the canvas's 565 colour, while blending reads its 32-bit colour, so a blend
 * test has to set that first. The line clipper is also called directly, and the clip rectangle
 * tests look at the canvas and the shared blitter state together.
 */
#include "content/canvas2d.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <utility>
#include <algorithm>
#include <vector>

#include "content/blit_state.h"
#include "support/app_fixture.h"

namespace {

constexpr int kW = 400;
constexpr int kH = 240;
// Paper and ink must differ from each other and from the blend results expected over paper, or a
// stray pixel would pass for an untouched one.
constexpr uint16_t kPaper = 0x1111;
constexpr uint16_t kInk = 0xF81F;

// A 400 by 240 canvas over an exactly sized buffer, bound as the game binds
// it: a pixel written outside the buffer is a sanitizer report.
class CanvasTest : public ::testing::Test {
protected:
    // The program state is reset first because the clip tests write to the shared blitter state.
    // The canvas keeps a raw pointer into the vector, so tests may refill `pixels` or assign a
    // vector of equal size, but must not make it grow: a reallocation would leave the pointer
    // dangling.
    void SetUp() override {
        testing_support::resetProgramState();
        pixels.assign(kW * kH, kPaper);
        canvas.pixels = pixels.data();
        canvas.width = kW;
        canvas.height = kH;
        canvas.colour565 = kInk;
    }
    uint16_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * kW + x]; }
    // Collects only pixels of exactly the ink colour, as (x, y) pairs. A pixel changed to some
    // other colour does not appear here, so tests that blend also compare against paper.
    std::set<std::pair<int, int>> inked() const {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                if (at(x, y) == kInk) {
                    out.insert({x, y});
                }
            }
        }
        return out;
    }
    // Checks the whole canvas, so ink outside the rectangle fails as surely as a gap inside it.
    // The assertion stops this helper at the first wrong pixel, but the calling test goes on.
    void expectInkedRect(int x0, int y0, int x1, int y1) {  // inclusive
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                ASSERT_EQ(at(x, y), inside ? kInk : kPaper) << x << "," << y;
            }
        }
    }

    std::vector<uint16_t> pixels;
    content::Canvas2D canvas;
};

// The channels are not masked, so they must already fit: red and blue 0 to 31, green 0 to 63. For
// example (1, 16, 19) gives 0x0A13.
uint16_t pack565(uint32_t r5, uint32_t g6, uint32_t b5) {
    return static_cast<uint16_t>(r5 << 11 | g6 << 5 | b5);
}

// blendRect2D's formula, channel by channel.
uint16_t blendOracle(uint32_t colour, uint16_t d) {
    const uint32_t a = colour >> 24;
    const uint32_t r = (colour >> 16) & 255;
    const uint32_t g = (colour >> 8) & 255;
    const uint32_t b = colour & 255;
    const uint32_t r5 = d >> 11;
    const uint32_t g6 = (d >> 5) & 63;
    const uint32_t b5 = d & 31;
    // The 5-bit channel is scaled to 8 bits by the shift of 3, and the final shift of 11 is 8 for
    // the alpha weight plus 3 to return to 5 bits. The largest sum is 255 x 255 = 65025, which
    // gives 31, so no channel spills into its neighbour. Green has 6 bits and so uses 2 and 10.
    const uint32_t red = (r * a + (255 - a) * (r5 << 3)) >> 11;
    const uint32_t green = (g * a + (255 - a) * (g6 << 2)) >> 10;
    const uint32_t blue = (b * a + (255 - a) * (b5 << 3)) >> 11;
    return static_cast<uint16_t>(red << 11 | green << 5 | blue);
}

TEST_F(CanvasTest, BlendHalfBlackOverWhite) {
    std::fill(pixels.begin(), pixels.end(), 0xFFFF);
    canvas.colour = 0x80000000;
    content::blendRect2D(canvas, 0, 0, 1, 1);
    // Alpha 128 leaves the white a weight of 127: 127 x 248 = 31496, and >> 11 gives 15. Green is
    // 127 x 252 = 32004, and >> 10 gives 31.
    EXPECT_EQ(at(0, 0) >> 11, 15);
    EXPECT_EQ((at(0, 0) >> 5) & 63, 31);
    EXPECT_EQ(at(0, 0) & 31, 15);
    // The rectangle is one pixel wide, so its right neighbour stays white.
    EXPECT_EQ(at(1, 0), 0xFFFF);
}

TEST_F(CanvasTest, BlendHasNoShortcutForOpaqueOrClear) {
    std::fill(pixels.begin(), pixels.end(), 0x0000);
    canvas.colour = 0xFFFF0000;  // opaque red 255 gives 31
    content::blendRect2D(canvas, 0, 0, 2, 1);
    EXPECT_EQ(at(0, 0), 31 << 11);
    // Alpha 0 keeps the pixel only nearly: the formula weighs it by 255 and
    // divides by 256, so a channel can drop by one (kept as the formula says).
    canvas.colour = 0x00FFFFFF;
    pixels[5] = 0x1234;  // red 2, green 17, blue 20
    content::blendRect2D(canvas, 5, 0, 1, 1);
    // Red 255 x 16 >> 11 = 1, green 255 x 68 >> 10 = 16, blue 255 x 160 >> 11 = 19. The white in
    // the colour adds nothing at alpha 0.
    EXPECT_EQ(at(5, 0), pack565(1, 16, 19));
    pixels[6] = 0x0000;
    pixels[7] = 0x0821;  // channels of one fall to zero: 255 x 8 >> 11 = 0, 255 x 4 >> 10 = 0
    content::blendRect2D(canvas, 6, 0, 2, 1);
    EXPECT_EQ(at(6, 0), 0x0000);
    EXPECT_EQ(at(7, 0), 0x0000);
}

TEST_F(CanvasTest, BlendedRectanglesMatchThePerPixelFormula) {
    // A fixed seed gives the same background and the same random colour on every run, so a failure
    // can be repeated.
    std::mt19937 random(7);
    for (auto& p : pixels) {
        p = static_cast<uint16_t>(random());
    }
    const std::vector<uint16_t> before = pixels;
    const uint32_t colours[] = {0x80FF8000, 0x01020304, 0xFF00FF00, 0x7F7F7F7F, static_cast<uint32_t>(random()),
                                0x00FFFFFF};
    struct Rect {
        int x, y, w, h;
    };
    // One rectangle lies inside, one hangs over the top left corner (15 by 15 pixels remain), one
    // over the bottom right (10 by 10 remain), and one covers the canvas.
    const Rect rects[] = {{10, 20, 30, 40}, {-10, -5, 25, 20}, {390, 230, 30, 30}, {0, 0, kW, kH}};
    for (const Rect& r : rects) {
        for (const uint32_t colour : colours) {
            // Every case starts from the same background; otherwise the oracle would be fed pixels
            // that an earlier blend had changed.
            pixels = before;
            canvas.colour = colour;
            content::blendRect2D(canvas, r.x, r.y, r.w, r.h);
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                    const uint16_t old = before[static_cast<size_t>(y) * kW + x];
                    ASSERT_EQ(at(x, y), inside ? blendOracle(colour, old) : old) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(CanvasTest, FilledRectanglesAreClippedToTheScreen) {
    // Columns run from -10 up to but not including 20, so 0 to 19 remain. The width has to shrink
    // with the clipped left edge, or the fill would reach column 29.
    content::fillRect2D(canvas, -10, 5, 30, 3);
    expectInkedRect(0, 5, 19, 7);
    std::fill(pixels.begin(), pixels.end(), kPaper);
    content::fillRect2D(canvas, 390, 235, 30, 30);
    expectInkedRect(390, 235, 399, 239);
}

TEST_F(CanvasTest, EmptyNegativeAndFarRectanglesDrawNothing) {
    struct Rect {
        int x, y, w, h;
    };
    // The list holds zero and negative sizes, rectangles that only touch an edge (-30 + 30 = 0, x
    // = 400, y = 240), and corners near the limits of int. INT_MAX + INT_MAX does not fit an int,
    // so a far edge computed in int would overflow.
    const Rect rects[] = {
        {10, 10, 0, 5},     {10, 10, 5, 0},      {10, 10, -5, 5},       {10, 10, 5, -5},
        {-30, 10, 30, 5},   {400, 10, 5, 5},     {10, 240, 5, 5},       {INT_MAX, 0, INT_MAX, 5},
        {INT_MIN, 0, 5, 5}, {0, INT_MIN, 5, 20}, {-5, -5, INT_MIN, 10}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    };
    for (const Rect& r : rects) {
        content::fillRect2D(canvas, r.x, r.y, r.w, r.h);
        canvas.colour = 0xFF00FF00;
        content::blendRect2D(canvas, r.x, r.y, r.w, r.h);
    }
    EXPECT_TRUE(inked().empty());
    // The blend draws in green, which the ink set cannot see, so each pixel is compared with paper
    // as well.
    for (const uint16_t p : pixels) {
        ASSERT_EQ(p, kPaper);
    }
}

TEST_F(CanvasTest, HugeRectanglesFillTheScreenExactly) {
    content::fillRect2D(canvas, INT_MIN, INT_MIN, INT_MAX, INT_MAX);  // ends at -1 by -1: nothing
    EXPECT_TRUE(inked().empty());
    // The far edge is INT_MAX - 100, which still fits an int and lies far beyond the screen, so
    // the fill is cut to the full canvas.
    content::fillRect2D(canvas, -100, -100, INT_MAX, INT_MAX);
    expectInkedRect(0, 0, kW - 1, kH - 1);
}

// The buffer holds exactly 20 by 10 pixels while the shapes are sized for 400 by 240. There are no
// expectations here: the test relies on the sanitizer to report a write outside the buffer, or on
// a crash for the unbound canvas.
TEST_F(CanvasTest, PrimitivesNeverReachPastASmallerCanvas) {
    std::vector<uint16_t> small(20 * 10, kPaper);
    content::Canvas2D c;
    c.pixels = small.data();
    c.width = 20;
    c.height = 10;
    c.colour565 = kInk;
    c.colour = 0xFFFFFFFF;
    content::fillRect2D(c, 0, 0, 400, 240);
    content::blendRect2D(c, 0, 0, 400, 240);
    content::drawLine2D(c, 0, 0, 399, 239);
    content::drawRectOutline2D(c, 0, 0, 399, 239);
    content::Canvas2D unbound;  // no pixels: nothing happens
    content::fillRect2D(unbound, 0, 0, 10, 10);
    content::drawLine2D(unbound, 0, 0, 10, 10);
    content::drawRectOutline2D(unbound, 0, 0, 10, 10);
    content::blendRect2D(unbound, 0, 0, 10, 10);
}

TEST_F(CanvasTest, LinesOfOnePointDrawNothingAndTheEndIsNotPlotted) {
    content::drawLine2D(canvas, 10, 10, 10, 10);
    EXPECT_TRUE(inked().empty());
    content::drawLine2D(canvas, 0, 0, 3, 0);
    EXPECT_EQ(inked(), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
}

TEST_F(CanvasTest, LinesStepAlongTheMajorAxis) {
    content::drawLine2D(canvas, 0, 0, 4, 2);  // x major: error 4, 8 > 4, 4, 8 > 4
    EXPECT_EQ(inked(), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    std::fill(pixels.begin(), pixels.end(), kPaper);
    // The same arithmetic with dx = 2 and dy = 6: the error grows by 4 a step, and above 6 x moves
    // and 12 is taken off. It runs 4, 8 (x to 19, now -4), 0, 4, 8 (x to 18), which gives the six
    // points below.
    content::drawLine2D(canvas, 20, 20, 18, 14);  // y major, going up and left
    EXPECT_EQ(inked(), (std::set<std::pair<int, int>>{{20, 20}, {20, 19}, {19, 18}, {19, 17}, {19, 16}, {18, 15}}));
    std::fill(pixels.begin(), pixels.end(), kPaper);
    content::drawLine2D(canvas, 5, 5, 8, 8);  // a diagonal is y major
    EXPECT_EQ(inked(), (std::set<std::pair<int, int>>{{5, 5}, {6, 6}, {7, 7}}));
}

TEST_F(CanvasTest, LinesAreClippedToTheScreenEdgesIncluded) {
    content::drawLine2D(canvas, -10, 5, 10, 5);       // horizontal: x clamped to 0
    content::drawLine2D(canvas, 50, -10, 50, 3);      // vertical: y clamped to 0
    content::drawLine2D(canvas, 395, 100, 500, 100);  // clamped to 400: column 400 not written
    // Columns 0 to 9, rows 0 to 2 and columns 395 to 399. The three lines share no pixel, so the
    // counts simply add up.
    EXPECT_EQ(inked().size(), 10u + 3u + 5u);
    EXPECT_EQ(at(0, 5), kInk);
    EXPECT_EQ(at(9, 5), kInk);
    EXPECT_EQ(at(50, 0), kInk);
    EXPECT_EQ(at(399, 100), kInk);
    std::fill(pixels.begin(), pixels.end(), kPaper);
    content::drawLine2D(canvas, -10, -10, -5, 100);  // both ends left of the screen
    content::drawLine2D(canvas, 10, 300, 200, 241);  // both below
    EXPECT_TRUE(inked().empty());
}

// The clipper returns 1 when part of the line is kept and 0 when it is rejected, and it moves the
// ends in place through its arguments. The far limits count as inside: an end may rest on x = 400
// or y = 240, one past the last pixel.
TEST(ClipLineTest, EndsMoveToTheBoundaryOfTheirHighestOutcode) {
    int x0 = -10, y0 = -10, x1 = 20, y1 = 20;
    ASSERT_EQ(content::clipLine2D(x0, y0, x1, y1, 400, 240), 1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(x1, 20);
    EXPECT_EQ(y1, 20);
    // x > W first (outcode 4), then y > H (outcode 1).
    x0 = 100, y0 = 100, x1 = 600, y1 = 400;
    ASSERT_EQ(content::clipLine2D(x0, y0, x1, y1, 400, 240), 1);
    EXPECT_EQ(x0, 100);
    EXPECT_EQ(y0, 100);
    // To x = 400 first: y = 400 + (-200 x 0.6) = 280 (floored: -120); then to
    // y = 240: x = 400 + (-40 x 1.6667) = 333 (floored: -67).
    EXPECT_EQ(x1, 333);
    EXPECT_EQ(y1, 240);
}

TEST(ClipLineTest, LinesPassingACornerOutsideAreRejected) {
    // Moving both ends at once would swap them across the top-right corner
    // for ever; one end at a time, they end up on the same side.
    int x0 = 383, y0 = -103, x1 = 923, y1 = 227;
    EXPECT_EQ(content::clipLine2D(x0, y0, x1, y1, 400, 240), 0);
    // At x = 0 the line is already at about y = 271, below the limit of 240.
    x0 = -50, y0 = 200, x1 = 20, y1 = 300;  // passes below-left of the corner (0, 240)
    EXPECT_EQ(content::clipLine2D(x0, y0, x1, y1, 400, 240), 0);
}

// These lines have no extent along one axis, so a slope taken over that axis would divide by zero.
// Only the running coordinate is cut, and a line wholly beside the box is rejected.
TEST(ClipLineTest, VerticalAndHorizontalLinesAreClamped) {
    int x0 = 5, y0 = -10, x1 = 5, y1 = 300;
    ASSERT_EQ(content::clipLine2D(x0, y0, x1, y1, 400, 240), 1);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(y1, 240);
    x0 = -7, y0 = 9, x1 = 1000, y1 = 9;
    ASSERT_EQ(content::clipLine2D(x0, y0, x1, y1, 400, 240), 1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 400);
    x0 = -7, y0 = 9, x1 = -7, y1 = 90;
    EXPECT_EQ(content::clipLine2D(x0, y0, x1, y1, 400, 240), 0);
}

TEST_F(CanvasTest, WildLinesStayOnTheScreen) {
    // The canvas over the middle of a buffer with a guard band of rows on
    // each side: a pixel written off the canvas lands in a band.
    constexpr int kGuardRows = 4;
    std::vector<uint16_t> guarded(static_cast<size_t>(kW) * (kH + 2 * kGuardRows), kPaper);
    canvas.pixels = guarded.data() + static_cast<size_t>(kGuardRows) * kW;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> near(-600, 1000);
    // Ends this far apart, such as INT_MIN to INT_MAX, have a difference that does not fit an int.
    const int far[] = {INT_MIN, INT_MIN / 2, -100000, 100000, INT_MAX / 2, INT_MAX};
    for (int i = 0; i < 3000; ++i) {
        int x0 = near(random), y0 = near(random), x1 = near(random), y1 = near(random);
        // Every third line gets an extreme x at one end and an extreme y at the other; the rest
        // stay near enough to cross the screen often.
        if (i % 3 == 0) {
            x0 = far[random() % 6];
            y1 = far[random() % 6];
        }
        content::drawLine2D(canvas, x0, y0, x1, y1);  // the sanitizer watches the buffer's edges
        // The clipper changes its arguments, so it works on copies. kW and kH themselves are
        // accepted, as its box includes the far limits.
        int cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
        if (content::clipLine2D(cx0, cy0, cx1, cy1, kW, kH) == 1) {
            ASSERT_TRUE(cx0 >= 0 && cx0 <= kW && cx1 >= 0 && cx1 <= kW);
            ASSERT_TRUE(cy0 >= 0 && cy0 <= kH && cy1 >= 0 && cy1 <= kH);
        }
    }
    const auto untouched = [](auto first, auto last) {
        return std::all_of(first, last, [](uint16_t p) { return p == kPaper; });
    };
    EXPECT_TRUE(untouched(guarded.begin(), guarded.begin() + kGuardRows * kW));
    EXPECT_TRUE(untouched(guarded.end() - kGuardRows * kW, guarded.end()));
}

TEST_F(CanvasTest, OutlineOfTheWholeScreen) {
    // The edges lie at x and x + w, so a width of 399 reaches the last of 400 columns.
    content::drawRectOutline2D(canvas, 0, 0, 399, 239);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool border = x == 0 || x == 399 || y == 0 || y == 239;
            ASSERT_EQ(at(x, y), border ? kInk : kPaper) << x << "," << y;
        }
    }
}

TEST_F(CanvasTest, OutlinesCoverWPlusOneByHPlusOneAndClip) {
    content::drawRectOutline2D(canvas, 10, 20, 3, 2);  // columns 10..13, rows 20..22
    EXPECT_EQ(inked(),
              (std::set<std::pair<int, int>>{
                  {10, 20}, {11, 20}, {12, 20}, {13, 20}, {10, 21}, {13, 21}, {10, 22}, {11, 22}, {12, 22}, {13, 22}}));
    std::fill(pixels.begin(), pixels.end(), kPaper);
    // The left edge is at -5, the top at -5 and the bottom at 495, all off the screen; the right
    // edge is at -5 + 10 = 5.
    content::drawRectOutline2D(canvas, -5, -5, 10, 500);  // only the right edge, column 5
    for (int y = 0; y < kH; ++y) {
        ASSERT_EQ(at(5, y), kInk);
    }
    EXPECT_EQ(inked().size(), static_cast<size_t>(kH));
    std::fill(pixels.begin(), pixels.end(), kPaper);
    content::drawRectOutline2D(canvas, INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    content::drawRectOutline2D(canvas, INT_MIN, INT_MIN, -1, -1);
    content::drawRectOutline2D(canvas, 390, 230, INT_MAX, INT_MAX);  // left and top edges only
    // Left edge rows 230 to 239 and top edge columns 390 to 399 share the corner pixel. The count
    // also shows that the two calls before it drew nothing, since the buffer is not refilled
    // between them.
    EXPECT_EQ(inked().size(), 10u + 10u - 1u);
}

TEST_F(CanvasTest, ClipRectIsLimitedToTheCanvasAndSetsTheBlitter) {
    content::BlitState& blit = content::blitState();
    // The blitter window is limited by its target size, so the target has to be set before the
    // clip call.
    blit.targetPitch = kW;
    blit.targetHeight = kH;
    // Columns -10 to 40 become 0 to 40 and rows 20 to 520 become 20 to 240. The end values are
    // exclusive, so the height is 240 - 20 = 220.
    content::setClipRect2D(canvas, -10, 20, 50, 500);
    EXPECT_EQ(canvas.clipX0, 0);
    EXPECT_EQ(canvas.clipY0, 20);
    EXPECT_EQ(canvas.clipX1, 40);
    EXPECT_EQ(canvas.clipY1, 240);
    EXPECT_EQ(canvas.clipW, 40);
    EXPECT_EQ(canvas.clipH, 220);
    EXPECT_EQ(blit.clipX, 0);
    EXPECT_EQ(blit.clipY, 20);
    EXPECT_EQ(blit.clipW, 40);
    EXPECT_EQ(blit.clipH, 220);
}

TEST_F(CanvasTest, AClipRectWhollyOutsideClearsTheCanvasClipOnly) {
    content::BlitState& blit = content::blitState();
    blit.targetPitch = kW;
    blit.targetHeight = kH;
    // Gives the blitter a window with four distinct values, so the loop can tell that each
    // rejected rectangle left it alone.
    content::setClipRect2D(canvas, 5, 6, 7, 8);
    for (const auto& r : std::vector<std::vector<int>>{{500, 0, 10, 10},
                                                       {0, 300, 10, 10},
                                                       {-20, 0, 10, 10},
                                                       {0, 0, -1, 5},
                                                       {INT_MAX, INT_MAX, INT_MAX, 1},
                                                       {INT_MIN, 0, INT_MAX, 10}}) {
        content::setClipRect2D(canvas, r[0], r[1], r[2], r[3]);
        // An OR of the six values is zero only when each of them is zero; negative values cannot
        // cancel out as they could in a sum.
        EXPECT_EQ(canvas.clipX0 | canvas.clipY0 | canvas.clipX1 | canvas.clipY1 | canvas.clipW | canvas.clipH, 0);
        EXPECT_EQ(blit.clipX, 5);
        EXPECT_EQ(blit.clipY, 6);
        EXPECT_EQ(blit.clipW, 7);
        EXPECT_EQ(blit.clipH, 8);
    }
}

TEST_F(CanvasTest, TheBlitterWindowIsLimitedToItsTarget) {
    content::BlitState& blit = content::blitState();
    blit.targetPitch = 100;
    blit.targetHeight = 50;
    // The rectangle fits the 400 by 240 canvas, so only the smaller blitter target cuts it. The
    // size is held to the target's full 100 by 50, with the start at 10 not taken off.
    content::setClipRect2D(canvas, 10, 10, 300, 200);
    EXPECT_EQ(blit.clipW, 100);
    EXPECT_EQ(blit.clipH, 50);
}

}  // namespace
