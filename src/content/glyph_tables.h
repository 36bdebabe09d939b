#pragma once
// The fixed tables that turn the bytes of a text (Windows-1252) into glyph
// numbers: the three character tables of the sprite fonts and the glyph map
// of the sprite-bank fonts. The content builder draws its fonts from them.

#include <array>
#include <cstdint>
#include <initializer_list>

namespace content {

// A character table: a modulus M and M slots {character, glyph}; a
// character c sits in slot c mod M, and byte c takes the glyph of slot
// c mod M whatever character the slot holds (bytes that share a slot share
// its glyph). Slots no character takes hold glyph 0.
struct CharTable {
    int32_t modulus = 0;
    std::array<uint8_t, 256> glyphOfByte{};
    std::array<uint8_t, 256> characterOfSlot{};  // the character each slot holds, 0 for none
    bool clash = false;                          // two characters in one slot: a mistake in the table
};

// Characters first..last take consecutive glyphs from `glyph`.
struct CharRun {
    uint8_t first;
    uint8_t last;
    uint8_t glyph;
};

constexpr CharTable makeCharTable(int32_t modulus, std::initializer_list<CharRun> runs) {
    CharTable t;
    t.modulus = modulus;
    std::array<uint8_t, 256> slotGlyph{};
    std::array<bool, 256> taken{};
    for (const CharRun& run : runs) {
        for (int32_t c = run.first; c <= run.last; ++c) {
            const int32_t slot = c % modulus;
            t.clash = t.clash || taken[slot];
            taken[slot] = true;
            slotGlyph[slot] = static_cast<uint8_t>(run.glyph + (c - run.first));
            t.characterOfSlot[slot] = static_cast<uint8_t>(c);
        }
    }
    for (int32_t c = 0; c < 256; ++c) {
        t.glyphOfByte[c] = slotGlyph[c % modulus];
    }
    return t;
}

inline constexpr CharTable kCharTable0 = makeCharTable(
    214, {{'!', '!', 13},   {0x27, 0x27, 1},  {'-', '-', 69},   {'.', '.', 72},   {'/', '/', 70},   {'0', '9', 3},
          {':', ':', 71},   {'?', '?', 14},   {'A', 'Z', 15},   {'a', 'z', 15},   {0xA1, 0xA1, 66}, {0xB4, 0xB4, 2},
          {0xBF, 0xBF, 67}, {0xC0, 0xC5, 41}, {0xC7, 0xCF, 47}, {0xD1, 0xD6, 56}, {0xD9, 0xDC, 62}, {0xDF, 0xDF, 68},
          {0xE0, 0xE5, 41}, {0xE7, 0xEF, 47}, {0xF1, 0xF6, 56}, {0xF9, 0xFC, 62}});

inline constexpr CharTable kCharTable1 =
    makeCharTable(220, {{'!', '!', 11},
                        {'#', 0x27, 12},
                        {'(', ')', 19},
                        {'*', '.', 27},
                        {'/', '/', 33},
                        {'0', '9', 1},
                        {':', ';', 35},
                        {'<', '<', 25},
                        {'=', '=', 37},
                        {'>', '>', 26},
                        {'?', '?', 38},
                        {0x40, 'Z', 40},
                        {'[', '[', 23},
                        {0x5C, 0x5C, 32},
                        {']', ']', 24},
                        {'_', '_', 94},
                        {'a', 'z', 41},
                        {'{', '{', 21},
                        {'|', '|', 34},
                        {'}', '}', 22},
                        {0x99, 0x99, 95},
                        {0xA1, 0xA1, 96},
                        {0xA7, 0xA7, 18},
                        {0xA9, 0xA9, 93},
                        {0xB4, 0xB4, 17},
                        {0xBA, 0xBA, 39},
                        {0xBF, 0xBF, 97},
                        {0xC0, 0xC5, 68},
                        {0xC7, 0xCF, 74},
                        {0xD1, 0xD6, 83},
                        {0xD9, 0xDC, 89},
                        {0xDF, 0xDF, 98},
                        // mended: small a with grave, acute, circumflex and tilde take the
                        // glyphs of their capitals (68..71), as every other small accented
                        // letter does; a slip had left 0xE1 without a glyph and drawn
                        // 0xE2 and 0xE3 one letter early.
                        {0xE0, 0xE3, 68},
                        {0xE4, 0xE5, 72},
                        {0xE7, 0xEF, 74},
                        {0xF1, 0xF6, 83},
                        {0xF9, 0xFC, 89}});

inline constexpr CharTable kCharTable2 =
    makeCharTable(220, {{'!', '!', 11},    {'#', 0x27, 12},   {'(', ')', 19},    {'*', '/', 27},    {'0', '9', 1},
                        {':', ';', 35},    {'<', '<', 25},    {'=', '=', 37},    {'>', '>', 26},    {'?', '?', 38},
                        {0x40, 'Z', 40},   {'[', '[', 23},    {0x5C, 0x5C, 33},  {']', ']', 24},    {'_', '_', 142},
                        {'a', 'z', 67},    {'{', '{', 21},    {'|', '|', 34},    {'}', '}', 22},    {0x99, 0x99, 143},
                        {0xA1, 0xA1, 144}, {0xA4, 0xA4, 18},  {0xA9, 0xA9, 141}, {0xB0, 0xB0, 39},  {0xB4, 0xB4, 17},
                        {0xBF, 0xBF, 145}, {0xC0, 0xC4, 93},  {0xC7, 0xCF, 98},  {0xD1, 0xD6, 107}, {0xD9, 0xDC, 113},
                        {0xDF, 0xDF, 146}, {0xE0, 0xE4, 117}, {0xE7, 0xEF, 122}, {0xF1, 0xF6, 131}, {0xF9, 0xFC, 137}});

static_assert(!kCharTable0.clash && !kCharTable1.clash && !kCharTable2.clash);

// The table of a sprite font's charset: 0, 1, or 2 for any other value.
constexpr const CharTable& charTableOf(int32_t charset) {
    return charset == 0 ? kCharTable0 : (charset == 1 ? kCharTable1 : kCharTable2);
}

// The glyph map of the sprite-bank fonts: 0x21..0x7F take the byte less 32
// (0x5E takes 95), the listed upper-half bytes their glyphs, all else 0.
constexpr std::array<uint8_t, 256> makeGlyphMap() {
    std::array<uint8_t, 256> map{};
    for (int32_t c = 0x21; c <= 0x7F; ++c) {
        map[c] = static_cast<uint8_t>(c - 32);
    }
    map[0x5E] = 95;
    constexpr uint8_t kUpper[][2] = {
        {0x80, 97},  {0x8D, 155}, {0x8E, 156}, {0x92, 7},   {0xA1, 99},  {0xA2, 158}, {0xA5, 159}, {0xA9, 95},
        {0xAC, 156}, {0xB0, 151}, {0xBA, 151}, {0xBF, 100}, {0xC0, 101}, {0xC1, 102}, {0xC2, 103}, {0xC3, 104},
        {0xC4, 105}, {0xC5, 106}, {0xC6, 157}, {0xC7, 149}, {0xC8, 108}, {0xC9, 109}, {0xCA, 110}, {0xCB, 111},
        {0xCC, 112}, {0xCD, 113}, {0xCE, 152}, {0xCF, 114}, {0xD1, 115}, {0xD2, 116}, {0xD3, 117}, {0xD4, 145},
        {0xD5, 118}, {0xD6, 119}, {0xD9, 120}, {0xDA, 121}, {0xDB, 146}, {0xDC, 122}, {0xDF, 129}, {0xE0, 123},
        {0xE1, 124}, {0xE2, 125}, {0xE3, 126}, {0xE4, 127}, {0xE5, 128}, {0xE6, 154}, {0xE7, 150}, {0xE8, 130},
        {0xE9, 131}, {0xEA, 132}, {0xEB, 133}, {0xEC, 134}, {0xED, 135}, {0xEE, 153}, {0xEF, 136}, {0xF1, 137},
        {0xF2, 138}, {0xF3, 139}, {0xF4, 147}, {0xF5, 140}, {0xF6, 141}, {0xF9, 142}, {0xFA, 143}, {0xFB, 148},
        {0xFC, 144},
    };
    for (const auto& entry : kUpper) {
        map[entry[0]] = entry[1];
    }
    return map;
}

inline constexpr std::array<uint8_t, 256> kGlyphMap = makeGlyphMap();
constexpr int32_t kBankDefaultGlyph = kGlyphMap['?'];  // 31
constexpr int32_t kBankEuroGlyph = 97;
constexpr int32_t kBankGlyphCount = 160;  // glyphs 0..159 are reachable

}  // namespace content
