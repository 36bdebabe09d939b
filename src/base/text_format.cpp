/*
 * Formats numbers, dates, money, race times and two kinds of template text into buffers supplied
 * by the caller. Most formatters write through BoundedText, which keeps the buffer terminated
 * after each character and drops what does not fit. Integers are built on formatUnsigned, which
 * writes bare digits and leaves the terminator to its caller. formatPositional picks its arguments
 * by slot number, formatText by their order.
 */
#include "base/text_format.h"

namespace base {
namespace {

constexpr const char* kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int32_t kSlotCount = 6;

// Per key digit: the digit shown for orientation columns 0, 1 and 2, then
// the slot whose text is appended (-1 none).
constexpr int8_t kKeypadKeyTable[10][4] = {
    {0, 0, 0, -1}, {1, 1, 1, -1}, {2, 6, 4, 2},  {3, 3, 3, -1}, {4, 2, 8, 0},
    {5, 5, 5, 4},  {6, 8, 2, 1},  {7, 7, 7, -1}, {8, 4, 6, 3},  {9, 9, 9, -1},
};

// A zero-terminated text built into a bounded buffer; what does not fit is cut.
class BoundedText {
public:
    BoundedText(char* destination, size_t capacity) : out(destination), room(capacity) {
        if (room > 0) {
            out[0] = '\0';
        }
    }

