/*
 * Compares the blitter with a slow model that works out each target pixel by itself. The fixture
 * fills a small target and source with random pixels and points the shared blit state at the
 * target. A test then sets clip window, tint, alpha and operator base in that state, blits, and
 * compares the whole target, so that stray writes count as well as wrong colours. The operator
 * used is the base in the state plus the format passed to the call. Further tests cover
 * overlapping copies, worked colour values, arguments that must draw nothing, and the steps
 * computed for each mirror.
 */
#include "content/blit_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "support/app_fixture.h"

namespace {

using content::BlitState;

// The four sizes all differ, so that a width taken for a height, or a source size for a target
// one, changes the picture.
constexpr int kTargetW = 40;
constexpr int kTargetH = 30;
constexpr int kSrcW = 16;
constexpr int kSrcH = 12;

// Nothing is masked, so the fields must already be within 31, 63 and 31, or they spill into their
// neighbours.
uint16_t pack(int r5, int g6, int b5) {
    return static_cast<uint16_t>(r5 << 11 | g6 << 5 | b5);
}

// Each operator channel by channel, from its description rather than its bit tricks.
uint16_t oracle(int op, uint16_t d, uint16_t s, const BlitState& st) {
    const int dr = d >> 11, dg = (d >> 5) & 63, db = d & 31;
    // The weights add up to 255 but the shift divides by 256, so blending loses a little even
    // between equal colours: 31 over 31 gives 7905 >> 8, which is 30.
    auto blend = [&](int sr, int sg, int sb, int a) {
        return pack((sr * a + dr * (255 - a)) >> 8, (sg * a + dg * (255 - a)) >> 8, (sb * a + db * (255 - a)) >> 8);
    };
    // RGBA5551 fields and RGBA4444 nibbles.
    const int r5 = s >> 11, g5 = (s >> 6) & 31, b5 = (s >> 1) & 31, key = s & 1;
    const int r4 = (s >> 12) & 15, g4 = (s >> 8) & 15, b4 = (s >> 4) & 15, alpha4 = s & 15;
    switch (op) {
        case 0:
            return s;
        case 1:
            // Five bits of green are doubled to fill six, so the brightest green is 62 and not 63.
            return key ? pack(r5, g5 << 1, b5) : d;
        case 2: {
            // The nibble times 16 reaches 240 at most, so even the highest alpha lets some of the
            // target through.
            const int a = alpha4 * 16;
            return a > 0 ? blend(r4 << 1, g4 << 2, b4 << 1, a) : d;
        }
        case 4:
            // A full tint of 255 still takes a little away: 31 * 255 >> 8 is 30.
            return pack(((s >> 11) * st.tintRed) >> 8, (((s >> 5) & 63) * st.tintGreen) >> 8,
                        ((s & 31) * st.tintBlue) >> 8);
        case 5:
            // Green is tinted as five bits and doubled after. The order shows: 31 at tint 128
            // gives 15 and then 30, while doubling first would give 31.
            return key ? pack((r5 * st.tintRed) >> 8, ((g5 * st.tintGreen) >> 8) << 1, (b5 * st.tintBlue) >> 8) : d;
        case 6: {
            // The product can fall to 0 for a pixel that is not fully clear: nibble 1 with a
            // global alpha of 15 gives 240 >> 8. Such a pixel leaves the target alone.
            const int a = (alpha4 * 16 * st.globalAlpha) >> 8;
            return a > 0 ? blend(((r4 << 1) * st.tintRed) >> 8, ((g4 << 2) * st.tintGreen) >> 8,
                                 ((b4 << 1) * st.tintBlue) >> 8, a)
                         : d;
        }
        default:
            return d;  // 3 and 7 do nothing
    }
}

class BlitTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetProgramState();
        // A fixed seed gives the same pixels on each run, so that a failure can be repeated.
        std::mt19937 random(3);
        target.resize(kTargetW * kTargetH);
        for (auto& p : target) {
            p = static_cast<uint16_t>(random());
        }
        source.resize(kSrcW * kSrcH);
        for (auto& p : source) {
            p = static_cast<uint16_t>(random());
        }
        BlitState& st = content::blitState();
        // The state holds a bare pointer into the vector. Tests may assign contents of the same
        // size to target, which keeps its buffer, but must not make it grow.
        st.target = target.data();
        st.targetPitch = kTargetW;
        st.targetHeight = kTargetH;
        st.clipX = 0;
        st.clipY = 0;
        st.clipW = kTargetW;
        st.clipH = kTargetH;
        st.globalAlpha = 255;
        st.tintRed = st.tintGreen = st.tintBlue = 255;
        // Base 0 selects the plain operators and base 4 the tinted ones.
        st.blendBase = 0;
    }

    // What the blit must leave: every target pixel inside the clip window,
    // the target and the destination rectangle takes the operator of its
    // source pixel (mirrored as asked); all others keep their value.
    std::vector<uint16_t> expected(const std::vector<uint16_t>& before, int op, int dx, int dy, int flags, int srcX,
                                   int srcY, int w, int h) const {
        const BlitState& st = content::blitState();
        std::vector<uint16_t> out = before;
        for (int ty = 0; ty < kTargetH; ++ty) {
            for (int tx = 0; tx < kTargetW; ++tx) {
                // The window may reach beyond the target. The loops visit only target pixels, so
                // the part outside drops out by itself.
                const bool inClip =
                    tx >= st.clipX && tx < st.clipX + st.clipW && ty >= st.clipY && ty < st.clipY + st.clipH;
                const int u = tx - dx;
                const int v = ty - dy;
                if (!inClip || u < 0 || u >= w || v < 0 || v >= h) {
                    continue;
                }
                // The mirror turns within the whole rectangle, not within the part left after
                // clipping: with w 10, the column at u 0 takes source column srcX + 9 even if
                // others are cut off.
                const int sx = srcX + ((flags & 1) ? w - 1 - u : u);
                const int sy = srcY + ((flags & 2) ? h - 1 - v : v);
                const size_t i = static_cast<size_t>(ty) * kTargetW + tx;
                out[i] = oracle(op, before[i], source[static_cast<size_t>(sy) * kSrcW + sx], st);
            }
        }
        return out;
    }

    std::vector<uint16_t> target;
    std::vector<uint16_t> source;
};

