/*
 * Measures, wraps and draws text with a sprite bank serving as the font. FontMetrics is rebuilt
 * from the bank on each call; it turns glyphs into advances, and the anchors are worked out from
 * widths summed that way. Bytes become glyphs through kGlyphMap, with fallbacks for missing
 * records or modules. For wrapped text, wrapText fills a table of line ends and widths that
 * drawWrappedText later reads with the same text. Colour escapes change the bank's colour during
 * drawing; drawTextRange and drawWrappedText put it back at the end, while drawWrappedLine leaves
 * it changed.
 */
#include "content/bank_text.h"

#include <algorithm>
#include <cstring>

#include "content/glyph_tables.h"
#include "content/internal/frame_records.h"
#include "content/internal/text_lines.h"
#include "content/internal/wrap_lines.h"
#include "content/sprite_bank.h"

namespace content {
namespace {

constexpr int32_t kNoGlyph = -1;

// The metrics of a bank font; all zero for a bank that is not loaded.
struct FontMetrics {
    explicit FontMetrics(const SpriteBank& bank) : b(bank) {
        if (b.loaded != 0) {
            // Record 0 supplies the reference offset against which the other glyphs' dx is taken.
            dx0 = record(0).dx;
            space = dx0 + (b.moduleWidth[0] & 255) + b.letterSpacing;
            lineStep = b.moduleHeight[0] + b.lineSpacing;
            firstLineHeight = b.moduleHeight[0] & 255;
        }
    }

    // Glyph g is record g: frame 0 starts at record 0.
    FrameModule record(int32_t g) const {
        return b.loaded != 0 && g >= 0 && g < b.frameModuleTotal ? frameModuleAt(b.frameModules, g) : FrameModule{};
    }
    // Says nothing about g being in range, since record answers an empty record for a bad index;
    // checked therefore compares g with the total first.
    bool moduleExists(int32_t g) const { return record(g).lowModule < b.moduleCount; }
    int32_t advance(int32_t g) const {
        if (g == kNoGlyph || b.loaded == 0) {
            return 0;
        }
        const FrameModule r = record(g);
        const int32_t width = r.lowModule < b.moduleCount ? b.moduleWidth[r.lowModule] & 255 : 0;
        // With dx0 2, dx 1, width 8 and spacing 1 the pen moves 2 - 1 + 8 + 1 = 10.
        return dx0 - r.dx + width + b.letterSpacing;
    }
    // Drawing and measuring: a glyph that is no record, or whose module is
    // missing, becomes the default glyph (and nothing when that is missing too).
    int32_t checked(int32_t g) const {
        if (g < b.frameModuleTotal && moduleExists(g)) {
            return g;
        }
        return kBankDefaultGlyph < b.frameModuleTotal && moduleExists(kBankDefaultGlyph) ? kBankDefaultGlyph : kNoGlyph;
    }

    const SpriteBank& b;
    int32_t dx0 = 0;
    int32_t space = 0;
    int32_t lineStep = 0;
    int32_t firstLineHeight = 0;
};

// Backslash, 'x' and two more bytes; one that the text ends inside is no
// escape, and none of its bytes past the end is read.
bool escapeAt(const char* text, int32_t i) {
    // The order matters: each byte is known not to be the terminator before the next is read.
    return text[i] == '\\' && text[i + 1] == 'x' && text[i + 2] != '\0' && text[i + 3] != '\0';
}

// The glyph of byte i when measuring or drawing a range.
int32_t rangeGlyph(const FontMetrics& m, const char* text, int32_t i) {
    const auto c = static_cast<uint8_t>(text[i]);
    // Control bytes and a backslash not followed by 'x' have no glyph of their own and show as the
    // default one.
    if (c < 32 || (c == '\\' && text[i + 1] != 'x')) {
        return m.checked(kBankDefaultGlyph);
    }
    return m.checked(kGlyphMap[c]);
}

// Applies a colour escape's last byte: 'F' back to the saved colour, '2' to
// the highlight (saving the colour).
void applyColourEscape(SpriteBank& bank, char c4) {
    if (c4 == 'F') {
        bank.colour = bank.savedColour;
    } else if (c4 == '2') {
        // The current colour must be saved before it is overwritten, or 'F' could not return to
        // it.
        bank.savedColour = bank.colour;
        bank.colour = kHighlightTextColour;
    }
}

// Expects a range already clamped to the text. The width is that of the widest line, and each
// newline adds a line step to the height, even one that ends the range.
void measureRange(const FontMetrics& m, const char* text, TextRange range, int32_t& w, int32_t& h) {
    int32_t widest = 0;
    int32_t line = 0;
    h = m.firstLineHeight;
    for (int32_t i = range.first; i <= range.last; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c == ' ') {
            line += m.space;
        } else if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            h += m.lineStep;
        } else if (c == '\r') {
        } else if (escapeAt(text, i)) {
            i += 3;  // no width, the euro sign included
        } else {
            line += m.advance(rangeGlyph(m, text, i));
        }
    }
    widest = std::max(widest, line);
    // Each advance includes dx0, and one of them is taken off the total: three advances of 10 with
    // dx0 2 measure 28. An empty line stays 0 instead of going negative.
    w = widest > 0 ? widest - m.dx0 : widest;
}

