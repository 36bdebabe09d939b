#pragma once
// "data.sav": the magic word, the settings block, two stored blocks of
// GameApp and the career block, each field little-endian with its own width.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace net {
class ScoreClient;
}

namespace core {

class GameApp;
struct GameSettings;

constexpr uint32_t kSaveMagic = 0xFE33A316;
constexpr const char* kSaveFileName = "data.sav";
constexpr int32_t kSettingsBlockSize = 186;
constexpr int32_t kSaveHeadSize = 254;  // magic, settings, the two GameApp blocks

enum SaveResult : int32_t {
    kSaveOk = 0,
    kSaveFailed = -1,  // saves: the file could not be written; loads: no file
    kSaveWrongMagic = -2,
};

// Fields appended in order, little-endian.
class SaveWriter {
public:
    void u8(uint8_t value) { out.push_back(value); }
    void u16(uint16_t value);
    void u32(uint32_t value);
    void bytes(const void* data, size_t size);
    size_t size() const { return out.size(); }
    const std::vector<uint8_t>& data() const { return out; }

private:
    std::vector<uint8_t> out;
};

// Fields read in order. A field that the data does not hold whole is not
// read: its destination keeps its value, and so does every later field.
class SaveReader {
public:
    SaveReader(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool u8(uint8_t& value);
    bool i8(int8_t& value);
    bool i16(int16_t& value);
    bool u16(uint16_t& value);
    bool u32(uint32_t& value);
    bool i32(int32_t& value);
    bool bytes(void* destination, size_t count);
    // Passes over count bytes, as a read that stores nothing.
    bool skip(size_t count);
    size_t position() const { return pos; }
    size_t remaining() const { return size - pos; }

private:
    bool take(size_t count);

    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// Reads one field into `field` only when the data holds it whole and the
// value is allowed; either way the reader moves past it.
template <typename T, typename Allowed>
void readChecked(SaveReader& reader, T& field, bool (SaveReader::*read)(T&), Allowed allowed) {
    T value{};
    if ((reader.*read)(value) && allowed(value)) {
        field = value;
    }
}

inline bool isFlag(uint8_t value) {
    return value <= 1;
}

// The settings block with the score client's user identifier (zeros
// without a client); the bytes written (186).
int32_t writeSettingsBlock(const GameSettings& settings, const net::ScoreClient* client, SaveWriter& writer);
// The bytes read. The control scheme comes back as 2 whatever was stored; a
// stored value that is out of its range is not taken.
int32_t readSettingsBlock(GameSettings& settings, net::ScoreClient* client, SaveReader& reader);

// 0, or -1 when the file could not be written (nothing in the folder has
// changed then). A settings-only save keeps the career block already stored.
int32_t saveGame(GameApp& app, bool settingsOnly);
// 0 loaded, -1 no file, -2 the file does not begin with the magic word.
int32_t loadGame(GameApp& app);
// Leaves a file that fails the magic test and resets the settings and the
// career; 0, or -1 when the file could not be written (nothing is reset).
int32_t resetSaveGame(GameApp& app);

}  // namespace core
