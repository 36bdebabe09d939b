// The rendezvous entry's text: one line a field, every line ended by a
// newline, read strictly since any process of the user can write one.
//
//   ostravel rendezvous 1
//   process PID STARTTIME
//   address 0A0000301F00            (optional: 12 hex digits, highest byte first)
//   name Some handset               (optional: printable bytes)
//   radio 2
//   service 29F9C0FD-BB6E-4797-9FA9-3EC9A854290C CHANNEL PORT   (none or more)

#include <cstdio>
#include <string_view>

#include "platform/bluetooth.h"

namespace platform {
namespace {

// Reads and writes the text form of a RendezvousEntry. parseRendezvousEntry cuts the bytes into
// lines, checks the heading and hands each further line as key and value to readLine, which stores
// one field or refuses the whole entry. The small readers under it work on string views into the
// caller's bytes and report a bad form by returning false. formatRendezvousEntry writes the same
// lines back, so a change to a field's form must be made on both sides.
constexpr std::string_view kFirstLine = "ostravel rendezvous 1";
constexpr size_t kAddressBytes = 6;

// Takes either case; -1 marks a character that is no hex digit, which readHex turns into a
// refusal.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Exactly `digits` hex digits, into value.
bool readHex(std::string_view text, size_t digits, uint64_t& value) {
    if (text.size() != digits) {
        return false;
    }
    // On failure value is left part built, so callers use it after a true result only. The callers
    // here ask for at most 12 digits, well inside 64 bits.
    value = 0;
    for (const char c : text) {
        const int v = hexValue(c);
        if (v < 0) {
            return false;
        }
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then 16 + 15 = 31.
        value = value << 4 | static_cast<uint64_t>(v);
    }
    return true;
}

// Decimal digits only, no sign, at most `high`.
bool readNumber(std::string_view text, uint64_t high, uint64_t& value) {
    // 20 digits are enough for the largest 64-bit number. Leading zeros are accepted within that
    // length.
    if (text.empty() || text.size() > 20) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so value cannot overflow even when high is UINT64_MAX. With
        // high 65535 and value 6553, a digit 5 passes since 65530 / 10 is 6553, but a digit 6
        // fails since 65529 / 10 is 6552. The first test keeps high - digit from wrapping when
        // high is below 9.
        if (digit > high || value > (high - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    return true;
}

// Splits off the text before the first space; false when there is none.
bool splitWord(std::string_view& rest, std::string_view& word) {
    const size_t space = rest.find(' ');
    if (space == std::string_view::npos) {
        return false;
    }
    // The word may be empty, when the text starts with a space; the space itself is dropped from
    // both parts.
    word = rest.substr(0, space);
    rest.remove_prefix(space + 1);
    return true;
}

// Refuses the control bytes, newline among them, but lets bytes from 0x80 up through, so UTF-8
// names pass.
bool printable(unsigned char c) {
    return c >= 0x20 && c != 0x7F;
}

// Takes the class and the channel off the front; what is left must be the port alone, since a
// further space would fail readNumber. Channel and port both start at 1. A failure can leave
// service part filled, so readLine reads into a local one.
bool readService(std::string_view value, RendezvousService& service) {
    std::string_view uuid;
    std::string_view channel;
    uint64_t number = 0;
    if (!splitWord(value, uuid) || !parseServiceClass(std::string(uuid), service.serviceClass) ||
        !splitWord(value, channel) || !readNumber(channel, kHighestChannel, number) || number == 0) {
        return false;
    }
    service.channel = static_cast<uint8_t>(number);
    if (!readNumber(value, 65535, number) || number == 0) {
        return false;
    }
    service.port = static_cast<uint16_t>(number);
    return true;
}

// Stores one field. A key that was already seen fails its own condition and falls through to the
// refusal at the end. Process and radio need flags from the caller because the entry has no member
// that tells whether they were read.
bool readLine(std::string_view key, std::string_view value, RendezvousEntry& entry, bool& hasProcess, bool& hasRadio) {
    uint64_t number = 0;
    if (key == "process" && !hasProcess) {
        std::string_view pid;
        if (!splitWord(value, pid) || !readNumber(pid, 0x7FFFFFFF, number) || number == 0) {
            return false;
        }
        entry.pid = static_cast<uint32_t>(number);
        // The start time may be any 64-bit number, zero included. The flag is set from the result,
        // so a bad time also leaves the process as not read.
        hasProcess = readNumber(value, UINT64_MAX, entry.startTime);
        return hasProcess;
    }
    if (key == "address" && !entry.hasAddress) {
        if (!readHex(value, kAddressBytes * 2, number)) {
            return false;
        }
        // The text has the highest byte first, the array the lowest: 0A0000301F00 puts 00 in
        // address[0], 1F in address[1] and 0A in address[5].
        for (size_t i = 0; i < kAddressBytes; ++i) {
            entry.address[i] = static_cast<uint8_t>(number >> (8 * i));
        }
        entry.hasAddress = true;
        return true;
    }
    if (key == "name" && !entry.hasName) {
        if (value.size() > kDeviceNameBytes) {
            return false;
        }
        for (const char c : value) {
            if (!printable(static_cast<unsigned char>(c))) {
                return false;
            }
        }
        entry.name = std::string(value);
        entry.hasName = true;
        return true;
    }
    if (key == "radio" && !hasRadio) {
        if (!readNumber(value, kRadioDiscoverable, number)) {
            return false;
        }
        entry.radioMode = static_cast<uint32_t>(number);
        hasRadio = true;
        return true;
    }
    // Channels run from 1 to kHighestChannel and may not repeat, so no valid entry holds more
    // services than that.
    if (key == "service" && entry.services.size() < kHighestChannel) {
        RendezvousService service;
        if (!readService(value, service)) {
            return false;
        }
        // Two services on one channel would make the channel's port ambiguous, so the entry is
        // refused.
        for (const RendezvousService& other : entry.services) {
            if (other.channel == service.channel) {
                return false;
            }
        }
        entry.services.push_back(service);
        return true;
    }
    return false;  // an unknown key, or one key twice
}

}  // namespace

// The length is tested first, which makes the fixed positions that follow valid to read.
// serviceClass is written once all five groups have been read, so a refused text leaves it as it
// was.
bool parseServiceClass(const std::string& text, ServiceClass& serviceClass) {
    // 8-4-4-4-12 hex digits.
    const std::string_view t = text;
    uint64_t a = 0;
    uint64_t b = 0;
    uint64_t c = 0;
    uint64_t d = 0;
    uint64_t e = 0;
    if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-' ||
        !readHex(t.substr(0, 8), 8, a) || !readHex(t.substr(9, 4), 4, b) || !readHex(t.substr(14, 4), 4, c) ||
        !readHex(t.substr(19, 4), 4, d) || !readHex(t.substr(24, 12), 12, e)) {
        return false;
    }
    serviceClass.data1 = static_cast<uint32_t>(a);
    serviceClass.data2 = static_cast<uint16_t>(b);
    serviceClass.data3 = static_cast<uint16_t>(c);
    // The fourth group fills the first two bytes of data4 and the fifth the other six, highest
    // byte first: 9FA9-3EC9A854290C becomes 9F A9 3E C9 A8 54 29 0C.
    serviceClass.data4[0] = static_cast<uint8_t>(d >> 8);
    serviceClass.data4[1] = static_cast<uint8_t>(d);
    for (size_t i = 0; i < 6; ++i) {
        serviceClass.data4[2 + i] = static_cast<uint8_t>(e >> (8 * (5 - i)));
    }
    return true;
}

std::string formatServiceClass(const ServiceClass& s) {
    // 32 digits, four hyphens and the ending zero take 37 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", s.data1, s.data2, s.data3,
                  s.data4[0], s.data4[1], s.data4[2], s.data4[3], s.data4[4], s.data4[5], s.data4[6], s.data4[7]);
    return text;
}

// True when the whole text is well formed. The entry is cleared at the start and filled line by
// line, so after false it may hold some fields and must not be used.
bool parseRendezvousEntry(const uint8_t* data, size_t size, RendezvousEntry& entry) {
    entry = RendezvousEntry{};
    // The newline required at the very end lets the loop below find one in every round; without
    // it, end could be npos and the line arithmetic would break.
    if (data == nullptr || size == 0 || size > kRendezvousEntryBytes || data[size - 1] != '\n') {
        return false;
    }
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    bool first = true;
    bool hasProcess = false;
    bool hasRadio = false;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        if (first) {
            if (line != kFirstLine) {
                return false;
            }
            first = false;
            continue;
        }
        std::string_view value = line;
        std::string_view key;
        // An empty line has no space and is refused here, as is a key without a value part.
        if (!splitWord(value, key) || !readLine(key, value, entry, hasProcess, hasRadio)) {
            return false;
        }
    }
    // Address, name and services may be missing; process and radio may not.
    return hasProcess && hasRadio;
}

