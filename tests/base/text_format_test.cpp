/*
 * Runs the text formatters over tables of inputs and compares the exact text, then repeats them
 * with too little room. Numbers, money, dates and race times are built from values, while the two
 * template formatters fill directives from arguments and copy what they can't fill or don't know,
 * or put an empty text or 0 in its place. The cut cases write into the middle of a guarded buffer,
 * so that a byte written past the room shows up.
 */
#include "base/text_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "core/settings.h"
#include "support/app_fixture.h"

namespace {

// A destination with guard bytes on both sides, to see that nothing is
// written outside the room given.
struct Guarded {
    static constexpr size_t kGuard = 8;
    char bytes[kGuard + 64 + kGuard];

    // intact() compares with '#', so it is of use only with the default fill.
    explicit Guarded(char fill = '#') { std::memset(bytes, fill, sizeof bytes); }
    char* room() { return bytes + kGuard; }
    // The argument is the room given to the formatter, not the length of the text. It may be 64 at
    // most, or the second guard would be read past the end of the array.
    bool intact(size_t used) const {
        for (size_t i = 0; i < kGuard; ++i) {
            if (bytes[i] != '#' || bytes[kGuard + used + i] != '#') {
                return false;
            }
        }
        return true;
    }
};

class TextFormatTest : public testing_support::AppFixture {};

TEST_F(TextFormatTest, Numbers) {
    struct Case {
        uint32_t value;
        int32_t base;
        const char* digits;
    };
    const Case cases[] = {
        {0, 10, "0"},
        {255, 16, "FF"},
        {255, 2, "11111111"},
        {35, 36, "Z"},
        {4294967295u, 10, "4294967295"},
        {4294967295u, 2, "11111111111111111111111111111111"},
        {7, 1, ""},
        {7, 0, ""},
        {7, 37, ""},  // no base, no digits
    };
    for (const Case& c : cases) {
        Guarded g;
        // Forty characters hold the longest case, the 32 binary digits of 4294967295. The answer
        // points just past the last digit, which is how the length is found without a terminator.
        char* end = base::formatUnsigned(c.value, g.room(), 40, c.base);
        EXPECT_EQ(std::string(g.room(), static_cast<size_t>(end - g.room())), c.digits)
            << c.value << " base " << c.base;
        EXPECT_EQ(g.room()[end - g.room()], '#');  // no terminator
    }
    Guarded cut;
    // Digits are lost from the right: 123456 in three characters keeps 123, not 456.
    const char* cutEnd = base::formatUnsigned(123456, cut.room(), 3, 10);
    EXPECT_EQ(std::string(cut.room(), static_cast<size_t>(cutEnd - cut.room())), "123");
    EXPECT_TRUE(cut.intact(3));

    struct Signed {
        int32_t value;
        size_t room;
        const char* text;
    };
    // The room counts the terminator, so -12345 in 4 leaves "-12" and a room of 1 leaves an empty
    // text. INT_MIN is here because its magnitude, 2147483648, does not fit in an int32_t.
    const Signed signedCases[] = {
        {-7, 16, "-7"},     {0, 16, "0"},   {2147483647, 16, "2147483647"}, {INT_MIN, 16, "-2147483648"},
        {-12345, 4, "-12"}, {98765, 1, ""},
    };
    for (const Signed& c : signedCases) {
        Guarded g;
        EXPECT_EQ(base::formatInteger(c.value, g.room(), c.room), g.room());
        EXPECT_STREQ(g.room(), c.text) << c.value;
        EXPECT_TRUE(g.intact(c.room)) << c.value;
    }
}

TEST_F(TextFormatTest, Money) {
    const std::pair<int32_t, const char*> cases[] = {
        {-15, "-$15"}, {0, "$0"}, {250000, "$250000"}, {INT_MIN, "-$2147483648"}};
    for (const auto& [value, text] : cases) {
        char out[32];
        base::formatMoney(value, out, sizeof out);
        EXPECT_STREQ(out, text);
    }
    Guarded g;
    // Five characters hold the sign, the dollar, two digits and the terminator.
    base::formatMoney(-123456, g.room(), 5);
    EXPECT_STREQ(g.room(), "-$12");
    EXPECT_TRUE(g.intact(5));
}

TEST_F(TextFormatTest, DatesFollowTheLanguage) {
    struct Case {
        uint8_t language;
        const char* text;
    };
    // 7 March
    const Case cases[] = {{0, "03/07"}, {1, "07/03"}, {2, "07.03"}, {3, "07/03"},
                          {4, "07/03"}, {5, "03/07"}, {6, "03/07"}, {core::kNoLanguage, "03/07"}};
    for (const Case& c : cases) {
        char out[16];
        // Day and month arrive as separate digits, tens first: 0 and 7, then 0 and 3.
        EXPECT_EQ(base::formatDate(0, 7, 0, 3, c.language, out, sizeof out), 5);
        EXPECT_STREQ(out, c.text) << int{c.language};
    }
    Guarded g;
    // This is 12 November, "11/12" in full. A room of 3 keeps two characters, and the count
    // returned is that of the characters kept.
    EXPECT_EQ(base::formatDate(1, 2, 1, 1, 0, g.room(), 3), 2);
    EXPECT_TRUE(g.intact(3));
}

TEST_F(TextFormatTest, RaceTimes) {
    // Hundredths are cut off, not rounded: 59999 ms stays at 59.99. Minutes wrap at 100, so
    // 6000000 ms reads as zero. The largest value has 71582 whole minutes, shown as 82, and 47295
    // ms over, shown as 47.29.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "00:00.00"},       {59999, "00:59.99"},   {83456, "01:23.45"},       {600000, "10:00.00"},
        {6000000, "00:00.00"}, {6059990, "00:59.99"}, {4294967295u, "82:47.29"},  // taken as unsigned
    };
    for (const auto& [ms, text] : cases) {
        char out[16];
        EXPECT_EQ(base::formatRaceTime(ms, out, sizeof out), out);
        EXPECT_STREQ(out, text) << ms;
    }
    Guarded g;
    base::formatRaceTime(83456, g.room(), 4);
    EXPECT_STREQ(g.room(), "01:");
    EXPECT_TRUE(g.intact(4));
}

