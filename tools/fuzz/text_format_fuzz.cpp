// The formatters with any numbers, any capacity and any format text: the
// texts of a language pack are formats that callers fill, so a damaged pack
// hands them anything. Each result is checked for its terminator, its length
// and against the same call with room to spare, which it must equal as far
// as its own room goes.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "base/text_format.h"
#include "core/game_app.h"
#include "core/settings.h"
#include "fuzz/format_input.h"
#include "fuzz/fuzz_support.h"

namespace {

using base::FormatArgument;
using fuzz::FormatInput;

// The reference room, more than any capacity of the input: a result cut to
// its capacity equals the reference cut the same way, whether or not the
// reference itself was cut.
constexpr size_t kRoom = 4096;

// A destination of exactly `capacity` bytes, so that a byte written past it
// is a sanitizer report.
struct Destination {
    explicit Destination(size_t capacity) : capacity(capacity), bytes(std::make_unique<char[]>(capacity)) {}
    char* data() { return bytes.get(); }

    size_t capacity;
    std::unique_ptr<char[]> bytes;
};

// A zero-terminated result in `out` that is `full` cut to the room.
void checkCut(Destination& out, const std::string& full) {
    if (out.capacity == 0) {
        return;
    }
    const size_t length = std::strlen(out.data());
    FUZZ_CHECK(length < out.capacity);
    FUZZ_CHECK(length == std::min(full.size(), out.capacity - 1));
    FUZZ_CHECK(full.compare(0, length, out.data(), length) == 0);
}

FormatArgument argument(const FormatInput& in, size_t i) {
    switch (in.kinds[i]) {
        case FormatInput::kText:
            return FormatArgument(in.texts[i].c_str());
        case FormatInput::kNumber:
            return FormatArgument(in.numbers[i]);
        case FormatInput::kNullText:
            return FormatArgument(static_cast<const char*>(nullptr));
        default:
            return FormatArgument();
    }
}

int32_t formatTextWith(const FormatInput& in, char* out, size_t capacity) {
    const char* format = in.format.c_str();
    switch (in.argumentCount) {
        case 0:
            return base::formatText(out, capacity, format, {});
        case 1:
            return base::formatText(out, capacity, format, {argument(in, 0)});
        case 2:
            return base::formatText(out, capacity, format, {argument(in, 0), argument(in, 1)});
        default:
            return base::formatText(out, capacity, format, {argument(in, 0), argument(in, 1), argument(in, 2)});
    }
}

void checkNumbers(const FormatInput& in) {
    Destination out(in.capacity);
    char* end = base::formatUnsigned(in.value, out.data(), out.capacity, in.base);
    FUZZ_CHECK(end >= out.data() && end <= out.data() + out.capacity);
    if (in.base < 2 || in.base > 36) {
        FUZZ_CHECK(end == out.data());
    } else if (out.capacity >= 33) {
        *end = '\0';
        FUZZ_CHECK(std::strtoull(out.data(), nullptr, in.base) == in.value);
        FUZZ_CHECK(end - out.data() == 1 || out.data()[0] != '0');
    }

    const int32_t number = in.numbers[0];
    FUZZ_CHECK(base::formatInteger(number, out.data(), out.capacity) == out.data());
    if (out.capacity > 0) {
        // A cut integer keeps its sign and its leading digits.
        const std::string full = std::to_string(number);
        FUZZ_CHECK(full.compare(0, std::strlen(out.data()), out.data()) == 0);
        FUZZ_CHECK(out.capacity < 12 || full == out.data());
    }

    const int64_t money = in.numbers[1];
    base::formatMoney(in.numbers[1], out.data(), out.capacity);
    checkCut(out, (money < 0 ? "-$" : "$") + std::to_string(money < 0 ? -money : money));

    char time[32];
    std::snprintf(time, sizeof time, "%02" PRIu32 ":%02" PRIu32 ".%02" PRIu32, (in.value / 60000) % 100,
                  (in.value / 1000) % 60, (in.value % 1000) / 10);
    FUZZ_CHECK(base::formatRaceTime(in.value, out.data(), out.capacity) == out.data());
    checkCut(out, time);

    const auto& d = in.dateDigits;
    const bool dayFirst = in.language >= 1 && in.language <= 4;  // FR, DE, ES, IT
    const std::string date =
        dayFirst ? std::to_string(d[0]) + std::to_string(d[1]) : std::to_string(d[2]) + std::to_string(d[3]);
    const std::string rest =
        dayFirst ? std::to_string(d[2]) + std::to_string(d[3]) : std::to_string(d[0]) + std::to_string(d[1]);
    const std::string expected = date + (in.language == 2 ? "." : "/") + rest;
    const int32_t written = base::formatDate(d[0], d[1], d[2], d[3], in.language, out.data(), out.capacity);
    checkCut(out, expected);
    FUZZ_CHECK(out.capacity == 0 ? written == 0 : static_cast<size_t>(written) == std::strlen(out.data()));
}

void checkFormats(const FormatInput& in) {
    Destination out(in.capacity);
    Destination room(kRoom);
    const bool plain = in.format.find('%') == std::string::npos;

    const int32_t full = formatTextWith(in, room.data(), room.capacity);
    FUZZ_CHECK(full >= 0 && static_cast<size_t>(full) == std::strlen(room.data()));
    if (plain) {
        checkCut(room, in.format);  // a format without a directive is its own text
    }
    const int32_t cut = formatTextWith(in, out.data(), out.capacity);
    checkCut(out, room.data());
    FUZZ_CHECK(out.capacity == 0 ? cut == 0 : static_cast<size_t>(cut) == std::strlen(out.data()));

    base::formatPositional(room.data(), room.capacity, in.format.c_str(), argument(in, 0), in.orientationMode);
    FUZZ_CHECK(std::strlen(room.data()) < room.capacity);
    base::formatPositional(out.data(), out.capacity, in.format.c_str(), argument(in, 0), in.orientationMode);
    checkCut(out, room.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    const FormatInput in = fuzz::readFormatInput(data, size);
    checkNumbers(in);
    checkFormats(in);
    return 0;
}