int32_t drawGlyph(SpriteBank& bank, const FontMetrics& m, int32_t glyph, int32_t x, int32_t y, uint32_t flags) {
    if (glyph != kNoGlyph) {
        drawBankFrameModule(bank, 0, glyph, x, y, flags);
    }
    return m.advance(glyph);
}

// The bank font as the line breaker sees it.
struct WrapFont {
    const FontMetrics& m;
    int32_t spaceAdvance() const { return m.space; }
    int32_t advance(uint8_t c) const {
        // Falls back to glyph 0 and limits the index to frame 0's own records, where rangeGlyph
        // goes through checked. A byte without a usable glyph may thus count differently when
        // wrapping than when measuring.
        int32_t g = kGlyphMap[c];
        const int32_t frame0 = m.b.frameCount > 0 ? m.b.frameModuleCounts[0] : 0;
        if (g >= frame0 || !m.moduleExists(g)) {
            g = 0;
        }
        return m.advance(g);
    }
    // Answers how many bytes to pass over, 0 meaning no escape here. lineBreakAt does the same for
    // a backslash followed by 'n', which is two characters and not a newline byte.
    int32_t escapeLength(const char* text, int32_t i, int32_t) const { return escapeAt(text, i) ? 4 : 0; }
    int32_t lineBreakAt(const char* text, int32_t i, int32_t) const {
        return text[i] == '\\' && text[i + 1] == 'n' ? 2 : 0;
    }
};

}  // namespace

void measureText(const SpriteBank& bank, const char* text, int32_t* w, int32_t* h, int32_t first, int32_t last) {
    const FontMetrics m(bank);
    const TextRange range = clampTextRange(text, first, last);
    int32_t width = 0;
    int32_t height = m.firstLineHeight;
    // An empty range keeps width 0 and the height of one line.
    if (range.last >= range.first) {
        measureRange(m, text, range, width, height);
    }
    if (w != nullptr) {
        *w = width;
    }
    if (h != nullptr) {
        *h = height;
    }
}

void drawTextRange(SpriteBank& bank, const char* text, int32_t x, int32_t y, int32_t anchor, int32_t first,
                   int32_t last, uint32_t flags) {
    const TextRange range = clampTextRange(text, first, last);
    if (range.last < range.first) {
        return;
    }
    // Escapes in the text write to bank.colour, so the caller's colour is kept aside and put back
    // after the last glyph.
    const uint32_t remembered = bank.colour;
    const FontMetrics m(bank);
    int32_t w = 0;
    int32_t h = 0;
    // The vertical anchor is applied once, from this first measurement; the horizontal one is
    // worked out again for each following line from that line's own width.
    measureRange(m, text, {range.first, lineEnd(text, range.first, range.last)}, w, h);
    int32_t penX = anchoredX(x, w, anchor);
    y = anchoredY(y, h, anchor);
    for (int32_t i = range.first; i <= range.last; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (escapeAt(text, i)) {
            if (text[i + 2] == '8') {
                penX += drawGlyph(bank, m, m.checked(kBankEuroGlyph), penX, y, flags);
            } else {
                applyColourEscape(bank, text[i + 3]);
            }
            i += 3;
        } else if (c == ' ') {
            penX += m.space;
        } else if (c == '\n') {
            y += m.lineStep;
            // After a newline that ends the range there is no further line to measure.
            if (i < range.last) {
                measureRange(m, text, {i + 1, lineEnd(text, i + 1, range.last)}, w, h);
                penX = anchoredX(x, w, anchor);
            }
        } else if (c != '\r') {
            penX += drawGlyph(bank, m, rangeGlyph(m, text, i), penX, y, flags);
        }
    }
    // The colour the text ended in is left in savedColour, so a later text can resume it with an
    // 'F' escape.
    bank.savedColour = bank.colour;
    bank.colour = remembered;
}

void drawText(SpriteBank& bank, const char* text, int32_t x, int32_t y, int32_t anchor, uint32_t flags) {
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    drawTextRange(bank, text, x, y, anchor, 0, static_cast<int32_t>(std::strlen(text)) - 1, flags);
}

