/*
 * Checks the sprite blit routines pixel for pixel against a slow model of the same rules. SetUp
 * fills a 24 by 18 canvas with a pattern and points the canvas and the blit state at one buffer; a
 * test draws through the state and then compares that buffer. expected() builds the whole picture
 * a call should leave, asking sourceOf() which source pixel lands where, so a pixel written
 * outside the area fails just like a wrong one inside. Several later tests use literal positions
 * and colours instead, and so do not lean on the model.
 */
#include "content/sprite_blit.h"

#include <gtest/gtest.h>

#include <vector>

#include "content/canvas2d.h"
#include "core/display.h"
#include "support/app_fixture.h"

namespace {

using content::SpriteBlitState;
using content::SpriteImage;

constexpr int kCanvasW = 24;
constexpr int kCanvasH = 18;

// 5 by 3, every pixel a different index, index 0 at two places.
constexpr int kImageW = 5;
constexpr int kImageH = 3;
const std::vector<uint8_t> kAsymmetric = {
    1, 2,  0,  3,  4,  //
    5, 6,  7,  8,  9,  //
    0, 10, 11, 12, 13,
};
const std::vector<uint8_t> kNoZero = {
    1,  2,  14, 3,  4,  //
    5,  6,  7,  8,  9,  //
    15, 10, 11, 12, 13,
};

// w and h measure the part in the image before a turn. dstX and dstY are the top-left corner of
// the area on the canvas, which after a quarter turn is h wide and w tall.
struct Placement {
    int dstX, dstY, srcX, srcY, w, h;
};
// Inside, cut on each edge and at corners, wholly outside, and a part of
// the image.
const Placement kPlacements[] = {
    {8, 6, 0, 0, 5, 3},   {-2, 7, 0, 0, 5, 3},  {21, 7, 0, 0, 5, 3}, {9, -1, 0, 0, 5, 3}, {9, 16, 0, 0, 5, 3},
    {-3, -2, 0, 0, 5, 3}, {22, 16, 0, 0, 5, 3}, {-9, 4, 0, 0, 5, 3}, {30, 4, 0, 0, 5, 3}, {7, 5, 1, 1, 3, 2},
    {-1, 3, 1, 0, 4, 3},  {23, 14, 2, 1, 3, 2}, {4, 17, 0, 1, 5, 2},
};

struct Clip {
    int x0, y0, x1, y1;
};
// x1 and y1 are exclusive: the second clip keeps columns 5 to 13 and rows 4 to 11. The placement
// at (8, 6) fits inside it, turned or not, while the one at (-2, 7) misses it.
const Clip kClips[] = {{0, 0, kCanvasW, kCanvasH}, {5, 4, 14, 12}};

class SpriteBlitTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetProgramState();
        core::display().gameWidth = kCanvasW;
        core::display().gameHeight = kCanvasH;
        // The canvas and the state keep raw pointers into the vector, so it gets its size before
        // data() is taken and must not grow later. Tests restore it by assigning a vector of the
        // same size.
        pixels.resize(kCanvasW * kCanvasH);
        for (size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = static_cast<uint16_t>(0x1000 + i * 37);
        }
        canvas.pixels = pixels.data();
        canvas.width = kCanvasW;
        canvas.height = kCanvasH;
        setClip({0, 0, kCanvasW, kCanvasH});
        for (int i = 0; i < 16; ++i) {
            palette[i] = static_cast<uint16_t>(0x8421 * (i + 1) ^ 0x5A5A);
        }
        state.canvas = &canvas;
        state.destPixels = pixels.data();
        state.destPitchBytes = 2 * kCanvasW;
    }

    void setClip(const Clip& c) {
        canvas.clipX0 = c.x0;
        canvas.clipY0 = c.y0;
        canvas.clipX1 = c.x1;
        canvas.clipY1 = c.y1;
        canvas.clipW = c.x1 - c.x0;
        canvas.clipH = c.y1 - c.y0;
    }

    SpriteImage image(const std::vector<uint8_t>& indices) const {
        SpriteImage img;
        img.pixels = indices.data();
        img.palette = palette;
        img.width = kImageW;
        img.height = kImageH;
        for (uint8_t b : indices) {
            img.hasTransparent |= b == 0 ? 1 : 0;
        }
        return img;
    }

    // The source pixel that destination column c, row r of the placed part
    // shows, from the rules of each transform.
    static void sourceOf(int flags, int c, int r, int w, int h, int& sx, int& sy) {
        // A quarter turn swaps the roles of c and r, and bit 4 wins when 8 is set too. For a 5 by
        // 3 part, flags 4 show source (0, 2), the bottom-left pixel, at destination (0, 0): a
        // clockwise turn. Flags 8 show (4, 0), the top-right pixel, there. Bit 1 reverses the walk
        // along c, and bit 2 has no effect on a turn.
        if (flags & 4) {
            sx = r;
            sy = (flags & 1) ? c : h - 1 - c;
        } else if (flags & 8) {
            sx = w - 1 - r;
            sy = (flags & 1) ? h - 1 - c : c;
        } else {
            sx = (flags & 1) ? w - 1 - c : c;
            sy = (flags & 2) ? h - 1 - r : r;
        }
    }

    // What an unblended blit (window = the clip) or a blend at `level`
    // (window = the screen, no turn) must leave.
    std::vector<uint16_t> expected(const std::vector<uint16_t>& before, const std::vector<uint8_t>& indices,
                                   const Placement& p, int flags, const Clip& window, int level) const {
        std::vector<uint16_t> out = before;
        const bool turned = (flags & 12) != 0;
        const int destW = turned ? p.h : p.w;
        const int destH = turned ? p.w : p.h;
        for (int ty = window.y0; ty < window.y1; ++ty) {
            for (int tx = window.x0; tx < window.x1; ++tx) {
                const int c = tx - p.dstX;
                const int r = ty - p.dstY;
                if (c < 0 || c >= destW || r < 0 || r >= destH) {
                    continue;
                }
                int sx = 0, sy = 0;
                sourceOf(flags, c, r, p.w, p.h, sx, sy);
                const uint8_t index = indices[(p.srcY + sy) * kImageW + p.srcX + sx];
                // Index 0 leaves the canvas as it was, and this holds for the no-key routine too:
                // it is run on an image with zeros against this same rule.
                if (index == 0) {
                    continue;
                }
                uint16_t& d = out[ty * kCanvasW + tx];
                if (level == 0) {
                    d = palette[index];
                    continue;
                }
                const uint16_t s = palette[index];
                // The weights add up to 31 but the shift divides by 32, so full red over full red
                // gives 31 * 31 >> 5 = 30. Channels are weighted apart because green has 6 bits
                // and the others 5, and a joint sum would carry into its neighbour.
                const int inv = 31 - level;
                const int red = ((d >> 11) * inv + (s >> 11) * level) >> 5;
                const int green = (((d >> 5) & 63) * inv + ((s >> 5) & 63) * level) >> 5;
                const int blue = ((d & 31) * inv + (s & 31) * level) >> 5;
                d = static_cast<uint16_t>(red << 11 | green << 5 | blue);
            }
        }
        return out;
    }

    std::vector<uint16_t> pixels;
    content::Canvas2D canvas;
    SpriteBlitState state;
    uint16_t palette[16] = {};
};

