// A language pack's decompressed data: the banks loaded as the game loads
// them (all needed, then every other one), every text looked up by its
// identifier, and each used as a format the way the callers fill texts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/text_format.h"
#include "core/game_app.h"
#include "core/text_manager.h"
#include "fuzz/fuzz_support.h"

namespace {

using core::TextBank;
using core::TextManager;

// Destinations of exactly these sizes, so that a byte written past one is a
// sanitizer report.
constexpr size_t kCapacities[] = {0, 1, 8, 300};

void checkWritten(const char* out, size_t capacity, int32_t written) {
    if (capacity == 0) {
        FUZZ_CHECK(written == 0);
        return;
    }
    FUZZ_CHECK(written >= 0 && static_cast<size_t>(written) < capacity);
    FUZZ_CHECK(std::strlen(out) == static_cast<size_t>(written));
}

void formatWith(const char* text) {
    for (const size_t capacity : kCapacities) {
        const auto out = std::make_unique<char[]>(capacity);
        checkWritten(out.get(), capacity, base::formatText(out.get(), capacity, text, {"Ann", 1234567}));
        checkWritten(out.get(), capacity, base::formatText(out.get(), capacity, text, {-5, "x", INT32_MIN}));
        checkWritten(out.get(), capacity, base::formatText(out.get(), capacity, text, {}));
        base::formatPositional(out.get(), capacity, text, "Ann", 2);
        checkWritten(out.get(), capacity, capacity > 0 ? static_cast<int32_t>(std::strlen(out.get())) : 0);
        base::formatPositional(out.get(), capacity, text, 42, 8);
        checkWritten(out.get(), capacity, capacity > 0 ? static_cast<int32_t>(std::strlen(out.get())) : 0);
    }
}

void checkBanks(const TextManager& manager) {
    for (int32_t b = 0; b < TextManager::kBankCount; ++b) {
        const TextBank& bank = manager.banks->banks[static_cast<size_t>(b)];
        if (!bank.loaded()) {
            FUZZ_CHECK(std::strcmp(manager.getText(b << 10), "!!NOT LOADED!!") == 0);
            continue;
        }
        // Entries 0 to count are texts; the identifier holds ten bits.
        const uint32_t last = bank.count < 1023 ? bank.count + 1 : 1023;
        for (uint32_t e = 0; e <= last; ++e) {
            const auto id = static_cast<core::TextId>((b << 10) | e);
            const char* text = manager.getText(id);
            FUZZ_CHECK(text != nullptr && core::getText(id) == text);
            if (e <= bank.count) {
                FUZZ_CHECK(text >= bank.characters && text <= bank.characters + bank.characterBytes);
            } else {
                FUZZ_CHECK(std::strcmp(text, "ERR!!") == 0);
            }
            formatWith(text);
        }
    }
    FUZZ_CHECK(manager.getText(core::kNoText) == nullptr);
    for (const core::TextId id : {6 << 10, -2, INT32_MIN, INT32_MAX}) {
        FUZZ_CHECK(std::strcmp(manager.getText(id), "ERR!!") == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    fuzz::writePackFile("EN.bar", data, size);
    // The texts of the application object, as the game's callers reach them.
    core::GameApp* app = core::startGameApp();
    FUZZ_CHECK(app != nullptr);
    app->textManager.reset(new TextManager());
    FUZZ_CHECK(app->textManager != nullptr);
    TextManager& manager = *app->textManager;

    manager.needFlags.fill(1);
    const int32_t first = core::loadLanguagePack(manager);
    FUZZ_CHECK(first == core::kTextOk || first == core::kTextPackBadCount || first == core::kTextPackDamaged);
    FUZZ_CHECK(manager.banks != nullptr);
    checkBanks(manager);

    // A load that needs fewer banks frees the others, and one that fails
    // keeps every text as it was.
    std::array<const char*, TextManager::kBankCount> before{};
    for (size_t b = 0; b < before.size(); ++b) {
        before[b] = manager.banks->banks[b].characters;
    }
    manager.needFlags = {0, 1, 0, 1, 0, 1};
    const int32_t second = core::loadLanguagePack(manager);
    FUZZ_CHECK(second == core::kTextOk || second == core::kTextPackBadCount || second == core::kTextPackDamaged);
    for (size_t b = 0; b < before.size(); ++b) {
        const TextBank& bank = manager.banks->banks[b];
        if (second != core::kTextOk) {
            FUZZ_CHECK(bank.characters == before[b]);
        } else if (manager.needFlags[b] == 0) {
            FUZZ_CHECK(!bank.loaded());
        }
    }
    checkBanks(manager);
    core::abandonGameApp();
    return 0;
}
