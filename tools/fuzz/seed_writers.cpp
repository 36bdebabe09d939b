/*
 * Builds in memory the starting inputs of the fuzz harnesses, each a name with its bytes. seedSets
 * pairs a harness name with the function that makes its seeds, and the bytes are built when that
 * function is called. Most functions describe demo or small hand-made content, pass it to the
 * packbuild writers, and then derive variants by cutting, extending or altering one part of a
 * copy. Harnesses that read a framing of their own, such as runs from peers, datagrams or
 * responses in pieces, get their leading bytes added here. The functions share no changing state,
 * so they may be called in any order.
 */
#include "fuzz/seed_writers.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "content/sprite.h"
#include "content/sprite_bank.h"
#include "content/texture_library2.h"
#include "fuzz/format_input.h"
#include "menus/career_block.h"
#include "net/net_link.h"
#include "net/socket_link.h"
#include "packbuild/ai_profiles_writer.h"
#include "packbuild/camera_writer.h"
#include "packbuild/cars_writer.h"
#include "packbuild/collisions_writer.h"
#include "packbuild/data_set.h"
#include "packbuild/demo_banks.h"
#include "packbuild/demo_career.h"
#include "packbuild/demo_cars.h"
#include "packbuild/demo_music.h"
#include "packbuild/demo_objects.h"
#include "packbuild/demo_race_scripts.h"
#include "packbuild/demo_scenes.h"
#include "packbuild/demo_sounds.h"
#include "packbuild/demo_sprites.h"
#include "packbuild/demo_texts.h"
#include "packbuild/demo_textures.h"
#include "packbuild/jointed_model_writer.h"
#include "packbuild/language_pack_writer.h"
#include "packbuild/object_library_writer.h"
#include "packbuild/save_writer.h"
#include "packbuild/scene_writer.h"
#include "packbuild/script_block_writer.h"
#include "packbuild/sprite_bank_writer.h"
#include "packbuild/sprite_writer.h"
#include "packbuild/texture_library_writer.h"
#include "packbuild/texture_set_writer.h"
#include "packbuild/wav_writer.h"
#include "platform/bluetooth.h"

namespace fuzz {
namespace {

using packbuild::AnimationData;
using packbuild::AnimationFrameData;
using packbuild::BankData;
using packbuild::Bytes;
using packbuild::FrameData;
using packbuild::FrameModuleData;
using packbuild::SpriteData;
using packbuild::SpriteModuleData;
using packbuild::TextureData;
using packbuild::TextureEntry;

constexpr int kStoredLevel = 0;  // zlib's level that copies the data as it is

// Byte i is first + 3 * i modulo 256, so filled(5, 1) gives 1, 4, 7, 10, 13. As 3 shares no factor
// with 256, all 256 values appear before the pattern repeats, and the result is the same on each
// run.
Bytes filled(size_t size, uint8_t first) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(first + 3 * i);
    }
    return bytes;
}

// Entries of a few sizes: empty, tiny, and one longer than a chunk of
// compressed input.
std::vector<Bytes> sampleEntries() {
    // The empty entry stands between two others, so an index built from this list has to give it
    // no bytes and still find its neighbours.
    return {filled(5, 1), Bytes{}, filled(40, 7), filled(12000, 9)};
}

Bytes offsetIndexed() {
    return packbuild::writeOffsetIndexed(sampleEntries());
}

Bytes idIndexed() {
    std::vector<packbuild::IdEntry> entries;
    // The ids come out as 30921, 30928, 30935 and 30942: rising, but with gaps, so an id cannot be
    // mistaken for a position in the index.
    uint16_t id = 30921;
    // The loop keeps the temporary list alive until it ends, which is what makes it valid to move
    // each entry out of it.
    for (Bytes& entry : sampleEntries()) {
        entries.push_back({id, std::move(entry)});
        id = static_cast<uint16_t>(id + 7);
    }
    return packbuild::writeIdIndexed(entries);
}

Bytes demoLanguagePack() {
    return packbuild::writeLanguagePackData(packbuild::demoTextBanks());
}

Bytes demoAiProfiles() {
    return packbuild::writeAiProfilesData(packbuild::demoAiProfiles());
}

// Whole files, as the pack harness opens them by name: the index bytes from the helpers above are
// wrapped by writePackContainer. The last seed wraps no bytes at all.
std::vector<Seed> packFileSeeds() {
    const Bytes small = packbuild::writeOffsetIndexed({filled(5, 1), filled(40, 7)});
    return {
        {"language_pack", packbuild::writeLanguagePack(packbuild::demoTextBanks())},
        {"ai_profiles", packbuild::writeAiProfiles(packbuild::demoAiProfiles())},
        {"offset_index", packbuild::writePackContainer(offsetIndexed(), {0x2A1F0640, 0x8347C5D9})},
        {"id_index", packbuild::writePackContainer(idIndexed())},
        // Stored blocks leave the decompressed bytes in the file, for the
        // fuzzer to change directly.
        {"stored", packbuild::writePackContainer(small, {0x81C3E0C4, 0x7F3F0540}, kStoredLevel)},
        {"empty", packbuild::writePackContainer({})},
    };
}

// The same index bytes as in packFileSeeds but without the container, so a changed byte lands in
// the index itself instead of in compressed data.
std::vector<Seed> packIndexSeeds() {
    return {
        {"offset_index", offsetIndexed()},
        {"id_index", idIndexed()},
        {"no_entries_offset", packbuild::writeOffsetIndexed({})},
        {"no_entries_id", packbuild::writeIdIndexed({})},
        {"language_pack", demoLanguagePack()},
        {"ai_profiles", demoAiProfiles()},
    };
}