TEST_F(SpriteBlitTest, UnblendedRoutinesMatchTheOracleForEveryTransformPlacementAndClip) {
    struct Routine {
        const char* name;
        content::SpriteBlitRoutine blit;
        const std::vector<uint8_t>* indices;
    };
    const Routine routines[] = {
        {"indexed", content::blitImageIndexed, &kAsymmetric},
        {"keyed", content::blitImageKeyed, &kAsymmetric},
        {"no key, image without 0", content::blitImageNoKey, &kNoZero},
        {"no key, image with 0", content::blitImageNoKey, &kAsymmetric},
        {"alpha keyed", content::blitImageAlphaKeyed, &kAsymmetric},
    };
    const std::vector<uint16_t> before = pixels;
    for (const Routine& routine : routines) {
        const SpriteImage img = image(*routine.indices);
        for (int flags = 0; flags < 16; ++flags) {
            for (const Clip& clip : kClips) {
                for (const Placement& p : kPlacements) {
                    pixels = before;
                    setClip(clip);
                    state.alphaLevel = 9;  // ignored by all of these
                    routine.blit(state, img, p.srcX, p.srcY, p.w, p.h, p.dstX, p.dstY, static_cast<uint32_t>(flags));
                    ASSERT_EQ(pixels, expected(before, *routine.indices, p, flags, clip, 0))
                        << routine.name << " flags " << flags << " at " << p.dstX << "," << p.dstY << " part " << p.srcX
                        << "," << p.srcY << " " << p.w << "x" << p.h << " clip " << clip.x0;
                }
            }
        }
    }
}