TEST_F(TextFormatTest, PositionalArguments) {
    struct Case {
        const char* format;
        base::FormatArgument argument;
        int32_t orientationMode;
        const char* text;
    };
    // The digit after %s or %d names a slot, and the one argument given here fills slot 0. With
    // %c4 the mode picks the column of the key printed: 4, 2 or 8 for modes 1, 2 and 8. The two
    // characters after the key digit follow it, and then the text of the slot.
    const Case cases[] = {
        {"%s0 laps", "12", 2, "12 laps"},
        {"%d0 laps", 12, 2, "12 laps"},
        {"%d0", -40, 2, "-40"},
        {"[%s1][%d3]", "x", 2, "[][0]"},  // empty slots
        {"%d0", "text", 2, "0"},          // a number wanted, none supplied
        {"%s0!", 5, 2, "!"},              // a text wanted, none supplied
        {"%s0", nullptr, 2, ""},          //
        {"100%", 0, 2, "100%"},           // a lone % stays
        {"%x%s6%", 0, 2, "%x%s6%"},       // no directive: copied
        {"%c4<>", "A", 2, "2<>A"},        // key 4, column 1, slot 0
        {"%c4<>", "A", 1, "4<>A"},        // column 0
        {"%c4<>", "A", 8, "8<>A"},        // column 2
        {"%c6()", "A", 2, "8()"},         // slot 1 is empty
        {"%c9", "A", 2, "%c9"},           // cut short: copied
        {"%cX<>", "A", 2, "%cX<>"},       //
    };
    for (const Case& c : cases) {
        char out[64];
        base::formatPositional(out, sizeof out, c.format, c.argument, c.orientationMode);
        EXPECT_STREQ(out, c.text) << c.format;
    }
    Guarded g;
    base::formatPositional(g.room(), 6, "%s0%s0%s0", "abc", 2);
    EXPECT_STREQ(g.room(), "abcab");
    EXPECT_TRUE(g.intact(6));
}

TEST_F(TextFormatTest, PackTextsTakeOnlyTheArgumentsTheCallerSupplies) {
    struct Case {
        const char* format;
        // The backing arrays live as long as the cases only because the braces initialise this
        // member directly. A constructor taking the list would leave it dangling.
        std::initializer_list<base::FormatArgument> arguments;
        const char* text;
    };
    // A conversion uses up its argument even when the kind is wrong, which is why the second one
    // below gets "b" and not "a".
    const Case cases[] = {
        {"You won the %s prize!", {"Gold Cup"}, "You won the Gold Cup prize!"},
        {"%s %d %s of %d", {"Result:", 3, "contacts", 5}, "Result: 3 contacts of 5"},
        {"100%%", {}, "100%"},
        {"%s and %s", {"one"}, "one and %s"},     // missing argument
        {"%d", {"text"}, "%d"},                   // wrong kind
        {"%d then %s", {"a", "b"}, "%d then b"},  // kinds keep their places
        {"%n%x%08d%p", {1, 2}, "%n%x%08d%p"},     // nothing else is a conversion
        {"%", {}, "%"},
        {"plain", {"unused"}, "plain"},
    };
    for (const Case& c : cases) {
        char out[64];
        const int32_t n = base::formatText(out, sizeof out, c.format, c.arguments);
        EXPECT_STREQ(out, c.text) << c.format;
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.text))) << c.format;
    }
    Guarded g;
    // The two texts have 11 characters together. The answer is the 7 written, not the length
    // wanted, as snprintf would give.
    EXPECT_EQ(base::formatText(g.room(), 8, "%s%s", {"abcdef", "ghijk"}), 7);
    EXPECT_STREQ(g.room(), "abcdefg");
    EXPECT_TRUE(g.intact(8));
    char none[1] = {'#'};
    // With no room at all not even a terminator may be written.
    EXPECT_EQ(base::formatText(none, 0, "x", {}), 0);
    EXPECT_EQ(none[0], '#');
}

}  // namespace