std::vector<Seed> languagePackSeeds() {
    packbuild::TextBanks formats;
    // Bank 0 mixes plain conversions, numbered ones, %c groups, a lone % that ends its text and a
    // text with four conversions. Bank 1 is left without texts between two filled banks, and bank
    // 2 ends on an empty text.
    formats[0] = {"%s %d %%", "%s0 and %d0", "%c2ab%c4xy", "%", "%d%d%d%s", "plain"};
    formats[2] = {"%c8zz%s0", ""};
    packbuild::TextBanks single;
    for (size_t b = 0; b < single.size(); ++b) {
        single[b] = {"bank " + std::to_string(b)};
    }
    return {
        {"demo", demoLanguagePack()},
        {"formats", packbuild::writeLanguagePackData(formats)},
        {"single_texts", packbuild::writeLanguagePackData(single)},
        {"empty_banks", packbuild::writeLanguagePackData({})},
    };
}

// Makes one seed for each demo format, with arguments that fit its conversions, then two by hand
// whose arguments do not fit. writeFormatInput turns each description into the harness's byte
// layout.
std::vector<Seed> textFormatSeeds() {
    std::vector<Seed> seeds;
    const auto texts = packbuild::demoTexts();
    for (const packbuild::TextFormat& format : packbuild::demoTextFormats()) {
        FormatInput in;
        in.capacity = 64;
        in.language = static_cast<uint8_t>(format.id % 8);
        // The multiplication is done unsigned, so a large id wraps round modulo 2^32 instead of
        // overflowing a signed int.
        in.value = 123456u * static_cast<uint32_t>(format.id);
        in.numbers = {-format.id, format.id * 1000, 7};
        in.dateDigits = {1, 2, 0, 9};
        in.texts = {"Ann", "Bo", "Cy"};
        // Finds the text by its id. The loop runs to the end, so the last match would win, and a
        // format whose id has no text keeps the default format string.
        for (const packbuild::DemoText& text : texts) {
            if (text.id == format.id) {
                in.format = text.text;
            }
        }
        std::string conversions = format.conversions;
        // FormatInput has three argument slots, so longer conversion strings are cut to three. For
        // "sd" the count is 2, the kinds are text then number, and the third slot keeps its
        // default.
        in.argumentCount = static_cast<uint8_t>(std::min<size_t>(conversions.size(), 3));
        for (size_t i = 0; i < in.argumentCount; ++i) {
            in.kinds[i] = conversions[i] == 's' ? FormatInput::kText : FormatInput::kNumber;
        }
        seeds.push_back({"format_" + std::to_string(format.id), writeFormatInput(in)});
    }
    FormatInput positional;
    positional.capacity = 40;
    positional.orientationMode = 8;
    positional.format = "%s0 / %d0 %c2ab %c4xy%s1 %%";
    // One argument is counted, yet the format also holds %d0 for a slot whose kind is text, and
    // %s1, whose number is beyond that count.
    positional.argumentCount = 1;
    positional.kinds = {FormatInput::kText, FormatInput::kEmpty, FormatInput::kEmpty};
    positional.texts = {"Ann", "", ""};
    seeds.push_back({"positional", writeFormatInput(positional)});
    // Puts each field at a limit. Negating INT32_MIN does not fit 32 bits, and its decimal form
    // takes 11 characters against a capacity of 5. UINT32_MAX takes seven digits in base 36. The
    // format has an unknown conversion, %q, and ends on a lone %.
    FormatInput edges;
    edges.capacity = 5;
    edges.base = 36;
    edges.value = UINT32_MAX;
    edges.numbers = {INT32_MIN, INT32_MIN, -1};
    edges.dateDigits = {-128, 127, -1, 0};
    edges.format = "%d%s%d%q%";
    edges.argumentCount = 3;
    edges.kinds = {FormatInput::kNumber, FormatInput::kNullText, FormatInput::kText};
    seeds.push_back({"edges", writeFormatInput(edges)});
    return seeds;
}

// Varies one part of a default save image at a time. The career blocks carry filled bytes, not a
// played career, so their values are mostly out of place and the loader has to bring them into
// range.
std::vector<Seed> saveFileSeeds() {
    const auto demoEvents = static_cast<int32_t>(packbuild::demoCareerLibrary().sc.size());
    packbuild::SaveImage career;
    career.careerBlock = filled(menus::careerBlockSize(demoEvents), 11);
    career.language = 3;
    packbuild::SaveImage otherLibrary;
    // The save harness loads the demo library, so a block sized for three more events than that
    // library has does not match it.
    otherLibrary.careerBlock = filled(menus::careerBlockSize(demoEvents + 3), 1);
    packbuild::SaveImage shortBlock;
    shortBlock.careerBlock = filled(40, 11);
    // Most of these values sit outside what the save harness accepts after a load: volumes of 101
    // and -1 against 0 to 100, preset 9 against 0 to 5, orientation 3 against 1, 2 or 4, and a
    // flag of 2 against 0 or 1.
    packbuild::SaveImage outOfRange;
    outOfRange.masterVolume = 101;
    outOfRange.musicVolume = -1;
    outOfRange.assistPreset = 9;
    outOfRange.language = 7;
    outOfRange.orientationMode = 3;
    outOfRange.autoThrottle = 2;
    outOfRange.controlScheme = 0;
    packbuild::SaveImage userId;
    // Fills the whole array and so leaves no zero byte in it, while the harness demands a
    // terminator in the loaded id.
    userId.userId.fill('x');
    userId.language = 6;
    userId.orientationMode = 4;
    Bytes truncated = packbuild::writeSaveFile({});
    // Cutting from the end leaves the first bytes as they were, so the file still starts like a
    // good save and runs out later.
    truncated.resize(100);
    return {
        {"default", packbuild::writeSaveFile({})},
        {"career_block", packbuild::writeSaveFile(career)},
        {"career_of_another_library", packbuild::writeSaveFile(otherLibrary)},
        {"short_career_block", packbuild::writeSaveFile(shortBlock)},
        {"out_of_range", packbuild::writeSaveFile(outOfRange)},
        {"unterminated_user_id", packbuild::writeSaveFile(userId)},
        {"truncated", truncated},
        {"reset", Bytes(4, 0)},
    };
}

