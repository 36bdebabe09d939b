// The labels of menu items: a text as it stands, or a label with a value
// after the language's separator. Every one is written to the screen's
// text buffer, cut to fit it.

#include <cstring>

#include "base/text_format.h"
#include "core/game_app.h"
#include "core/settings.h"
#include "menus/menu_screen.h"

namespace menus {
namespace {

constexpr uint8_t kFrench = 1;  // writes a space before the colon
constexpr TextId kOnWord = 1054;
constexpr TextId kOffWord = 1055;
constexpr TextId kOnWordOverRace = 4143;
constexpr TextId kOffWordOverRace = 4144;
constexpr TextId kLevelTitle = 413;

bool spacedColon() {
    return core::getSettings().language == kFrench;
}

const char* textOf(TextId id) {
    const char* text = id != core::kNoText ? core::getText(id) : nullptr;
    return text != nullptr ? text : "";
}

}  // namespace

const char* MenuScreen::setText(const char* text) {
    const size_t length = strnlen(text, kTextBufferSize - 1);
    std::memmove(textBuffer.data(), text, length);  // the text may lie in the buffer itself
    textBuffer[length] = '\0';
    return textBuffer.data();
}

const char* MenuScreen::getItemText(TextId id) {
    return setText(textOf(id));
}

const char* MenuScreen::formatTextLabel(TextId id, const char* text) {
    // Formatted aside: the value may be the text buffer itself.
    std::array<char, kTextBufferSize> label{};
    base::formatText(label.data(), label.size(), spacedColon() ? "%s : %s" : "%s: %s",
                     {textOf(id), text != nullptr ? text : ""});
    return setText(label.data());
}

const char* MenuScreen::formatOnOffLabel(TextId id, bool on) {
    const TextId word = app.menuOverRace ? (on ? kOnWordOverRace : kOffWordOverRace) : (on ? kOnWord : kOffWord);
    return formatTextLabel(id, textOf(word));
}

const char* MenuScreen::formatNumberLabel(TextId id, int32_t n) {
    base::formatText(textBuffer.data(), textBuffer.size(), spacedColon() ? "%s : %d" : "%s: %d", {textOf(id), n});
    return textBuffer.data();
}

const char* MenuScreen::formatTextWithNumber(TextId id, int32_t n) {
    char digits[12];
    const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    *base::formatUnsigned(magnitude, digits, sizeof digits - 1, 10) = '\0';
    base::formatPositional(textBuffer.data(), textBuffer.size(), textOf(id), base::FormatArgument(digits),
                           app.orientationMode);
    return textBuffer.data();
}

const char* MenuScreen::formatLevelTitle(int32_t level) {
    base::formatText(textBuffer.data(), textBuffer.size(), "%s %d", {textOf(kLevelTitle), level});
    return textBuffer.data();
}

}  // namespace menus