TEST_F(BlitTest, EveryOperatorWithEveryMirrorAndClipMatchesTheOracle) {
    struct Placement {
        int dx, dy, srcX, srcY, w, h;
    };
    // Inside, cut on each side, on two sides, larger than the target, wholly outside.
    const Placement placements[] = {
        {5, 6, 2, 1, 10, 8},   {-4, 3, 0, 0, 12, 9},   {33, 2, 3, 2, 12, 7},   {8, -5, 1, 0, 9, 11},
        {10, 25, 0, 3, 14, 9}, {-3, -2, 0, 0, 16, 12}, {35, 26, 2, 2, 10, 10}, {-50, 5, 0, 0, 16, 12},
        {5, 30, 0, 0, 16, 12}, {0, 0, 0, 0, 16, 12},   {39, 29, 15, 11, 1, 1},
    };
    struct Window {
        int x, y, w, h;
    };
    // The whole target, a window inside it, one that starts above and to the left of it, and one
    // that runs past its right and lower edges.
    const Window windows[] = {{0, 0, kTargetW, kTargetH}, {7, 4, 20, 15}, {-10, -10, 30, 25}, {30, 20, 100, 100}};
    std::mt19937 random(5);
    const std::vector<uint16_t> before = target;
    BlitState& st = content::blitState();
    // Two bases and four formats reach operators 0 to 7, the two that do nothing among them. With
    // the mirrors, windows and placements that makes 1408 blits.
    for (const int base : {0, 4}) {
        for (int format = 0; format < 4; ++format) {
            for (int flags = 0; flags < 4; ++flags) {
                for (const Window& win : windows) {
                    for (const Placement& p : placements) {
                        st.blendBase = base;
                        // Tint and alpha are drawn anew for the plain operators too, which must
                        // not be affected by them.
                        st.tintRed = static_cast<int>(random() % 256);
                        st.tintGreen = static_cast<int>(random() % 256);
                        st.tintBlue = static_cast<int>(random() % 256);
                        st.globalAlpha = static_cast<int>(random() % 256);
                        st.clipX = win.x;
                        st.clipY = win.y;
                        st.clipW = win.w;
                        st.clipH = win.h;
                        // Each blit starts from the same pixels, so an error cannot carry over
                        // into the next case.
                        target = before;
                        // Extra flag bits are ignored.
                        content::blitWithBlend(format, p.dx, p.dy, flags | 0x100, source.data(), kSrcW, kSrcH, p.srcX,
                                               p.srcY, p.w, p.h);
                        const std::vector<uint16_t> want =
                            expected(before, base + format, p.dx, p.dy, flags, p.srcX, p.srcY, p.w, p.h);
                        ASSERT_EQ(target, want) << "operator " << base + format << " flags " << flags << " at " << p.dx
                                                << "," << p.dy << " window " << win.x << "," << win.y;
                    }
                }
            }
        }
    }
}