// Blocks of every section: the demo career, one record of each kind with
// odd counts, and a block with every section empty.
std::vector<Seed> scriptBlockSeeds() {
    packbuild::ScriptBlockImage small;
    packbuild::ScriptWp wp;
    wp.kind = 2;
    wp.shape = 1;
    wp.position = {-100.0f, 2.5f, 0.0f};
    wp.extentX = 40.0f;
    wp.listA = {3};
    wp.listB = {1, 2, 3};
    wp.points = {{1, {1.0f, 0.0f, 0.0f}}};
    small.wp = {wp, wp};
    // The count of values is held once for the block and applies to each ca record, so the record
    // below has to list exactly one value.
    small.caValuesPerRecord = 1;
    small.ca = {{5, -1, {7}}};
    // The first record's commands carry 6, 1, 1 and 3 arguments, the second's 1 and none. The
    // script harness checks each argument list against the block's buffer, so lists of odd, even
    // and zero length all get walked.
    small.sc = {{'P', 1, 2, 3, {{400, {0, 0, 1, 8, 0, 2}}, {401, {0}}, {418, {1217}}, {402, {254, 2, 9}}}},
                {'c', 0, 0, 0, {{205, {999}}, {407, {}}}}};
    // One record with one entry and one rule in each of the two rule lists. The first rule has a
    // value and the second has none, which covers both an occupied and an empty value list.
    small.cs = {{1, 2, {{1, 2, 3, 4}}, {{8, 0x1234, 9, 10, 11, {12}}}, {{1, 2, 3, 4, 5, {}}}}};
    return {
        {"demo_career", packbuild::writeScriptBlock(packbuild::demoCareerLibrary())},
        {"every_section", packbuild::writeScriptBlock(small)},
        {"empty", packbuild::writeScriptBlock({})},
    };
}

std::vector<Seed> aiProfilesSeeds() {
    Bytes shortData = demoAiProfiles();
    // Takes off the last byte. This relies on the demo data not being empty, because size() - 1
    // would wrap round to a huge size.
    shortData.resize(shortData.size() - 1);
    Bytes longData = demoAiProfiles();
    longData.resize(longData.size() + 20, 0xEE);
    return {{"demo", demoAiProfiles()}, {"short", shortData}, {"long", longData}};
}

// The frames and animations that sprites and banks share: plain, mirrored
// and turned records, a frame nesting two others, one without records.
void addFrames(std::vector<FrameModuleData>& records, std::vector<FrameData>& frames,
               std::vector<AnimationFrameData>& animationFrames, std::vector<AnimationData>& animations,
               uint16_t modules) {
    // The records name modules 0, 1 and modules - 1, so the caller needs at least two modules:
    // with 3 the third record names module 2, with 4 module 3. A count of 0 would wrap to 65535.
    records = {{0, 0, 0, 0},
               {1, 3, -2, 0x01},
               {static_cast<uint16_t>(modules - 1), -5, 7, 0x06},
               {0, 2, 2, 0x10},
               {1, -1, 4, 0x13}};
    // Each frame starts with its number of records and the index of the first. The counts 1, 2, 2
    // and 0 share out the five records in order, and the empty frame starts at 5, one past the
    // last.
    frames = {{1, 0, {0, 0, 8, 8}}, {2, 1, {0, 0, 6, 9}}, {2, 3, {1, 2, 12, 10}}, {0, 5, {}}};
    animationFrames = {{0, 1, 0, 0, 0}, {1, 2, 0, 0, 0}, {2, 1, 1, 0, 0}};
    // Animations work in the same way over the three animation frames: two from index 0, then one
    // from index 2. Changing either list means changing the other.
    animations = {{2, 0}, {1, 2}};
}

// A sprite with three kinds of module: a picture, a plain colour, and one with a size but neither.
// The index i varies sizes and palette form: sprite 0 has a picture of 3 by 2 pixels, sprite 4 one
// of 7 by 3.
SpriteData smallSprite(int i) {
    SpriteData s;
    SpriteModuleData image;
    image.width = static_cast<uint8_t>(3 + i % 5);
    image.height = static_cast<uint8_t>(2 + i % 3);
    image.pixels = filled(static_cast<size_t>(image.width) * image.height, 0);
    for (uint8_t& p : image.pixels) {
        // Brings the pixels into 0 to 3, as the palettes below list four colours. The filled bytes
        // 0, 3, 6, 9 become 0, 3, 2, 1, so all four indices are still used.
        p %= 4;
    }
    SpriteModuleData colour;
    colour.colour = true;
    colour.argb = i % 2 == 0 ? 0xFF20A040 : 0x8040C0E0;
    colour.width = 9;
    colour.height = 254;  // the colour mark's value, where it marks nothing
    SpriteModuleData bare;
    bare.width = 4;
    bare.height = 4;
    s.modules = {image, colour, bare};
    // The 3 has to match the number of modules set just above, since addFrames derives a module
    // index from it.
    addFrames(s.frameModules, s.frames, s.animationFrames, s.animations, 3);
    s.paletteFormat = i % 3 == 0 ? packbuild::kPaletteArgb4444 : packbuild::kPaletteArgb8888;
    // Sprites 0, 7, 14 and so on declare 256 colours while their palettes still list four. The
    // pixels stay below 4, so they lie inside either size.
    s.paletteSize = i % 7 == 0 ? 256 : 4;
    s.palettes = {{0, 0xFF000000, 0xFFFF8000, 0x80FFFFFF}, {0, 0xFF102030, 0xFF405060, 0xFF708090}};
    return s;
}

std::vector<Seed> spritesSeeds() {
    std::vector<SpriteData> small;
    for (int i = 0; i < content::kSpriteCount; ++i) {
        small.push_back(smallSprite(i));
    }
    // Copies the first three sprites, fewer than the kSpriteCount of the other lists. The iterator
    // arithmetic needs that count to be at least three.
    std::vector<SpriteData> tooFew(small.begin(), small.begin() + 3);
    return {
        {"demo", packbuild::writeSpritesData(packbuild::demoSprites())},
        {"small", packbuild::writeSpritesData(small)},
        {"too_few", packbuild::writeSpritesData(tooFew)},
    };
}