TEST_F(SpriteBlitTest, TheBlendMatchesTheOracleAndClipsToTheScreenNotTheCanvasClip) {
    const std::vector<uint16_t> before = pixels;
    const SpriteImage img = image(kAsymmetric);
    setClip(kClips[1]);  // the blend ignores it
    for (const int level : {1, 16, 30}) {
        for (int flags = 0; flags < 16; ++flags) {
            for (const Placement& p : kPlacements) {
                pixels = before;
                state.alphaLevel = level;
                // The routine is called without selectSpriteBlitter, so the test supplies both
                // weights itself; they must add up to 31.
                state.alphaInverse = 31 - level;
                content::blitImageAlpha(state, img, p.srcX, p.srcY, p.w, p.h, p.dstX, p.dstY,
                                        static_cast<uint32_t>(flags));
                // Turns do not apply to the blend.
                ASSERT_EQ(pixels, expected(before, kAsymmetric, p, flags & 3, kClips[0], level))
                    << "level " << level << " flags " << flags << " at " << p.dstX << "," << p.dstY;
            }
        }
    }
}

TEST_F(SpriteBlitTest, LevelZeroBlendsNothingAndLevel31DrawsUnblended) {
    const std::vector<uint16_t> before = pixels;
    const SpriteImage img = image(kAsymmetric);
    const Placement p{3, 3, 0, 0, 5, 3};
    state.alphaLevel = 0;
    content::blitImageAlpha(state, img, 0, 0, 5, 3, 3, 3, 0);
    EXPECT_EQ(pixels, before);
    // By the blend formula, level 31 would turn a full channel into 30. The test expects an exact
    // palette copy instead, which expected() produces when its own level is 0.
    state.alphaLevel = 31;
    content::blitImageAlpha(state, img, 0, 0, 5, 3, 3, 3, 0);
    EXPECT_EQ(pixels, expected(before, kAsymmetric, p, 0, kClips[0], 0));
}

TEST_F(SpriteBlitTest, HalfAlphaOverBlackHalvesEachChannel) {
    std::fill(pixels.begin(), pixels.end(), uint16_t{0});
    const std::vector<uint8_t> one = {1};
    SpriteImage img;
    img.pixels = one.data();
    img.palette = palette;
    img.width = img.height = 1;
    palette[1] = 0xFFFF;
    // Over black the other weight multiplies 0, which leaves 31 * 16 >> 5 = 15 for red and blue
    // and 63 * 16 >> 5 = 31 for green.
    state.alphaLevel = 16;
    content::blitImageAlpha(state, img, 0, 0, 1, 1, 2, 2, 0);
    EXPECT_EQ(pixels[2 * kCanvasW + 2], (15 << 11) | (31 << 5) | 15);  // each channel 16/32 of full, rounded down
}

