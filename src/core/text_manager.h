#pragma once
// Localised texts. A language pack holds six banks of zero-terminated texts;
// the text manager loads the banks whose need flags are set from the pack of
// the chosen language, and getText turns a text identifier into its text.

#include <array>
#include <cstdint>
#include <memory>

#include "base/alloc_hooks.h"

namespace content {
struct PackStream;
}

namespace core {

// Bank in the bits above the lower ten (banks 0 to 5), entry in the lower ten.
using TextId = int32_t;
constexpr TextId kNoText = -1;

enum TextPackResult : int32_t {
    kTextOk = 0,
    kTextNoMemory = -1,      // no memory for the bank array
    kTextPackMissing = -2,   // the pack cannot be opened
    kTextPackBadCount = -3,  // the entry count is not 7
    kTextPackDamaged = -5,   // sizes, counts or offsets that the data does not hold
};

// Results of loadTextBank.
enum TextBankResult : int32_t {
    kBankOk = 0,
    kBankNoOffsetMemory = -1,
    kBankNoCharacterMemory = -2,
    kBankDamaged = -3,  // the bank's data does not agree with its size, or ends early
};

// One bank in memory; loaded while it has characters.
class TextBank {
public:
    TextBank() = default;
    TextBank(const TextBank&) = delete;
    TextBank& operator=(const TextBank&) = delete;
    ~TextBank() { freeTextBank(); }

    void freeTextBank();
    bool loaded() const { return characters != nullptr; }
    // The text of an entry 0..count; null outside.
    const char* entry(uint32_t index) const;

    uint32_t count = 0;           // entries 0 to count are the bank's texts
    uint32_t* offsets = nullptr;  // owned: count offsets, each at most characterBytes
    char* characters = nullptr;   // owned: characterBytes and a closing zero
    uint32_t characterBytes = 0;
};

struct TextBankSet : base::HookAllocated {
    std::array<TextBank, 6> banks;
};

class TextManager : public base::HookAllocated {
public:
    static constexpr int kBankCount = 6;

    // null for kNoText; "ERR!!" for a bank outside 0..5 or an entry beyond
    // the bank's count; "!!NOT LOADED!!" for a bank without texts. Valid
    // until the bank is loaded again or freed.
    const char* getText(TextId id) const;
    // Whether the identifier names an entry of a loaded bank, so that
    // getText gives a text of the pack.
    bool hasText(TextId id) const;

    std::array<uint32_t, kBankCount> needFlags{};  // a bank loads only when its flag is set
    std::unique_ptr<TextBankSet> banks;            // made by the first loadLanguagePack
};

// Reads a bank of n bytes: with mode 1 its offsets and characters, else only
// its count. Either way the stream ends up behind the bank's n bytes, unless
// the result is kBankDamaged.
int32_t loadTextBank(TextBank& bank, content::PackStream& pack, int32_t n, int32_t mode);

// Loads every needed bank of the chosen language's pack anew and frees the
// others. On any failure the banks are left as they were.
int32_t loadLanguagePack(TextManager& manager);
// The pack file of a language: "EN.bar" for 0 and for no language chosen.
const char* languagePackName(uint8_t language);

// The text manager of the application object, by the same rules;
// "!!NOT LOADED!!" when there is none.
const char* getText(TextId id);
bool hasText(TextId id);
// The word that follows a number in the career objective texts.
const char* getText1107();

}  // namespace core