BankData smallBank(int i) {
    BankData b;
    // Four rectangles, the last of no size. The second moves with the bank, starting at 4 in bank
    // 0 and at 7 in bank 3, so the banks differ from each other.
    b.modules = {{0, 0, 8, 8}, {static_cast<int16_t>(4 + i), 2, 5, 9}, {30, 30, 4, 4}, {0, 0, 0, 0}};
    // Has to run before the glyphs are added, because it assigns the record list afresh and would
    // drop whatever was there.
    addFrames(b.frameModules, b.frames, b.animationFrames, b.animations, 4);
    // Frame 0 doubles as a font: glyphs 0 to 40 by byte 0 of their records.
    for (uint16_t g = 0; g < 40; ++g) {
        // Goes behind the five shared records, so the glyphs take indices 5 to 44. Glyph 5, for
        // example, uses module 1 with an offset of 2.
        b.frameModules.push_back({static_cast<uint16_t>(g % 4), static_cast<int16_t>(g % 3), 0, 0});
    }
    // Points frame 0 at the 40 records from index 5, in place of the single record addFrames gave
    // it. A change in the number of shared records has to be followed here.
    b.frames[0] = {40, 5, {}};
    return b;
}

std::vector<Seed> spriteBanksSeeds() {
    std::vector<BankData> small;
    for (int i = 0; i < content::kSpriteBankCount; ++i) {
        small.push_back(smallBank(i));
    }
    return {
        {"demo", packbuild::writeSpriteBanksData(packbuild::demoSpriteBanks().banks)},
        {"small", packbuild::writeSpriteBanksData(small)},
    };
}

// The textures of the banks: tiny pictures of every size byte's kind, some
// entries that carry no pixels, the opaque entries among them.
std::vector<TextureData> smallTextureSet(size_t count) {
    static constexpr uint16_t kPixelless[] = {5, 6, 0x200};
    std::vector<TextureData> textures;
    for (size_t k = 0; k < count; ++k) {
        TextureData t;
        // Widths repeat 1, 2, 4, 8 and heights 1, 2, 4. The periods 4 and 3 share no factor, so
        // twelve textures in a row cover all the combinations.
        t.width = static_cast<uint16_t>(1u << (k % 4));
        t.height = static_cast<uint16_t>(1u << (k % 3));
        // Picks textures 3, 10, 17 and so on. Their remainders by 3 are 0, 1 and 2, so the three
        // codes of kPixelless are used in turn.
        if (k % 7 == 3) {
            t.formatCode = kPixelless[k % 3];
        }
        // Four bytes a pixel, filled for the entries without a pixel format as well. The start
        // byte follows k, so neighbouring textures differ.
        t.rgba = filled(static_cast<size_t>(t.width) * t.height * 4, static_cast<uint8_t>(k));
        textures.push_back(t);
    }
    return textures;
}

std::vector<Seed> textureSetSeeds() {
    // The number of textures is part of what is tested: two seeds have exactly
    // kTextureSet2Textures, and the last falls one short.
    const std::vector<TextureData> textures = smallTextureSet(content::kTextureSet2Textures);
    return {
        {"small", packbuild::writeTextureSet(textures)},
        // Stored, the pixels lie in the file for the fuzzer to change.
        {"stored", packbuild::writeTextureSet(textures, kStoredLevel)},
        {"too_few", packbuild::writeTextureSet(smallTextureSet(content::kTextureSet2Textures - 1))},
    };
}

// Builds one library entry with texels and palettes that agree with its size, format and number of
// colours. For formats without palettes both counts are 0, which leaves the palette list empty and
// the texels as filled.
TextureEntry texture(uint16_t id, uint16_t width, uint16_t height, uint16_t format, size_t palettes, size_t entries) {
    TextureEntry t;
    t.id = id;
    t.width = width;
    t.height = height;
    t.format = format;
    for (size_t k = 0; k < palettes; ++k) {
        std::vector<uint16_t> colours(entries);
        for (size_t i = 0; i < entries; ++i) {
            // Gives each palette its own run of colours: palette 0 starts 0x1234, 0x1A75 and
            // palette 1 starts at 0x2468. Sums over 16 bits are cut by the cast.
            colours[i] = static_cast<uint16_t>(0x1234 * (k + 1) + 0x0841 * i);
        }
        t.palettes.push_back(colours);
    }
    // Luminance with alpha takes two bytes a texel and the other formats one, so a texture of 8 by
    // 4 has 64 bytes of texels in that format and 32 in the others.
    const size_t texelBytes = format == packbuild::kTextureLuminanceAlpha ? 2 : 1;
    t.texels = filled(static_cast<size_t>(width) * height * texelBytes, static_cast<uint8_t>(id));
    // Guards the remainder below, which would divide by zero for a texture without colours.
    if (entries > 0) {
        // Index-alpha textures keep their opacity above the colour bits.
        const uint8_t colourMask = format == packbuild::kTexturePalettedAlpha ? (entries > 8 ? 0x1F : 0x07) : 0xFF;
        // Keeps the bits above the mask and wraps the index into the palette. With 2 colours the
        // mask is 0x07, and 0x0F becomes 0x08 | (7 % 2) = 0x09. With 20 colours the mask is 0x1F,
        // and 0xFF becomes 0xE0 | 11 = 0xEB.
        for (uint8_t& index : t.texels) {
            index = static_cast<uint8_t>((index & ~colourMask) | ((index & colourMask) % entries));
        }
    }
    return t;
}

