#pragma once
// Number and text formatting for the HUD, the results and career screens and
// the menu labels. Every formatter takes the room of its destination and
// never writes past it; a text that does not fit is cut.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace base {

// An argument handed to a format: a text or an integer, or nothing.
struct FormatArgument {
    enum class Kind : uint8_t { None, Text, Number };

    constexpr FormatArgument() = default;
    constexpr FormatArgument(const char* text) : kind(Kind::Text), text(text) {}
    constexpr FormatArgument(int32_t number) : kind(Kind::Number), number(number) {}

    Kind kind = Kind::None;
    const char* text = nullptr;
    int32_t number = 0;
};

// The digits of value in base 2..36, most significant first, at least one;
// no terminator. Answers the position behind the last digit written; a base
// outside 2..36 writes nothing.
char* formatUnsigned(uint32_t value, char* destination, size_t capacity, int32_t base);
// The signed decimal text, zero-terminated; answers destination.
char* formatInteger(int32_t value, char* destination, size_t capacity);
// Copies the format, replacing "%s"d and "%d"d by the text or number of slot
// d (slot 0 holds the argument, slots 1 to 5 are empty) and "%c"dxy by a
// key hint, whose keypad column follows the orientation mode (2 and 8 have
// columns of their own). A directive whose slot does not hold that kind of
// value writes an empty slot's value. Zero-terminated.
void formatPositional(char* destination, size_t capacity, const char* format, FormatArgument argument,
                      int32_t orientationMode);
// Day and month as "%d%d%s%d%d", day first for the languages FR, DE, ES and
// IT (1 to 4), "." as the separator for DE and "/" otherwise; the characters
// written.
int32_t formatDate(int32_t dayTens, int32_t dayUnits, int32_t monthTens, int32_t monthUnits, uint8_t language,
                   char* destination, size_t capacity);
// "-" for a negative value, "$", then the absolute value: -15 gives -$15.
void formatMoney(int32_t value, char* destination, size_t capacity);
// mm:ss.hh; minutes of 100 or more show their last two digits. Answers destination.
char* formatRaceTime(uint32_t milliseconds, char* destination, size_t capacity);

// A language text used as a printf-style format: "%s" and "%d" take the
// arguments in order and "%%" writes '%'. A conversion that has no argument
// of its kind, and any other conversion, is written as it stands: a text
// never takes more than its caller supplies. The characters written.
int32_t formatText(char* destination, size_t capacity, const char* format,
                   std::initializer_list<FormatArgument> arguments);

}  // namespace base