    void put(char c) {
        // Keeps one byte back for the terminator: a capacity of 4 holds three characters. With no
        // room at all the test fails at once and nothing is written.
        if (length + 1 < room) {
            out[length++] = c;
            out[length] = '\0';
        }
    }
    void put(const char* text) {
        // A null text counts as empty, which is how an unfilled slot prints nothing.
        for (; text != nullptr && *text != '\0'; ++text) {
            put(*text);
        }
    }
    void putInteger(int32_t value) {
        // Enough for the longest case, -2147483648: a sign, ten digits and the terminator.
        char digits[12];
        put(formatInteger(value, digits, sizeof digits));
    }
    int32_t size() const { return static_cast<int32_t>(length); }

private:
    char* out;
    size_t room;
    size_t length = 0;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Picks the column of kKeypadKeyTable: key 2 shows as 2 normally, 6 in mode 2 and 4 in mode 8.
int32_t keypadColumn(int32_t orientationMode) {
    return orientationMode == 2 ? 1 : orientationMode == 8 ? 2 : 0;
}

}  // namespace

char* formatUnsigned(uint32_t value, char* destination, size_t capacity, int32_t base) {
    if (base < 2 || base > 36) {
        return destination;  // bounded: no base, no digits
    }
    // Base 2 needs the most digits, 32 for a value with the top bit set.
    char reversed[32];
    size_t count = 0;
    // The test comes last so that zero still yields one digit.
    do {
        reversed[count++] = kDigits[value % static_cast<uint32_t>(base)];
        value /= static_cast<uint32_t>(base);
    } while (value != 0);
    size_t written = 0;
    // Digits were collected lowest first and are read back in reverse. When room runs out the low
    // digits are lost: 1234 into two characters gives 12.
    while (count > 0 && written < capacity) {
        destination[written++] = reversed[--count];
    }
    return destination + written;
}

char* formatInteger(int32_t value, char* destination, size_t capacity) {
    if (capacity == 0) {
        return destination;
    }
    size_t at = 0;
    // The magnitude is taken unsigned, so the most negative value has one too.
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        magnitude = 0u - magnitude;
        // With a capacity of 1 there is room just for the terminator, so the sign is dropped. This
        // also keeps the subtraction in the next call from going below zero.
        if (capacity > 1) {
            destination[at++] = '-';
        }
    }
    char* end = formatUnsigned(magnitude, destination + at, capacity - 1 - at, 10);
    *end = '\0';
    return destination;
}

void formatPositional(char* destination, size_t capacity, const char* format, FormatArgument argument,
                      int32_t orientationMode) {
    BoundedText out(destination, capacity);
    if (format == nullptr) {
        return;
    }
    FormatArgument slots[kSlotCount];
    slots[0] = argument;
    const auto slotText = [&](int32_t slot) {
        return slots[slot].kind == FormatArgument::Kind::Text ? slots[slot].text : nullptr;
    };
    const auto slotNumber = [&](int32_t slot) {
        return slots[slot].kind == FormatArgument::Kind::Number ? slots[slot].number : 0;
    };
    for (const char* p = format; *p != '\0';) {
        // The characters are tested left to right, so a format that ends after '%' stops the test
        // at its terminator. A slot digit above 5 is no directive and is copied as text.
        if (p[0] == '%' && (p[1] == 's' || p[1] == 'd') && p[2] >= '0' && p[2] < '0' + kSlotCount) {
            const int32_t slot = p[2] - '0';
            if (p[1] == 's') {
                out.put(slotText(slot));
            } else {
                out.putInteger(slotNumber(slot));
            }
            p += 3;
        } else if (p[0] == '%' && p[1] == 'c' && isDigit(p[2]) && p[3] != '\0' && p[4] != '\0') {
            const int8_t* row = kKeypadKeyTable[p[2] - '0'];
            // Writes the key's digit for the orientation, then the two characters after it
            // unchanged, then the row's slot text if it has one. For "%c4[]" in mode 8 that is
            // "8[]" followed by slot 0, the caller's argument when it is a text.
            out.put(static_cast<char>('0' + row[keypadColumn(orientationMode)]));
            out.put(p[3]);
            out.put(p[4]);
            if (row[3] >= 0) {
                out.put(slotText(row[3]));
            }
            p += 5;
        } else {
            out.put(*p);  // a '%' of no directive stands as it is
            ++p;
        }
    }
}

int32_t formatDate(int32_t dayTens, int32_t dayUnits, int32_t monthTens, int32_t monthUnits, uint8_t language,
                   char* destination, size_t capacity) {
    const bool dayFirst = language >= 1 && language <= 4;
    const char* separator = language == 2 ? "." : "/";
    BoundedText out(destination, capacity);
    // The tens and units are separate numbers, so leading zeros survive. 24 December gives 24.12
    // for language 2 and 12/24 for language 0.
    out.putInteger(dayFirst ? dayTens : monthTens);
    out.putInteger(dayFirst ? dayUnits : monthUnits);
    out.put(separator);
    out.putInteger(dayFirst ? monthTens : dayTens);
    out.putInteger(dayFirst ? monthUnits : dayUnits);
    return out.size();
}

void formatMoney(int32_t value, char* destination, size_t capacity) {
    BoundedText out(destination, capacity);
    if (value < 0) {
        out.put('-');
    }
    out.put('$');
    char digits[12];
    // Negated as unsigned, because the most negative value has no positive int32_t counterpart.
    const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    *formatUnsigned(magnitude, digits, sizeof digits - 1, 10) = '\0';
    out.put(digits);
}

char* formatRaceTime(uint32_t milliseconds, char* destination, size_t capacity) {
    // Minutes, seconds and hundredths, cut rather than rounded: 83456 ms gives 1, 23 and 45, shown
    // as 01:23.45.
    const uint32_t parts[3] = {(milliseconds / 60000) % 100, (milliseconds / 1000) % 60, (milliseconds % 1000) / 10};
    const char separators[3] = {'\0', ':', '.'};
    BoundedText out(destination, capacity);
    for (int32_t i = 0; i < 3; ++i) {
        if (separators[i] != '\0') {
            out.put(separators[i]);
        }
        out.put(static_cast<char>('0' + parts[i] / 10));
        out.put(static_cast<char>('0' + parts[i] % 10));
    }
    return destination;
}

int32_t formatText(char* destination, size_t capacity, const char* format,
                   std::initializer_list<FormatArgument> arguments) {
    BoundedText out(destination, capacity);
    if (format == nullptr) {
        return 0;
    }
    const FormatArgument* next = arguments.begin();
    for (const char* p = format; *p != '\0';) {
        if (p[0] == '%' && p[1] == '%') {
            out.put('%');
            p += 2;
        } else if (p[0] == '%' && (p[1] == 's' || p[1] == 'd')) {
            const FormatArgument::Kind wanted = p[1] == 's' ? FormatArgument::Kind::Text : FormatArgument::Kind::Number;
            // Both the order and the kind must match, so a text pointer is not read for a number,
            // nor the reverse.
            if (next != arguments.end() && next->kind == wanted) {
                if (wanted == FormatArgument::Kind::Text) {
                    out.put(next->text);
                } else {
                    out.putInteger(next->number);
                }
            } else {
                out.put(p[0]);  // not supplied: shown as it stands, never read
                out.put(p[1]);
            }
            // An argument of the wrong kind is used up as well, which keeps later directives in
            // step: "%s %s" with 5 and "a" gives "%s a".
            if (next != arguments.end()) {
                ++next;
            }
            p += 2;
        } else {
            out.put(*p);
            ++p;
        }
    }
    return out.size();
}

}  // namespace base