TEST_F(SpriteBlitTest, AQuarterTurnPutsTheTopLeftPixelInTheTopRightCorner) {
    const std::vector<uint8_t> indices = {1, 2, 3, 4, 5, 6, 7, 8};  // 4 by 2
    SpriteImage img;
    img.pixels = indices.data();
    img.palette = palette;
    img.width = 4;
    img.height = 2;
    // The image lands on columns 10 and 11, rows 5 to 8. Its left column, 1 above 5, becomes the
    // top row read from right to left, so 1 sits at (11, 5) and the last pixel, 8, at (10, 8).
    content::blitImageIndexed(state, img, 0, 0, 4, 2, 10, 5, content::kSpriteTurnClockwise);
    EXPECT_EQ(pixels[5 * kCanvasW + 11], palette[1]);  // the area is 2 wide, 4 tall
    EXPECT_EQ(pixels[8 * kCanvasW + 10], palette[8]);
    EXPECT_NE(pixels[5 * kCanvasW + 12], palette[1]);
}

TEST_F(SpriteBlitTest, AMirroredImageCutByTheLeftEdgeLosesItsRightmostColumns) {
    std::vector<uint8_t> row(10);
    for (int i = 0; i < 10; ++i) {
        row[i] = static_cast<uint8_t>(i + 1);
    }
    SpriteImage img;
    img.pixels = row.data();
    img.palette = palette;
    img.width = 10;
    img.height = 1;
    // Mirrored, the row reads 10 down to 1 from x = -3 to 6. The cut takes the first three
    // destination columns, which show the last three source columns, so x = 0 shows 7.
    content::blitImageIndexed(state, img, 0, 0, 10, 1, -3, 0, content::kSpriteMirrorX);
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(pixels[x], palette[7 - x]) << x;  // columns 10, 9 and 8 are gone
    }
}

TEST_F(SpriteBlitTest, APartOutsideTheImageOrAnImageWithoutPixelsDrawsNothing) {
    const std::vector<uint16_t> before = pixels;
    SpriteImage img = image(kAsymmetric);
    // A part that leaves the image is refused whole, not trimmed as a destination outside the clip
    // is: 4 + 3 columns exceed 5, and 4 rows exceed 3.
    content::blitImageIndexed(state, img, 4, 0, 3, 3, 2, 2, 0);   // runs past the right edge
    content::blitImageIndexed(state, img, 0, -1, 5, 3, 2, 2, 0);  // starts above it
    content::blitImageIndexed(state, img, 0, 0, 5, 4, 2, 2, 0);   // runs past the bottom
    img.pixels = nullptr;
    content::blitImageIndexed(state, img, 0, 0, 5, 3, 2, 2, 0);
    // The pixels are restored first, so that the missing palette is tested by itself.
    img = image(kAsymmetric);
    img.palette = nullptr;
    content::blitImageIndexed(state, img, 0, 0, 5, 3, 2, 2, 0);
    EXPECT_EQ(pixels, before);
}

TEST_F(SpriteBlitTest, TheFlagsChooseTheRoutine) {
    SpriteImage withZero = image(kAsymmetric);
    SpriteImage withoutZero = image(kNoZero);
    struct Case {
        uint32_t flags;
        SpriteImage* img;
        content::SpriteBlitRoutine routine;
        int level;
    };
    // The level sits in the flags from bit 16 up, as in 20 << 16. With the top bit set and no
    // level, the image decides: one with zeros gets the keyed routine, one without gets the no-key
    // routine. A level field of 0 or 31 leaves 15 in the state, with 16 as its inverse.
    const Case cases[] = {
        {0, &withZero, content::blitImageIndexed, 15},
        {0x80000000u, &withZero, content::blitImageKeyed, 15},
        {0x80000000u, &withoutZero, content::blitImageNoKey, 15},
        {20u << 16, &withZero, content::blitImageAlpha, 20},
        {(31u << 16) | 0x80000000u, &withZero, content::blitImageAlphaKeyed, 15},
    };
    for (const Case& c : cases) {
        // The choice is stored in the image itself, so cases that share an image overwrite it and
        // the check has to follow at once.
        content::selectSpriteBlitter(state, *c.img, c.flags);
        EXPECT_EQ(c.img->blit, c.routine) << std::hex << c.flags;
        EXPECT_EQ(state.alphaLevel, c.level) << std::hex << c.flags;
        EXPECT_EQ(state.alphaInverse, 31 - c.level);
        EXPECT_EQ(state.destPitchBytes, 2 * kCanvasW);
    }
}

}  // namespace