std::vector<Seed> textureLibrarySeeds() {
    using packbuild::kTextureEmpty;
    using packbuild::kTextureLuminance;
    using packbuild::kTextureLuminanceAlpha;
    using packbuild::kTexturePaletted;
    using packbuild::kTexturePalettedAlpha;
    using packbuild::kTexturePalettedKeyed;
    // Covers each format named above, several with different palette counts. The empty texture has
    // no size, so its texels come out empty too.
    const std::vector<TextureEntry> kinds = {
        texture(1, 8, 8, kTexturePaletted, 1, 4),
        texture(2, 16, 8, kTexturePalettedKeyed, 3, 256),
        texture(3, 8, 8, kTexturePalettedAlpha, 1, 2),
        texture(4, 4, 16, kTexturePalettedAlpha, 2, 20),
        texture(5, 16, 8, kTextureLuminance, 0, 0),
        texture(6, 8, 4, kTextureLuminanceAlpha, 0, 0),
        texture(7, 0, 0, kTextureEmpty, 0, 0),
        texture(20004, 4, 4, kTexturePaletted, 2, 16),  // a car body, bound with its paint's offset
        texture(30940, 2, 2, kTexturePaletted, 1, 3),   // one whose indices stay after the upload
    };
    std::vector<TextureEntry> demo = packbuild::demoTextures();
    // Takes at most six. Without the min, a shorter demo list would be padded with default
    // entries.
    demo.resize(std::min<size_t>(demo.size(), 6));
    return {
        {"kinds", packbuild::writeTextureLibraryData(kinds)},
        {"demo_start", packbuild::writeTextureLibraryData(demo)},
        {"one_empty", packbuild::writeTextureLibraryData({texture(9, 0, 0, kTextureEmpty, 0, 0)})},
    };
}

// A model's entry of another type word: the same model read as that type.
Bytes retyped(Bytes entry, int16_t type) {
    // The type is the entry's first word, low byte first, so 94 is stored as 0x5E, 0x00. The entry
    // has to hold at least two bytes. It is taken by value, so the caller's model stays as it was
    // and can be retyped again.
    entry[0] = static_cast<uint8_t>(type & 0xFF);
    entry[1] = static_cast<uint8_t>(static_cast<uint16_t>(type) >> 8);
    return entry;
}

std::vector<Seed> objectLibrarySeeds() {
    using packbuild::IdEntry;
    // Starts with an entry that has no model, then gathers a chosen few of the static models and
    // all the animated props.
    std::vector<IdEntry> props = {{100, packbuild::emptyObjectEntry()}};
    for (const auto& [id, model] : packbuild::demoModels()) {
        if (id == packbuild::kConeObject || id == packbuild::kBarrierObject || id == packbuild::kBrakeFlareObject ||
            id == packbuild::kPickupObject) {
            props.push_back({id, packbuild::writeSimpleModel(model)});
        }
    }
    for (const auto& [id, model] : packbuild::demoAnimatedProps()) {
        props.push_back({id, packbuild::writeJointedModel(model)});
    }
    // The two loops each add ids in their own order, so the joined list is sorted to make the ids
    // rise throughout.
    std::sort(props.begin(), props.end(), [](const IdEntry& a, const IdEntry& b) { return a.id < b.id; });

    // Car 5 has the extra mesh, car 9 the short body; the flares light them.
    std::vector<IdEntry> cars = {{5, packbuild::writeJointedModel(packbuild::demoCar(5))},
                                 {9, packbuild::writeJointedModel(packbuild::demoCar(9))}};
    for (const auto& [id, model] : packbuild::demoModels()) {
        if (id == packbuild::kBrakeFlareObject || id == packbuild::kOtherFlareObject) {
            cars.push_back({id, packbuild::writeSimpleModel(model)});
        }
    }

    // Every type word: the flag read as types 94 and 96, a simple model
    // without batches as type 93, and a type without a model kind.
    const auto animated = packbuild::demoAnimatedProps();
    const Bytes flag = packbuild::writeJointedModel(animated.front().second);
    packbuild::SimpleModelData bare = packbuild::demoModels().front().second;
    bare.type = 93;
    // The batches and their attributes go together, so no attribute is left describing a batch
    // that is gone.
    bare.batches.clear();
    bare.listAttributes.clear();
    // The first two entries hold the same model bytes under different type words. The fourth is a
    // bare type word, low byte first, with nothing behind it to read.
    const std::vector<IdEntry> types = {
        {1, retyped(flag, 94)}, {2, retyped(flag, 96)}, {3, packbuild::writeSimpleModel(bare)}, {4, Bytes{95, 0}}};
    return {
        {"props", packbuild::writeObjectLibraryData(props)},
        {"cars", packbuild::writeObjectLibraryData(cars)},
        {"types", packbuild::writeObjectLibraryData(types)},
    };
}

// Demo tracks at the newest version, one with a branch, and older forms
// of one without.
std::vector<Seed> collisionsSeeds() {
    using packbuild::CollisionHeader;
    // The other forms are copies of this entry with one aspect changed, so a difference in how
    // they are read comes from that aspect alone.
    const packbuild::CollisionEntry plain = packbuild::collisionEntryOf(packbuild::demoTrack(2));
    packbuild::CollisionEntry unversioned = plain;
    unversioned.header = CollisionHeader::kUnversioned;
    packbuild::CollisionEntry objects = plain;
    objects.header = CollisionHeader::kVersioned;
    // The version number belongs with the versioned header set above it; the unversioned copy sets
    // a header form and no number.
    objects.version = 3;
    packbuild::CollisionEntry shortRoute = plain;
    // Cuts the main route to 8 segments and the objects to 2, a small input that the fuzzer can
    // change quickly.
    shortRoute.main.segments.resize(8);
    shortRoute.objects.resize(2);
    return {
        {"track_2", packbuild::writeCollisionEntry(plain)},
        {"track_5_branch", packbuild::writeCollisionEntry(packbuild::collisionEntryOf(packbuild::demoTrack(5)))},
        {"unversioned", packbuild::writeCollisionEntry(unversioned)},
        {"version_3", packbuild::writeCollisionEntry(objects)},
        {"short_route", packbuild::writeCollisionEntry(shortRoute)},
    };
}

std::vector<Seed> carsSeeds() {
    packbuild::CarRecord twoGears = packbuild::demoCarRecord(3);
    // Leaves two gears and one hull element, so the reader meets lists much shorter than in the
    // seed with eight gears.
    twoGears.gears.resize(2);
    twoGears.hull.resize(1);
    return {
        {"car_0", packbuild::writeCarEntry(packbuild::demoCarRecord(0))},
        {"car_4_eight_gears", packbuild::writeCarEntry(packbuild::demoCarRecord(4))},
        {"two_gears", packbuild::writeCarEntry(twoGears)},
    };
}