TEST_F(BlitTest, ABlitFromTheTargetOntoItselfGoesPixelByPixel) {
    // Rows whose source and destination overlap take each pixel in turn, a
    // pixel written early read again as a later one's source.
    for (const int format : {0, 1}) {
        // The copy is 20 wide, so with each of these shifts source and destination overlap.
        for (const int shift : {-3, 3, 9}) {
            const std::vector<uint16_t> before = target;
            std::vector<uint16_t> want = before;
            for (int y = 0; y < 5; ++y) {
                for (int x = 0; x < 20; ++x) {
                    uint16_t& d = want[static_cast<size_t>(2 + y) * kTargetW + 10 + shift + x];
                    // The source is read from want and not from before. With a plain copy shifted
                    // by 3, column 13 takes column 10 and column 16 then takes the new column 13,
                    // so three columns repeat along the row. A copy that kept the old source would
                    // not match.
                    d = oracle(format, d, want[static_cast<size_t>(2 + y) * kTargetW + 10 + x], content::blitState());
                }
            }
            content::blitWithBlend(format, 10 + shift, 2, 0, target.data(), kTargetW, kTargetH, 10, 2, 20, 5);
            EXPECT_EQ(target, want) << "operator " << format << " shifted " << shift;
            target = before;
        }
    }
}

TEST_F(BlitTest, MirroredBlitCutOnTheLeftKeepsTheSourceThatLandsInside) {
    std::vector<uint16_t> strip(20);
    for (int i = 0; i < 20; ++i) {
        strip[i] = static_cast<uint16_t>(100 + i);
    }
    // Five columns are cut on the left. Target column 0 is the sixth of the rectangle and,
    // mirrored, takes source column 19 - 5 = 14, so the cut removes the high end of the strip.
    content::blitWithBlend(content::kFormatRgb565, -5, 0, content::kMirrorLeftRight, strip.data(), 20, 1, 0, 0, 20, 1);
    for (int x = 0; x < 15; ++x) {
        EXPECT_EQ(target[x], 100 + 14 - x);  // source columns 0..14 reversed into 14..0
    }
    content::blitWithBlend(content::kFormatRgb565, -5, 1, 0, strip.data(), 20, 1, 0, 0, 20, 1);
    for (int x = 0; x < 15; ++x) {
        EXPECT_EQ(target[kTargetW + x], 100 + 5 + x);  // source columns 5..19 into 0..14
    }
}

TEST_F(BlitTest, AlphaOfRgba4444) {
    const uint16_t clear = 0xFFF0;  // white, alpha 0
    const uint16_t full = 0xFFFF;   // white, alpha 15: weighs 240 of 255
    target[0] = 0x0000;
    target[1] = 0x0000;
    content::blitWithBlend(content::kFormatRgba4444, 0, 0, 0, &clear, 1, 1, 0, 0, 1, 1);
    content::blitWithBlend(content::kFormatRgba4444, 1, 0, 0, &full, 1, 1, 0, 0, 1, 1);
    EXPECT_EQ(target[0], 0x0000);
    // The nibble 15 widens to 30 and 60, not to 31 and 63, and at weight 240 over black that
    // leaves 28, 56 and 28.
    EXPECT_EQ(target[1], pack(30 * 240 >> 8, 60 * 240 >> 8, 30 * 240 >> 8));
}

TEST_F(BlitTest, TintOfABankColourWithHalfAlpha) {
    BlitState& st = content::blitState();
    st.blendBase = 4;  // a bank colour of 0x80FFFFFF
    st.globalAlpha = 128;
    const uint16_t red = 0xF800;
    content::blitWithBlend(content::kFormatRgb565, 0, 0, 0, &red, 1, 1, 0, 0, 1, 1);
    // The opaque format takes no notice of the global alpha: red is only tinted, 31 * 255 >> 8,
    // and replaces the pixel outright.
    EXPECT_EQ(target[0] >> 11, 30);
    const uint16_t white4444 = 0xFFFF;
    target[1] = 0;
    content::blitWithBlend(content::kFormatRgba4444, 1, 0, 0, &white4444, 1, 1, 0, 0, 1, 1);
    const int a = 120;  // half of 240
    // The tint comes before the blend: 30 and 60 become 29 and 59, and 120 over black then leaves
    // 13, 27 and 13.
    EXPECT_EQ(target[1], pack((29 * a) >> 8, (59 * a) >> 8, (29 * a) >> 8));
}

TEST_F(BlitTest, KeyBitZeroLeavesTheTarget) {
    const std::vector<uint16_t> before = target;
    // All colour bits are set and the key bit is clear, so any write would show.
    const uint16_t unkeyed = 0xFFFE;
    for (const int base : {0, 4}) {
        content::blitState().blendBase = base;
        content::blitWithBlend(content::kFormatRgba5551, 3, 3, 0, &unkeyed, 1, 1, 0, 0, 1, 1);
    }
    EXPECT_EQ(target, before);
}

