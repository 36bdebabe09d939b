#pragma once
// The text ranges and line walking shared by the sprite fonts and the
// sprite-bank fonts.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "content/sprite_font.h"

namespace content {

// Bytes first..last of a text.
struct TextRange {
    int32_t first = 0;
    int32_t last = -1;  // empty when last < first
};

// first..last held inside the text; empty for an empty or missing text.
inline TextRange clampTextRange(const char* text, int32_t first, int32_t last) {
    const int32_t length = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
    if (length == 0) {
        return {};
    }
    last = std::clamp(last, 0, length - 1);
    first = std::min(std::clamp(first, 0, length - 1), last);
    return {first, last};
}

// The end of the line that starts at `from`: its byte 10, or `last`.
inline int32_t lineEnd(const char* text, int32_t from, int32_t last) {
    int32_t i = from;
    while (i < last && text[i] != '\n') {
        ++i;
    }
    return i;
}

// The left end of a line `width` wide anchored at x.
inline int32_t anchoredX(int32_t x, int32_t width, int32_t anchor) {
    if ((anchor & kAnchorRight) != 0) {
        return x - width;
    }
    return (anchor & kAnchorCentreX) != 0 ? x - (width >> 1) : x;
}

// The top of a line `height` high anchored at y.
inline int32_t anchoredY(int32_t y, int32_t height, int32_t anchor) {
    if ((anchor & kAnchorBottom) != 0) {
        return y - height;
    }
    return (anchor & kAnchorCentreY) != 0 ? y - (height >> 1) : y;
}

// The top of a block of `lines` lines `step` apart anchored at y: the last
// line's spacing below it does not count towards its centre.
inline int32_t anchoredBlockY(int32_t y, int32_t lines, int32_t step, int32_t lineSpacing, int32_t anchor) {
    if ((anchor & kAnchorBottom) != 0) {
        return y - lines * step;
    }
    return (anchor & kAnchorCentreY) != 0 ? y - ((lines * step - lineSpacing) >> 1) : y;
}

}  // namespace content