// Demo scenes, one with a branch, and small hand-made ones: every kind of
// object, an absent light record, a line whose count disagrees.
std::vector<Seed> sceneEntrySeeds() {
    using packbuild::SceneEntryData;
    SceneEntryData small;
    const std::array<float, 3> onRoad = {0, 3000, 0};
    // All four objects share one position and differ in model, turn and last value. The turn (0,
    // 0, 0.7071, 0.7071) is a quarter turn about the third axis, and (0, 0, 0, 1) is none.
    small.objects = {{packbuild::kConeObject, onRoad, {0, 0, 0, 1}, 4},
                     {packbuild::kConeObject, onRoad, {0, 0, 0.7071f, 0.7071f}, 0x15},
                     {packbuild::kTreeObject, onRoad, {0, 0, 0, 1}, 0x20},
                     {packbuild::kPickupObject, onRoad, {0, 0, 0, 1}, 4}};
    small.lights = {{0, 0, {0.5f, 0.25f, 0.75f}}, {1, 0, {}}};
    const std::vector<packbuild::BezierCurve> line = packbuild::demoRacingLine(1);
    // Takes the first three curves, enough for a line of several pieces in a small entry. The demo
    // line has to have at least three.
    small.racingLine.assign(line.begin(), line.begin() + 3);
    SceneEntryData negativeLine = small;
    // Overrides the stored count only: the three curves are still in the data, so the count says
    // -3 while their bytes follow.
    negativeLine.curveCountWord = -3;
    SceneEntryData absentLight = small;
    absentLight.lights = {{7, 0, {}}, {0, 0, {1, 0, 0}}};
    // Leaves out the racing line as well, so this entry also covers a scene that has no curves.
    absentLight.racingLine.clear();
    return {
        {"track_1", packbuild::writeSceneEntry(packbuild::demoScene(1))},
        {"track_5_branch", packbuild::writeSceneEntry(packbuild::demoScene(5))},
        {"small", packbuild::writeSceneEntry(small)},
        {"negative_line", packbuild::writeSceneEntry(negativeLine)},
        {"absent_light", packbuild::writeSceneEntry(absentLight)},
    };
}

// The race load's two inputs: 0 and a scene entry, 1 and a race script.
std::vector<Seed> raceLoadSeeds() {
    // The race harness looks at the tag's lowest bit alone, so 3 selects the script just as 1
    // does. The first byte behind the tag is content, and the harness also takes the race mode
    // from it.
    const auto tagged = [](uint8_t tag, const Bytes& bytes) {
        Bytes out = {tag};
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    };
    packbuild::ScriptBlockImage noGrid = packbuild::demoRaceScript(1);
    noGrid.wp.resize(1);  // the start record alone: car i on segment i
    packbuild::ScriptBlockImage commands = packbuild::demoRaceScript(1);
    // Replaces the commands of the first sc record and keeps the rest of the demo script. The demo
    // script therefore needs at least one such record.
    commands.sc[0].commands = {{200, {12, 1, 100, 1, 3, 1}}, {300, {13, 1}}, {100, {0, -1, 20}}, {205, {999}}};
    return {
        {"scene", tagged(0, packbuild::writeSceneEntry(packbuild::demoScene(1)))},
        {"script", tagged(1, packbuild::writeScriptBlock(packbuild::demoRaceScript(1)))},
        {"script_no_grid", tagged(1, packbuild::writeScriptBlock(noGrid))},
        {"script_start_commands", tagged(3, packbuild::writeScriptBlock(commands))},
    };
}

// Runs from a few peers: a lobby exchange, every message type cut across
// two runs, pings to each side, a byte that is no type, a peer that goes
// half-way through a message, a peer outside the tables and a run that
// overflows the ring.
std::vector<Seed> linkFramingSeeds() {
    // One record is the peer, the length of the run and the run. The length is a single byte, so a
    // run may have 255 bytes at most; a longer one would be stored with a wrong length.
    const auto record = [](Bytes& out, uint8_t peer, const Bytes& run) {
        out.push_back(peer);
        out.push_back(static_cast<uint8_t>(run.size()));
        out.insert(out.end(), run.begin(), run.end());
    };
    Bytes every;
    for (uint8_t t = 1; t < net::kLinkMessageTypes; ++t) {
        Bytes m(net::linkMessageLength(t), static_cast<uint8_t>(t + 1));
        // The test for emptiness guards m[0], as a type without a length gives no bytes to write
        // to. Pings are left out here. In the other messages the first byte is the type t and the
        // rest are t + 1, so a misplaced start is seen as another type.
        if (!m.empty() && t != net::kPingMessage) {
            m[0] = t;
            every.insert(every.end(), m.begin(), m.end());
        }
    }
    // The leading byte differs between the inputs, 1 for the host and 0 for the other three, and
    // comes once, before all the records.
    Bytes joining = {0};
    record(joining, 0, {2, 1, 4, 1, 5});
    record(joining, 1, Bytes(every.begin(), every.begin() + 30));
    // Carries on at byte 30 for the same peer, so what the first run left unfinished has to be
    // completed from this one. The remainder has to fit a one-byte length.
    record(joining, 1, Bytes(every.begin() + 30, every.end()));
    record(joining, 2, {22, 5, 22, 17, 1, 0});
    Bytes host = {1};
    record(host, 3, {22, 6, 1, 2});
    // An empty run from 0x83, which is 3 with the top bit set, stands between two runs of peer 3.
    // Whatever the first one left unfinished must not join up with the next.
    record(host, 0x83, {});
    record(host, 3, {5, 5});
    record(host, 6, {5, 5});
    Bytes invalid = {0};
    record(invalid, 0, {5, 19, 5});
    record(invalid, 1, {0, 4, 1});
    record(invalid, 2, {25, 7, 10, 12, 13});
    Bytes overflow = {0};
    Bytes many;
    for (uint8_t k = 0; k < 40; ++k) {
        // Adds two bytes per round, so the single run comes to 80 bytes, all from one peer and
        // with nothing taken out in between.
        many.insert(many.end(), {2, k});
    }
    record(overflow, 0, many);
    return {{"joining", joining}, {"host", host}, {"invalid", invalid}, {"overflow", overflow}};
}

}  // namespace

