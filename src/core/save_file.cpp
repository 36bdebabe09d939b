/*
 * Stores the player's settings, two raw blocks and the career in one file and reads them back. A
 * save builds the whole image in a SaveWriter and hands it to replaceFile in one piece; a load
 * runs one SaveReader through the same fields in the same order. Fields carry no tags or lengths,
 * so position alone identifies them, and the write and read functions must change together.
 * loadGame needs to run before the first save, because it sets saveFileUnreadable, which makes
 * saveGame and resetSaveGame refuse to replace a file that exists but could not be read.
 */
#include "core/save_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/debug_log.h"
#include "base/program_folder.h"
#include "core/game_app.h"
#include "core/program.h"
#include "core/settings.h"
#include "menus/career.h"
#include "menus/career_block.h"
#include "menus/career_rules.h"
#include "net/score_client.h"
#include "platform/platform.h"

namespace core {
namespace {

// bounded: a save is a few kilobytes; anything far larger is not ours
constexpr size_t kMaxSaveBytes = 16u << 20;

bool isVolume(int32_t value) {
    return value >= 0 && value <= 100;
}

template <size_t N>
void readFlags(SaveReader& reader, std::array<uint8_t, N>& flags, size_t first, size_t count) {
    for (size_t i = first; i < first + count; ++i) {
        readChecked(reader, flags[i], &SaveReader::u8, isFlag);
    }
}

template <size_t N>
void writeFlags(SaveWriter& writer, const std::array<uint8_t, N>& flags, size_t first, size_t count) {
    for (size_t i = first; i < first + count; ++i) {
        writer.u8(flags[i]);
    }
}

// The career block stored behind the head of an existing save, kept by a
// save that writes none of its own. False when the file exists but cannot
// be read: the save must not go on and lose it.
bool storedCareerBlock(const std::string& path, std::vector<uint8_t>& block) {
    block.clear();
    std::vector<uint8_t> bytes;
    switch (platform::readFile(path, bytes, kMaxSaveBytes)) {
        case platform::FileRead::Missing:
            return true;
        case platform::FileRead::Failed:
            return false;
        case platform::FileRead::Ok:
            break;
    }
    SaveReader reader(bytes.data(), bytes.size());
    uint32_t magic = 0;
    // A file of 254 bytes or fewer, or with another magic word, has no career block to keep: block
    // stays empty and the save goes on. A 300-byte save gives its last 46 bytes.
    if (reader.u32(magic) && magic == kSaveMagic && bytes.size() > static_cast<size_t>(kSaveHeadSize)) {
        block.assign(bytes.begin() + kSaveHeadSize, bytes.end());
    }
    return true;
}

// A save that did not reach the disk is news for the player whether or not
// the debug log is on.
int32_t reportFailedSave(const std::string& path) {
    std::fprintf(stderr, "Ostravel: the game could not be saved to %s\n", path.c_str());
    return kSaveFailed;
}

int32_t refuseSave(const std::string& path) {
    std::fprintf(stderr, "Ostravel: %s could not be read at the start, so the game is not saved over it\n",
                 path.c_str());
    return kSaveFailed;
}

}  // namespace

// Low byte first, whatever the machine's own order. u32 builds on this, so the magic word
// 0xFE33A316 lands in the file as 16 A3 33 FE.
void SaveWriter::u16(uint16_t value) {
    u8(static_cast<uint8_t>(value));
    u8(static_cast<uint8_t>(value >> 8));
}

void SaveWriter::u32(uint32_t value) {
    u16(static_cast<uint16_t>(value));
    u16(static_cast<uint16_t>(value >> 16));
}

void SaveWriter::bytes(const void* data, size_t size) {
    const auto* b = static_cast<const uint8_t*>(data);
    out.insert(out.end(), b, b + size);
}

bool SaveReader::take(size_t count) {
    // pos never passes size, so the subtraction cannot wrap, whereas pos + count could overflow
    // for a huge count. With 3 bytes left, a u32 fails and those bytes are dropped, so that a
    // following u8 cannot pick up a piece of the broken field.
    if (count > size - pos) {
        pos = size;  // the end of the file: no later field is read either
        return false;
    }
    return true;
}

bool SaveReader::bytes(void* destination, size_t count) {
    if (!take(count)) {
        return false;
    }
    std::memcpy(destination, data + pos, count);
    pos += count;
    return true;
}

bool SaveReader::skip(size_t count) {
    if (!take(count)) {
        return false;
    }
    pos += count;
    return true;
}

bool SaveReader::u8(uint8_t& value) {
    return bytes(&value, 1);
}

bool SaveReader::i8(int8_t& value) {
    uint8_t b = 0;
    if (!u8(b)) {
        return false;
    }
    value = static_cast<int8_t>(b);
    return true;
}

bool SaveReader::u16(uint16_t& value) {
    uint8_t b[2];
    if (!bytes(b, 2)) {
        return false;
    }
    value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool SaveReader::i16(int16_t& value) {
    uint16_t u = 0;
    if (!u16(u)) {
        return false;
    }
    value = static_cast<int16_t>(u);
    return true;
}

bool SaveReader::u32(uint32_t& value) {
    uint8_t b[4];
    if (!bytes(b, 4)) {
        return false;
    }
    // The top byte is made unsigned before the shift: as an int, a value of 128 or more shifted by
    // 24 would run into the sign bit.
    value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool SaveReader::i32(int32_t& value) {
    uint32_t u = 0;
    if (!u32(u)) {
        return false;
    }
    value = static_cast<int32_t>(u);
    return true;
}

// The fields before the user identifier take 58 bytes, the identifier the other 128. A field added
// here moves the data behind it, so readSettingsBlock, kSettingsBlockSize and kSaveHeadSize have
// to follow, and saves already stored no longer line up.
int32_t writeSettingsBlock(const GameSettings& s, const net::ScoreClient* client, SaveWriter& writer) {
    const size_t start = writer.size();
    writer.u32(static_cast<uint32_t>(s.masterVolume));
    writer.u32(static_cast<uint32_t>(s.musicVolume));
    writer.u32(static_cast<uint32_t>(s.effectsVolume));
    writer.u8(static_cast<uint8_t>(s.controlScheme));
    writer.u8(s.autoThrottle);
    writeFlags(writer, s.assistFlags, 0, 4);
    writer.u8(s.extraAssistFlag);
    writeFlags(writer, s.customAssistFlags, 0, 4);
    writer.u16(static_cast<uint16_t>(s.assistPreset));
    writer.u32(static_cast<uint32_t>(s.settingsValue));
    writeFlags(writer, s.promptFlags, 0, 5);
    writeFlags(writer, s.unlockFlags, 0, 15);
    writeFlags(writer, s.trackFlags, 0, 5);
    writer.u8(s.language);
    writer.u8(s.reservedByte);
    writer.u8(s.orientationMode);
    // The sixth track flag lies apart from the first five, behind the orientation byte; the reader
    // picks it up at the same place.
    writer.u8(s.trackFlags[5]);
    // Without a client, zeros fill the identifier's full width, so the blocks behind it keep their
    // offsets.
    std::array<char, net::ScoreClient::kUserIdSize> userId{};
    if (client != nullptr) {
        userId = client->userId;
        userId.back() = '\0';
    }
    writer.bytes(userId.data(), userId.size());
    return static_cast<int32_t>(writer.size() - start);
}

// Values are checked one by one, so a bad one leaves that setting as it was and the rest still
// load. On a short block the reader jumps to the end, and the returned count then includes the
// bytes passed over.
int32_t readSettingsBlock(GameSettings& s, net::ScoreClient* client, SaveReader& reader) {
    const size_t start = reader.position();
    readChecked(reader, s.masterVolume, &SaveReader::i32, isVolume);
    readChecked(reader, s.musicVolume, &SaveReader::i32, isVolume);
    readChecked(reader, s.effectsVolume, &SaveReader::i32, isVolume);
    int8_t scheme = 0;
    reader.i8(scheme);
    s.controlScheme = 2;  // kept: the game always races with scheme 2 after a load
    readChecked(reader, s.autoThrottle, &SaveReader::u8, isFlag);
    readFlags(reader, s.assistFlags, 0, 4);
    readChecked(reader, s.extraAssistFlag, &SaveReader::u8, isFlag);
    readFlags(reader, s.customAssistFlags, 0, 4);
    // Written as u16 but read signed: a stored 0xFFFF comes out as -1 and is refused, so the
    // preset in memory stays.
    readChecked(reader, s.assistPreset, &SaveReader::i16, [](int16_t v) { return v >= 0 && v <= 5; });
    readChecked(reader, s.settingsValue, &SaveReader::i32, [](int32_t) { return true; });
    readFlags(reader, s.promptFlags, 0, 5);
    readFlags(reader, s.unlockFlags, 0, 15);
    readFlags(reader, s.trackFlags, 0, 5);
    readChecked(reader, s.language, &SaveReader::u8, [](uint8_t v) { return v < kLanguageCount || v == kNoLanguage; });
    readChecked(reader, s.reservedByte, &SaveReader::u8, [](uint8_t) { return true; });
    readChecked(reader, s.orientationMode, &SaveReader::u8, [](uint8_t v) { return v == 1 || v == 2 || v == 4; });
    readFlags(reader, s.trackFlags, 5, 1);
    std::array<char, net::ScoreClient::kUserIdSize> userId{};
    // Read into a local first: the position moves on even without a client, and a cut-off
    // identifier leaves the client's own in place.
    if (reader.bytes(userId.data(), userId.size()) && client != nullptr) {
        userId.back() = '\0';  // bounded: the identifier always ends inside its buffer
        client->userId = userId;
    }
    return static_cast<int32_t>(reader.position() - start);
}

int32_t saveGame(GameApp& app, bool settingsOnly) {
    app.savedBlocks.savedDataReset = false;
    const std::string path = base::programPath(kSaveFileName);
    if (app.savedBlocks.saveFileUnreadable) {
        return refuseSave(path);
    }
    // Without a career in memory, even a full save carries the stored block over. That block must
    // be read before replaceFile overwrites its source.
    const bool ownCareerBlock = !settingsOnly && app.career != nullptr;
    std::vector<uint8_t> keptBlock;
    if (!ownCareerBlock && !storedCareerBlock(path, keptBlock)) {
        return reportFailedSave(path);
    }
    SaveWriter writer;
    writer.u32(kSaveMagic);
    writeSettingsBlock(getSettings(), app.scoreClient.get(), writer);
    writer.bytes(app.savedBlocks.saveBlockA.data(), app.savedBlocks.saveBlockA.size());
    writer.bytes(app.savedBlocks.saveBlockB.data(), app.savedBlocks.saveBlockB.size());
    if (ownCareerBlock) {
        menus::writeCareerBlock(*app.career, writer);
    } else {
        writer.bytes(keptBlock.data(), keptBlock.size());
    }
    if (!platform::replaceFile(path, writer.data().data(), writer.size())) {
        return reportFailedSave(path);
    }
    return kSaveOk;
}

int32_t loadGame(GameApp& app) {
    std::vector<uint8_t> bytes;
    const std::string path = base::programPath(kSaveFileName);
    const platform::FileRead read = platform::readFile(path, bytes, kMaxSaveBytes);
    // Only a missing file is a first start; one that is there but cannot be
    // read is the player's, and this run must not replace it.
    app.savedBlocks.saveFileUnreadable = read == platform::FileRead::Failed;
    if (read != platform::FileRead::Ok) {
        if (app.savedBlocks.saveFileUnreadable) {
            base::debugLog("loadGame: %s cannot be read; it is left as it is and this run saves nothing\n",
                           path.c_str());
        }
        return kSaveFailed;
    }
    SaveReader reader(bytes.data(), bytes.size());
    uint32_t magic = 0;
    // No setting has been touched up to here, so a wrong magic word leaves them as they were.
    // saveFileUnreadable is false in this case, so a later save may replace the file.
    if (!reader.u32(magic) || magic != kSaveMagic) {
        return kSaveWrongMagic;
    }
    readSettingsBlock(getSettings(), app.scoreClient.get(), reader);
    // A block cut short by the end of the file is not copied in part; it keeps what it held.
    reader.bytes(app.savedBlocks.saveBlockA.data(), app.savedBlocks.saveBlockA.size());
    reader.bytes(app.savedBlocks.saveBlockB.data(), app.savedBlocks.saveBlockB.size());
    if (app.career) {
        menus::readCareerBlock(*app.career, reader);
        menus::dateCareerNotices(*app.career);
    }
    return kSaveOk;
}

int32_t resetSaveGame(GameApp& app) {
    const std::string path = base::programPath(kSaveFileName);
    if (app.savedBlocks.saveFileUnreadable) {
        return refuseSave(path);
    }
    // Four zero bytes read as a magic word of 0, which loadGame answers with kSaveWrongMagic; a
    // settings-only save made afterwards finds no career block to keep.
    const uint8_t cleared[4] = {};
    if (!platform::replaceFile(path, cleared, sizeof cleared)) {
        return reportFailedSave(path);
    }
    resetSettings(getSettings());
    if (app.career) {
        app.career->resetCareer();
    }
    return kSaveOk;
}

}  // namespace core
