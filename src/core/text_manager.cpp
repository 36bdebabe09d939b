/*
 * Loads the texts of one language and finds them by identifier. loadLanguagePack reads the
 * offsets, fills a fresh set of banks through loadTextBank, and swaps it into the manager only
 * after the whole pack was read, so a damaged pack never replaces working texts. Lookups return
 * pointers straight into the bank memory, without copying. The free functions go through the
 * application's text manager.
 */
#include "core/text_manager.h"

#include <utility>

#include "content/pack_stream.h"
#include "core/game_app.h"
#include "core/settings.h"

namespace core {
namespace {

constexpr int32_t kPackEntryCount = 7;
// bounded: a bank is a few kilobytes of texts; a size beyond this is damage
constexpr int32_t kMaxBankBytes = 16 << 20;

constexpr const char* kErrorText = "ERR!!";
constexpr const char* kNotLoadedText = "!!NOT LOADED!!";

constexpr const char* kPackNames[kLanguageCount] = {"EN.bar", "FR.bar", "DE.bar", "ES.bar",
                                                    "IT.bar", "BR.bar", "PT.bar"};

bool readWord(content::PackStream& pack, uint32_t& value) {
    uint8_t b[4];
    if (content::readPack(pack, b, 4) != content::kPackOk) {
        return false;
    }
    // The lowest byte comes first: bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513. The last byte is
    // widened to unsigned before the shift, so that it cannot run into the sign bit of an int.
    value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

// Exchanges the buffers without copying texts. Each bank still owns exactly one set of buffers, so
// the destructors free everything once.
void swapBanks(TextBank& a, TextBank& b) {
    std::swap(a.count, b.count);
    std::swap(a.offsets, b.offsets);
    std::swap(a.characters, b.characters);
    std::swap(a.characterBytes, b.characterBytes);
}

// The six bank sizes from the pack's seven offsets; false when one cannot be
// a bank (shorter than its count word, or absurdly long).
bool bankSizes(content::PackStream& pack, std::array<int32_t, 6>& sizes) {
    std::array<uint32_t, kPackEntryCount> offsets{};
    for (uint32_t& offset : offsets) {
        if (!readWord(pack, offset)) {
            return false;
        }
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Bank i lies between offsets i and i + 1, which is why seven offsets describe six banks.
        // The difference is taken in 64 bits so that falling offsets are refused instead of
        // wrapping: 400 followed by 100 gives -300.
        const int64_t n = static_cast<int64_t>(offsets[i + 1]) - offsets[i];
        if (n < 4 || n > kMaxBankBytes) {
            return false;
        }
        sizes[i] = static_cast<int32_t>(n);
    }
    return true;
}

}  // namespace

void TextBank::freeTextBank() {
    base::hookFree(offsets);
    base::hookFree(characters);
    // The count is left as it was. loaded and entry go by the characters pointer, so it has to
    // become null here.
    offsets = nullptr;
    characters = nullptr;
    characterBytes = 0;
}

const char* TextBank::entry(uint32_t index) const {
    if (characters == nullptr || index > count) {
        return nullptr;
    }
    // Entry 0 has no stored offset because it starts with the characters, so count offsets serve
    // count + 1 texts. With offsets 6 and 11, entries 0, 1 and 2 start at bytes 0, 6 and 11.
    return index == 0 ? characters : characters + offsets[index - 1];
}

const char* TextManager::getText(TextId id) const {
    if (id == kNoText) {
        return nullptr;
    }
    // Identifier 1107 is 1024 + 83, so it means bank 1, entry 83. Negative identifiers other than
    // kNoText give a negative bank and end in the error text.
    const int32_t bank = id >> 10;
    if (bank < 0 || bank >= kBankCount) {
        return kErrorText;
    }
    if (!banks || !banks->banks[bank].loaded()) {
        return kNotLoadedText;
    }
    const char* text = banks->banks[bank].entry(static_cast<uint32_t>(id & 1023));
    return text != nullptr ? text : kErrorText;  // an entry beyond the bank's count
}

bool TextManager::hasText(TextId id) const {
    // The range tests must come before the array access. A bank without texts needs no test of its
    // own, since its entry is null.
    const int32_t bank = id >> 10;
    return id >= 0 && bank < kBankCount && banks &&
           banks->banks[bank].entry(static_cast<uint32_t>(id & 1023)) != nullptr;
}

int32_t loadTextBank(TextBank& bank, content::PackStream& pack, int32_t n, int32_t mode) {
    if (n < 4 || !readWord(pack, bank.count)) {
        return kBankDamaged;
    }
    const int32_t rest = n - 4;
    // A bank that already has characters is not read over, as that would lose its buffers. A bank
    // with count 0 is skipped as well and stays not loaded.
    if (mode != 1 || bank.loaded() || bank.count == 0) {
        return content::skipPack(pack, rest) == content::kPackOk ? kBankOk : kBankDamaged;
    }
    // checked: the offsets must leave room for the characters inside the bank
    if (bank.count > static_cast<uint32_t>(rest / 4)) {
        return kBankDamaged;
    }
    // For n = 100 and a count of 10, rest is 96, the offsets take 40 bytes and the characters the
    // other 56. The check above also keeps this product from overflowing.
    const int32_t offsetBytes = static_cast<int32_t>(4 * bank.count);
    const int32_t characterBytes = rest - offsetBytes;
    bank.offsets = static_cast<uint32_t*>(base::allocZeroed(static_cast<size_t>(offsetBytes)));
    if (bank.offsets == nullptr) {
        // Lack of memory is not damage: the stream is moved to the next bank so that the following
        // banks can still be read.
        return content::skipPack(pack, rest) == content::kPackOk ? kBankNoOffsetMemory : kBankDamaged;
    }
    for (uint32_t k = 0; k < bank.count; ++k) {
        if (!readWord(pack, bank.offsets[k])) {
            bank.freeTextBank();
            return kBankDamaged;
        }
    }
    // One byte more than the bank holds: the last text always ends inside.
    bank.characters = static_cast<char*>(base::allocZeroed(static_cast<size_t>(characterBytes) + 1));
    if (bank.characters == nullptr) {
        bank.freeTextBank();
        // The offsets have already been read, so only the characters remain to be skipped.
        return content::skipPack(pack, characterBytes) == content::kPackOk ? kBankNoCharacterMemory : kBankDamaged;
    }
    bank.characterBytes = static_cast<uint32_t>(characterBytes);
    if (content::readPack(pack, bank.characters, characterBytes) != content::kPackOk) {
        bank.freeTextBank();
        return kBankDamaged;
    }
    for (uint32_t k = 0; k < bank.count; ++k) {
        // An offset equal to characterBytes is allowed: it points at the extra zero byte and gives
        // an empty text.
        if (bank.offsets[k] > bank.characterBytes) {
            bank.freeTextBank();
            return kBankDamaged;
        }
    }
    return kBankOk;
}

const char* languagePackName(uint8_t language) {
    return language < kLanguageCount ? kPackNames[language] : kPackNames[0];
}

int32_t loadLanguagePack(TextManager& manager) {
    if (!manager.banks) {
        manager.banks.reset(new TextBankSet());
        if (!manager.banks) {
            return kTextNoMemory;
        }
    }
    content::PackStream* pack = content::openPack(languagePackName(getSettings().language));
    if (pack == nullptr) {
        return kTextPackMissing;
    }
    const auto count = static_cast<int16_t>(content::readPackU16(*pack));
    // The number counts offsets, not banks; the seventh only marks the end of the sixth bank.
    if (count != kPackEntryCount) {
        content::closePack(pack);
        return kTextPackBadCount;
    }
    std::array<int32_t, 6> sizes{};
    std::unique_ptr<TextBankSet> fresh(new TextBankSet());
    if (!fresh) {
        content::closePack(pack);
        return kTextNoMemory;
    }
    if (!bankSizes(*pack, sizes)) {
        content::closePack(pack);
        return kTextPackDamaged;
    }
    // Banks are read strictly in order, each read or skipped whole. A bank
    // that memory refuses stays without texts; damage anywhere keeps the
    // texts that were loaded before.
    for (int32_t i = 0; i < TextManager::kBankCount; ++i) {
        const int32_t mode = manager.needFlags[i] != 0 ? 1 : 0;
        if (loadTextBank(fresh->banks[i], *pack, sizes[i], mode) == kBankDamaged) {
            content::closePack(pack);
            return kTextPackDamaged;
        }
    }
    content::closePack(pack);
    // Banks that were not needed are swapped too. Their fresh counterparts are empty, so the old
    // texts move into the fresh set and are freed when it goes out of scope.
    for (int32_t i = 0; i < TextManager::kBankCount; ++i) {
        swapBanks(manager.banks->banks[i], fresh->banks[i]);
    }
    return kTextOk;
}

const char* getText(TextId id) {
    // Stands in when there is no manager, so that kNoText and bad bank numbers are still answered
    // by the usual rules.
    static const TextManager kEmpty;
    const GameApp* app = getApp();
    return app != nullptr && app->textManager ? app->textManager->getText(id) : kEmpty.getText(id);
}

bool hasText(TextId id) {
    const GameApp* app = getApp();
    return app != nullptr && app->textManager && app->textManager->hasText(id);
}

const char* getText1107() {
    return getText(1107);
}

}  // namespace core