// Each demo effect, and a few short ones at the edges of what the mixer
// takes.
std::vector<Seed> soundEffectSeeds() {
    std::vector<Seed> seeds;
    const std::vector<packbuild::Bytes> demo = packbuild::demoSoundEffects();
    for (size_t n = 0; n < demo.size(); ++n) {
        seeds.push_back({"demo_" + std::to_string(n), demo[n]});
    }
    // The two bytes make one 16-bit sample, low byte first: 0x4000, or 16384.
    seeds.push_back({"one_sample", packbuild::writeWav({1, 22050, 16, {0x00, 0x40}})});
    // Three bytes at 16 bits are one and a half samples, so a reader that rounds the count up
    // would go past the end.
    seeds.push_back({"odd_bytes", packbuild::writeWav({1, 6, 16, {1, 2, 3}})});
    seeds.push_back({"fast", packbuild::writeWav({1, 1048575, 8, filled(64, 3)})});
    seeds.push_back({"header_only", packbuild::writeWav({1, 22050, 8, {}})});
    return seeds;
}

// Short music files in every format a device takes, and some it refuses.
std::vector<Seed> musicFileSeeds() {
    std::vector<Seed> seeds;
    // Two channel counts, two widths and three rates give twelve seeds with names such as
    // pcm_2_16_44100. Their 480 bytes divide evenly into frames of 1, 2 or 4 bytes.
    for (const uint16_t channels : {1, 2}) {
        for (const uint16_t bits : {8, 16}) {
            for (const uint32_t rate : {11025u, 22050u, 44100u}) {
                seeds.push_back(
                    {"pcm_" + std::to_string(channels) + "_" + std::to_string(bits) + "_" + std::to_string(rate),
                     packbuild::writeWav({channels, rate, bits, filled(480, 5)})});
            }
        }
    }
    seeds.push_back({"odd_rate", packbuild::writeWav({1, 12345, 16, filled(100, 1)})});
    seeds.push_back({"empty", packbuild::writeWav({1, 22050, 16, {}})});
    Bytes demo = packbuild::demoMusicTrack(4);
    demo.resize(2000);  // a demo track's start: its header claims far more
    seeds.push_back({"demo_start", demo});
    return seeds;
}

std::vector<Seed> cameraPathsSeeds() {
    const std::vector<packbuild::CameraPathData> demo = packbuild::demoCameraPaths();
    // A path is a flat list with four numbers to a key, the frame being the last. Besides the
    // cases marked below, the fourth path has coordinates and a frame at the limits of a 32-bit
    // int.
    std::vector<packbuild::CameraPathData> odd = {
        {{10, 20, 30, 0}},                                // one key at frame 0
        {},                                               // no keys
        {{0, 0, 0, 5}, {100, 100, 100, 3}, {-7, 9, 2, 0}},  // frames going back
        {{2147483647, -2147483647, 5, 2147483647}},
        {{1, 2, 3, 0}, {4, 5, 6, 0}},  // the last key at frame 0
        {{1, 1, 1, 1}},                // a sixth path
    };
    Bytes truncated = packbuild::writeCameraPathsData(demo);
    // Cuts the bytes in half wherever that falls, so the start still describes paths whose keys
    // run out.
    truncated.resize(truncated.size() / 2);
    return {{"demo", packbuild::writeCameraPathsData(demo)},
            {"odd", packbuild::writeCameraPathsData(odd)},
            {"truncated", truncated},
            {"none", packbuild::writeCameraPathsData({})}};
}

// Replies from a few hosts, one of them twice, and probes to a host.
std::vector<Seed> discoveryDatagramSeeds() {
    // One record is the kind, the length and the datagram. The length is one byte, so a datagram
    // may have at most 255 bytes.
    const auto record = [](Bytes& out, uint8_t kind, const Bytes& datagram) {
        out.push_back(kind);
        out.push_back(static_cast<uint8_t>(datagram.size()));
        out.insert(out.end(), datagram.begin(), datagram.end());
    };
    // A reply is ten bytes, four fixed ones and six zeros, and then the name without a terminator,
    // so the name's length follows from the datagram's.
    const auto reply = [](const std::string& name) {
        Bytes m = {0x11, 0xDD, 0x99, 0xAA, 0, 0, 0, 0, 0, 0};
        m.insert(m.end(), name.begin(), name.end());
        return m;
    };
    Bytes replies = {7};
    record(replies, 1, reply("Host one"));
    record(replies, 2, reply(""));
    record(replies, 1, reply("Host one again"));
    // A name of 240 characters makes a datagram of 250 bytes, close to the most that record can
    // describe.
    record(replies, 0x13, reply(std::string(240, 'n')));
    // Only six bytes, so it starts like a reply but ends before the ten that come ahead of a name.
    record(replies, 3, {0x11, 0xDD, 0x99, 0xAA, 1, 2});
    Bytes probes = {42};
    // Four probes: the exact four bytes, the same with three bytes behind, the same cut to three,
    // and the four in reverse order.
    record(probes, 0x80, {0x11, 0xDD, 0x99, 0xAA});
    record(probes, 0x81, {0x11, 0xDD, 0x99, 0xAA, 9, 9, 9});
    record(probes, 0x82, {0x11, 0xDD, 0x99});
    record(probes, 0x83, {0xAA, 0x99, 0xDD, 0x11});
    return {{"replies", replies}, {"probes", probes}};
}