// The order of the lines after the first is this function's choice; the reader takes them in any
// order.
std::string formatRendezvousEntry(const RendezvousEntry& entry) {
    std::string text(kFirstLine);
    text += "\nprocess " + std::to_string(entry.pid) + " " + std::to_string(entry.startTime) + "\n";
    if (entry.hasAddress) {
        // Written from address[5] down, the reverse of the order in which readLine fills the
        // array.
        char address[16];
        std::snprintf(address, sizeof address, "%02X%02X%02X%02X%02X%02X", entry.address[5], entry.address[4],
                      entry.address[3], entry.address[2], entry.address[1], entry.address[0]);
        text += "address " + std::string(address) + "\n";
    }
    if (entry.hasName) {
        // Cut to the length readLine accepts, as a longer name would get the entire entry refused.
        std::string name = entry.name.substr(0, kDeviceNameBytes);
        for (char& c : name) {
            if (!printable(static_cast<unsigned char>(c))) {
                // A newline left in the name would end its line early and let the rest be read as
                // another field.
                c = '?';
            }
        }
        text += "name " + name + "\n";
    }
    text += "radio " + std::to_string(entry.radioMode) + "\n";
    for (const RendezvousService& s : entry.services) {
        text += "service " + formatServiceClass(s.serviceClass) + " " + std::to_string(s.channel) + " " +
                std::to_string(s.port) + "\n";
    }
    return text;
}

}  // namespace platform