void drawCentredLines(SpriteBank& bank, const char* text, int32_t x, int32_t y) {
    if (text == nullptr) {
        return;
    }
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    const int32_t breaks = static_cast<int32_t>(std::count(text, text + length, '\n'));
    const int32_t step = FontMetrics(bank).lineStep;
    // Moves up one step per newline so that the last line lands on y: two newlines, a step of 12
    // and y 100 give lines at 76, 88 and 100.
    int32_t lineY = y - breaks * step;
    int32_t start = 0;
    // Runs one past the last character so that the end of the text closes the final line as a
    // newline would.
    for (int32_t i = 0; i <= length; ++i) {
        if (i < length && text[i] != '\n') {
            continue;
        }
        // An empty line draws nothing but still takes its step.
        if (i > start) {
            drawTextRange(bank, text, x, lineY, kAnchorCentreX | kAnchorBottom, start, i - 1, 0);
        }
        lineY += step;
        start = i + 1;
    }
}

void wrapText(const SpriteBank& bank, const char* text, WrapTable table, int32_t maxWidth) {
    const FontMetrics m(bank);
    wrapLines(WrapFont{m}, text, table, maxWidth);
}

// The table holds the line count first, then an end offset and a width for each line, so three
// lines use entries 1 to 6. It must have been made from this same text, since the offsets index
// into it.
void drawWrappedText(SpriteBank& bank, const char* text, ConstWrapTable table, int32_t x, int32_t y, int32_t anchor,
                     uint32_t flags) {
    if (table.empty() || text == nullptr) {
        return;
    }
    // bounded: a count beyond the table's room is not followed
    const int32_t lines = std::min<int32_t>(table[0], wrapTableLines(table.size()));
    if (lines <= 0) {
        return;
    }
    const uint32_t remembered = bank.colour;
    const int32_t step = FontMetrics(bank).lineStep;
    y = anchoredBlockY(y, lines, step, bank.lineSpacing, anchor);
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    int32_t start = 0;
    for (int32_t k = 0; k < lines; ++k) {
        // kept: ends are read from their low 12 bits
        const int32_t end = std::min<int32_t>(table[1 + 2 * k] & 0xFFF, length);
        const int32_t width = table[2 + 2 * k];
        int32_t from = std::min(start, length);
        // A line starts where the previous one ended, which may be on the break itself. The break
        // is skipped here because drawWrappedLine would otherwise move down a second time.
        if (text[from] == '\\' && text[from + 1] == 'n') {
            from += 2;
        } else if (text[from] == '\n') {
            from += 1;
        }
        // Uses the width stored in the table, so the line is not measured again.
        const int32_t lineX = (anchor & kAnchorRight) != 0     ? x - width
                              : (anchor & kAnchorCentreX) != 0 ? x - width / 2
                                                               : x;
        drawWrappedLine(bank, text, lineX, y, from, end, flags);
        y += step;
        start = end;
    }
    bank.savedColour = bank.colour;
    bank.colour = remembered;
}

// Here end is exclusive, unlike the inclusive last of drawTextRange. The colour is not restored,
// which lets a highlight opened on one wrapped line continue on the next. The answer is 1 in all
// cases.
int32_t drawWrappedLine(SpriteBank& bank, const char* text, int32_t x, int32_t y, int32_t start, int32_t end,
                        uint32_t flags) {
    if (text == nullptr) {
        return 1;
    }
    const FontMetrics m(bank);
    end = std::min(end, static_cast<int32_t>(std::strlen(text)));
    int32_t penX = x;
    for (int32_t i = std::max(start, 0); i < end; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (escapeAt(text, i)) {
            if (text[i + 2] != '8') {
                applyColourEscape(bank, text[i + 3]);
            }
            i += 3;  // the euro sign is passed over here
        } else if ((c == '\\' && text[i + 1] == 'n') || c == '\n') {
            // Steps over the backslash; the loop's own increment then passes the 'n'.
            i += c == '\\' ? 1 : 0;
            penX = x;
            y += m.lineStep;
        } else if (c == ' ') {
            penX += m.space;
        } else if (c > 32 && c != '\\') {
            int32_t g = kGlyphMap[c];
            // There are two fallbacks: an index beyond the records becomes the default glyph,
            // while a record whose module is missing becomes glyph 0, or nothing if that has no
            // module either.
            if (g >= bank.frameModuleTotal) {
                g = m.checked(kBankDefaultGlyph);
            }
            if (g != kNoGlyph && !m.moduleExists(g)) {
                g = m.moduleExists(0) && bank.frameModuleTotal > 0 ? 0 : kNoGlyph;
            }
            penX += drawGlyph(bank, m, g, penX, y, flags);
        }
    }
    return 1;
}

}  // namespace content