// Entries as the radio writes them, and a few it refuses.
std::vector<Seed> rendezvousEntrySeeds() {
    const auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
    platform::RendezvousEntry whole;
    whole.pid = 4242;
    whole.startTime = 123456789;
    whole.hasAddress = true;
    // The last two bytes stay zero, as the harness demands of an address it has read.
    whole.address = {0x01, 0x00, 0x92, 0x10, 0x00, 0x0A, 0, 0};
    whole.hasName = true;
    whole.name = "Handset";
    whole.radioMode = platform::kRadioDiscoverable;
    platform::ServiceClass game;
    // The lower_case seed below spells this same class in small letters, so the reader meets both
    // spellings.
    platform::parseServiceClass("29F9C0FD-BB6E-4797-9FA9-3EC9A854290C", game);
    // Two services on different channels, as the harness requires, the second with an all-zero
    // class and the highest port number.
    whole.services = {{game, 1, 40000}, {platform::ServiceClass{}, 30, 65535}};
    platform::RendezvousEntry bare;
    bare.pid = 1;
    bare.radioMode = platform::kRadioConnectable;
    // The first two are written by the formatter and follow its layout if that changes. The other
    // three are typed out, so a new layout has to be carried into them by hand: one lacks the
    // radio line and one has it twice.
    return {{"whole", text(platform::formatRendezvousEntry(whole))},
            {"bare", text(platform::formatRendezvousEntry(bare))},
            {"lower_case", text("ostravel rendezvous 1\nprocess 7 0\naddress 0a0000000001\nname x\nradio 0\n"
                                "service 29f9c0fd-bb6e-4797-9fa9-3ec9a854290c 2 7\n")},
            {"no_radio", text("ostravel rendezvous 1\nprocess 7 0\n")},
            {"twice", text("ostravel rendezvous 1\nprocess 7 0\nradio 2\nradio 1\n")}};
}

// A response: its piece size byte, then the bytes on the wire.
Seed responseSeed(const std::string& name, uint8_t piece, const std::string& wire) {
    Bytes bytes = {piece};
    bytes.insert(bytes.end(), wire.begin(), wire.end());
    return {name, bytes};
}

std::vector<Seed> httpResponseSeeds() {
    // Covers the ways a body can end: by length, by chunks, or with the connection, as in the
    // score seed. Chunk sizes are hexadecimal: 10 is 16 bytes and 1D is 29, and the break falls
    // inside the list. The cut_short seed announces 50 bytes and brings 15.
    return {
        responseSeed("register", 0, "HTTP/1.1 200 OK\r\nContent-Length: 18\r\n\r\nf|11|1|s|0|ANNA|\r\n"),
        responseSeed("refused_name", 3, "HTTP/1.1 200 OK\r\nContent-Length: 24\r\n\r\nf|11|1|e|5|ANNA|ANNA1|"),
        responseSeed("score", 1, "HTTP/1.0 200 OK\r\n\r\nf|0|1|s|l|3|r|17|\r\n"),
        responseSeed("top_list_chunked", 5,
                     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10;x\r\nf|12|1|s|y|3|ME|\r\n"
                     "1D\r\n250|1|A|500|2|B|400|3|ME|250|\r\n0\r\n\r\n"),
        responseSeed("nearby", 63,
                     "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 24\r\n\r\n"
                     "f|13|1|s|4|C|300|5|D|200|"),
        responseSeed("lines_before", 9, "HTTP/1.1 200 OK\r\n\r\nnotice\r\nf|0|1|e|4|\r\n"),
        responseSeed("not_found", 2, "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nnope\n"),
        responseSeed("cut_short", 4, "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nf|12|1|s|n|1|A|"),
    };
}

std::vector<Seed> serverFileSeeds() {
    const auto text = [](const char* name, const std::string& s) { return Seed{name, Bytes(s.begin(), s.end())}; };
    // The words vary in number, spacing and length: one file lacks its second word, one has extra
    // words behind, and one has words of 127 and 128 characters, either side of a likely limit.
    // The last has port 0.
    return {
        text("demo", packbuild::demoServerFile()),
        text("plain_host", "scores.example /ope/GenericKestrel_v1.php"),
        text("spaced", "\t127.0.0.1:65535\r\n\n/x more words\n"),
        text("long_words", std::string(127, 'h') + " " + std::string(128, 'p')),
        text("one_word", "127.0.0.1:8035"),
        text("bad_port", "h:0 /x"),
    };
}

// The table is built at the first call and kept, so the reference stays valid for the rest of the
// program. It holds functions, not seeds, so asking for the table builds no input. A harness gets
// seeds from here only if its name has a row.
const std::vector<SeedSet>& seedSets() {
    static const std::vector<SeedSet> sets = {
        {"pack_file_fuzz", packFileSeeds},
        {"pack_index_fuzz", packIndexSeeds},
        {"language_pack_fuzz", languagePackSeeds},
        {"text_format_fuzz", textFormatSeeds},
        {"save_file_fuzz", saveFileSeeds},
        {"script_block_fuzz", scriptBlockSeeds},
        {"ai_profiles_fuzz", aiProfilesSeeds},
        {"sprites_fuzz", spritesSeeds},
        {"sprite_banks_fuzz", spriteBanksSeeds},
        {"texture_set_fuzz", textureSetSeeds},
        {"texture_library_fuzz", textureLibrarySeeds},
        {"object_library_fuzz", objectLibrarySeeds},
        {"collisions_fuzz", collisionsSeeds},
        {"cars_fuzz", carsSeeds},
        {"camera_paths_fuzz", cameraPathsSeeds},
        {"scene_entry_fuzz", sceneEntrySeeds},
        {"race_load_fuzz", raceLoadSeeds},
        {"link_framing_fuzz", linkFramingSeeds},
        {"discovery_datagram_fuzz", discoveryDatagramSeeds},
        {"rendezvous_entry_fuzz", rendezvousEntrySeeds},
        {"sound_effect_fuzz", soundEffectSeeds},
        {"music_file_fuzz", musicFileSeeds},
        {"http_response_fuzz", httpResponseSeeds},
        {"server_file_fuzz", serverFileSeeds},
    };
    return sets;
}

}  // namespace fuzz
