/*
 * Turns raw fuzzer bytes into a FormatInput and back, so that a seed built from fields reads as
 * those same fields. Both directions follow one layout, a 25-byte head and then texts parted by
 * zero bytes, so a change to one needs the same change in the other. The round trip holds while
 * argumentCount is at most 3 and no text contains a zero byte.
 */
#include "fuzz/format_input.h"

#include <algorithm>

namespace fuzz {
namespace {

uint32_t wordAt(const uint8_t* head, size_t at) {
    // Least significant byte first: 1, 2, 0, 0 reads as 513. The cast keeps the top byte's shift
    // out of int's sign bit.
    return head[at] | (head[at + 1] << 8) | (head[at + 2] << 16) | (static_cast<uint32_t>(head[at + 3]) << 24);
}

void putWord(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

}  // namespace

FormatInput readFormatInput(const uint8_t* data, size_t size) {
    std::array<uint8_t, kFormatHeadBytes> head{};
    const size_t headSize = std::min(size, kFormatHeadBytes);
    std::copy(data, data + headSize, head.begin());
    FormatInput in;
    in.language = head[0];
    in.orientationMode = head[1];
    in.capacity = head[2];
    in.base = static_cast<int8_t>(head[3]);
    // The count sits above three two-bit kinds, the first slot lowest: 0x89 is two arguments, with
    // slots text, number and empty.
    in.argumentCount = static_cast<uint8_t>(head[4] >> 6);
    for (size_t i = 0; i < in.kinds.size(); ++i) {
        in.kinds[i] = static_cast<FormatInput::Kind>((head[4] >> (2 * i)) & 3);
    }
    for (size_t i = 0; i < in.dateDigits.size(); ++i) {
        in.dateDigits[i] = static_cast<int8_t>(head[5 + i]);
    }
    in.value = wordAt(head.data(), 9);
    for (size_t i = 0; i < in.numbers.size(); ++i) {
        in.numbers[i] = static_cast<int32_t>(wordAt(head.data(), 13 + 4 * i));
    }
    const char* at = reinterpret_cast<const char*>(data) + headSize;
    const char* end = reinterpret_cast<const char*>(data) + size;
    const auto piece = [&] {
        const char* stop = std::find(at, end, '\0');
        std::string text(at, stop);
        // Without a zero byte the position stays at the end, so the pieces that follow are empty.
        at = stop == end ? end : stop + 1;
        return text;
    };
    in.format = piece();
    for (std::string& text : in.texts) {
        text = piece();
    }
    return in;
}

std::vector<uint8_t> writeFormatInput(const FormatInput& in) {
    std::vector<uint8_t> out{in.language, in.orientationMode, in.capacity, static_cast<uint8_t>(in.base)};
    uint8_t kinds = static_cast<uint8_t>(in.argumentCount << 6);
    for (size_t i = 0; i < in.kinds.size(); ++i) {
        kinds = static_cast<uint8_t>(kinds | (in.kinds[i] << (2 * i)));
    }
    out.push_back(kinds);
    for (const int8_t digit : in.dateDigits) {
        out.push_back(static_cast<uint8_t>(digit));
    }
    putWord(out, in.value);
    for (const int32_t number : in.numbers) {
        putWord(out, static_cast<uint32_t>(number));
    }
    out.insert(out.end(), in.format.begin(), in.format.end());
    for (const std::string& text : in.texts) {
        // The zero ends the piece before it; the last text ends with the data.
        out.push_back(0);
        out.insert(out.end(), text.begin(), text.end());
    }
    return out;
}

}  // namespace fuzz