TEST_F(BlitTest, BlitsOutsideTheWindowOrWithBadValuesDrawNothing) {
    const std::vector<uint16_t> before = target;
    BlitState& st = content::blitState();
    st.clipX = 10;
    st.clipY = 10;
    st.clipW = 5;
    st.clipH = 5;
    // Both rectangles touch the window without entering it: this one ends at column 9, and the
    // next starts at 15, just past 10 to 14.
    content::blitWithBlend(0, 0, 0, 0, source.data(), kSrcW, kSrcH, 0, 0, 10, 10);  // left of and above the window
    content::blitWithBlend(0, 15, 15, 3, source.data(), kSrcW, kSrcH, 0, 0, 4, 4);  // right of and below it
    st.clipX = 0;
    st.clipY = 0;
    st.clipW = kTargetW;
    st.clipH = kTargetH;
    content::blitWithBlend(0, 5, 5, 0, source.data(), kSrcW, kSrcH, 0, 0, 0, 4);   // empty
    content::blitWithBlend(0, 5, 5, 0, source.data(), kSrcW, kSrcH, 0, 0, -3, 4);  // negative width
    // The right edge, dx + w, does not fit in an int, so a clip that simply adds the two would
    // overflow.
    content::blitWithBlend(0, INT_MAX, 5, 0, source.data(), kSrcW, kSrcH, 0, 0, INT_MAX, 4);
    content::blitWithBlend(0, INT_MIN, INT_MIN, 3, source.data(), kSrcW, kSrcH, 0, 0, INT_MAX, INT_MAX);
    // Source rectangles reaching outside the source image.
    content::blitWithBlend(0, 5, 5, 0, source.data(), kSrcW, kSrcH, 10, 0, 8, 4);
    // Rows 10 and 11 exist, but 10 + 4 runs past the 12 there are, and the blit is dropped whole,
    // not trimmed to the source.
    content::blitWithBlend(0, 5, 5, 0, source.data(), kSrcW, kSrcH, 0, 10, 4, 4);
    content::blitWithBlend(0, 5, 5, 0, source.data(), kSrcW, kSrcH, -1, 0, 4, 4);
    content::blitWithBlend(0, 5, 5, 0, source.data(), kSrcW, kSrcH, INT_MAX, INT_MAX, 4, 4);
    content::blitWithBlend(0, 5, 5, 0, nullptr, kSrcW, kSrcH, 0, 0, 4, 4);
    // Operator indexes outside the table.
    content::blitWithBlend(8, 5, 5, 0, source.data(), kSrcW, kSrcH, 0, 0, 4, 4);
    content::blitWithBlend(-1, 5, 5, 0, source.data(), kSrcW, kSrcH, 0, 0, 4, 4);
    // Adding the format to this base overflows an int, so the range has to be checked without
    // relying on the sum.
    st.blendBase = INT_MAX;
    content::blitWithBlend(1, 5, 5, 0, source.data(), kSrcW, kSrcH, 0, 0, 4, 4);
    st.blendBase = 0;
    // A clip window outside the target, and no target at all.
    st.clipX = kTargetW;
    content::blitWithBlend(0, 0, 0, 0, source.data(), kSrcW, kSrcH, 0, 0, 16, 12);
    // This window ends at INT_MIN + INT_MAX, or -1, just left of the target.
    st.clipX = INT_MIN;
    st.clipW = INT_MAX;
    content::blitWithBlend(0, 0, 0, 0, source.data(), kSrcW, kSrcH, 0, 0, 16, 12);
    EXPECT_EQ(target, before);
    st.clipX = 0;
    st.clipW = kTargetW;
    // Without a target there are no pixels to compare, so this last call has only to return.
    st.target = nullptr;
    content::blitWithBlend(0, 0, 0, 0, source.data(), kSrcW, kSrcH, 0, 0, 16, 12);
}

TEST_F(BlitTest, StepsForEachMirror) {
    BlitState& st = content::blitState();
    struct Case {
        int flags, start, stepX, rowStep;
    };
    // dx 3, dy 2, w 5, h 4, pitch 40.
    const Case cases[] = {
        {0, 3 + 2 * 40, 1, 40 - 5},
        {2, 3 + 5 * 40, 1, -(40 + 5)},
        {1, 3 + 2 * 40 + 4, -1, 40 + 5},
        {3, 3 + 5 * 40 + 4, -1, 5 - 40},
    };
    for (const Case& c : cases) {
        content::setupBlitSteps(3, 2, c.flags, 1, 2, 5, 4, 16);
        EXPECT_EQ(st.dstStart, c.start) << c.flags;
        EXPECT_EQ(st.dstStepX, c.stepX) << c.flags;
        EXPECT_EQ(st.dstRowStep, c.rowStep) << c.flags;
        // The source is walked forwards whatever the flags: it starts at 33 and skips 11 after
        // each row. The mirroring is done wholly on the destination side.
        EXPECT_EQ(st.srcStart, 1 + 2 * 16);
        EXPECT_EQ(st.srcRowStep, 16 - 5);
    }
}

}  // namespace
