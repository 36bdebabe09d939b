#pragma once
// The line breaking shared by the sprite fonts and the sprite-bank fonts.
// Spaces are the break places; a word longer than the line stays whole.
// The font supplies the advances and which bytes are escapes:
//   int32_t spaceAdvance() const;
//   int32_t advance(uint8_t byte) const;
//   int32_t escapeLength(const char* text, int32_t i, int32_t length) const;
//     bytes of an escape that starts at i (no width), 0 when none does;
//   bool lineBreakAt(const char* text, int32_t i, int32_t length) const;
//     bytes of a two-byte line break at i ("\n"), 0 when none.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "content/wrap_table.h"

namespace content {

template <typename Font>
void wrapLines(const Font& font, const char* text, WrapTable table, int32_t maxWidth) {
    if (table.empty()) {
        return;
    }
    table[0] = 0;
    if (text == nullptr) {
        return;
    }
    // bounded: ends must fit the 12 bits they are drawn from
    const int32_t length = static_cast<int32_t>(strnlen(text, kMaxWrappedBytes));
    const int32_t capacity = wrapTableLines(table.size());
    const int32_t space = font.spaceAdvance();
    int32_t lines = 0;
    // bounded: a full table takes no more lines
    const auto close = [&](int32_t end, int32_t width) {
        if (lines >= capacity) {
            return false;
        }
        table[1 + 2 * lines] = static_cast<int16_t>(end);
        table[2 + 2 * lines] = static_cast<int16_t>(std::clamp(width, -32768, 32767));
        ++lines;
        return true;
    };
    int32_t line = 0;
    int32_t word = 0;
    int32_t lineStart = 0;
    int32_t lastBreak = 0;
    bool armed = false;
    int32_t i = 0;
    bool room = true;
    while (room && i < length) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (const int32_t escape = font.escapeLength(text, i, length); escape > 0) {
            i += escape;
            continue;
        }
        const int32_t breakBytes = c == 10 ? 1 : font.lineBreakAt(text, i, length);
        if (breakBytes > 0) {
            room = close(i, line);
            line = word = 0;
            armed = false;
            i += breakBytes;
            lineStart = i;
            continue;
        }
        if (c < 32) {
            ++i;
            continue;
        }
        if (c == 32) {
            line += space;
            lastBreak = i;
            word = 0;
            armed = true;
            if (line > maxWidth) {
                // This space and those right before it end the line.
                for (int32_t k = i; k >= lineStart && text[k] == ' '; --k) {
                    line -= space;
                }
                int32_t end = i + 1;
                while (end < length && text[end] == ' ') {
                    ++end;
                }
                room = close(end, line);
                line = word = 0;
                armed = false;
                i = lineStart = end;
                continue;
            }
            ++i;
            continue;
        }
        const int32_t advance = font.advance(c);
        line += advance;
        word += advance;
        if (line > maxWidth && armed) {
            // The word moves to the next line and is measured again there.
            room = close(lastBreak + 1, line - word - space);
            line = word = 0;
            armed = false;
            i = lineStart = lastBreak + 1;
            continue;
        }
        ++i;
    }
    if (room && line > 0) {
        close(length, line);
    }
    table[0] = static_cast<int16_t>(lines);
}

}  // namespace content
