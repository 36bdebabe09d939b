// A rendezvous entry as another process of the user may have written it:
// read strictly or refused. What is read holds to the entry's bounds, and
// written out again it reads back the same and writes the same text.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/bluetooth.h"

namespace {

// Checks the counts of services first, so the loop below may index both lists by one i. The
// address is compared only where it counts: two entries without one are the same whatever their
// address bytes hold.
bool sameEntry(const platform::RendezvousEntry& a, const platform::RendezvousEntry& b) {
    if (a.pid != b.pid || a.startTime != b.startTime || a.hasAddress != b.hasAddress || a.hasName != b.hasName ||
        a.name != b.name || a.radioMode != b.radioMode || a.services.size() != b.services.size()) {
        return false;
    }
    if (a.hasAddress && a.address != b.address) {
        return false;
    }
    for (size_t i = 0; i < a.services.size(); ++i) {
        const platform::RendezvousService& s = a.services[i];
        const platform::RendezvousService& t = b.services[i];
        if (!(s.serviceClass == t.serviceClass) || s.channel != t.channel || s.port != t.port) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::RendezvousEntry entry;
    if (!platform::parseRendezvousEntry(data, size, entry)) {
        return 0;
    }
    FUZZ_CHECK(size <= platform::kRendezvousEntryBytes);
    FUZZ_CHECK(entry.pid != 0 && entry.pid <= 0x7FFFFFFFu);
    FUZZ_CHECK(entry.radioMode <= platform::kRadioDiscoverable);
    FUZZ_CHECK(entry.name.size() <= platform::kDeviceNameBytes && (entry.hasName || entry.name.empty()));
    // The cast matters where char is signed: a byte such as 0xC3 would compare as negative and
    // fail, though only control characters and 0x7F are barred here.
    for (const char c : entry.name) {
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }
    FUZZ_CHECK(entry.address[6] == 0 && entry.address[7] == 0);
    FUZZ_CHECK(entry.services.size() <= platform::kHighestChannel);
    std::set<uint8_t> channels;
    for (const platform::RendezvousService& s : entry.services) {
        FUZZ_CHECK(s.channel >= 1 && s.channel <= platform::kHighestChannel && s.port != 0);
        // The set's insert reports false for a channel it already holds, so two services on one
        // channel stop the run here.
        FUZZ_CHECK(channels.insert(s.channel).second);
    }
    // The comparison is with this text, not with the input, since an accepted input may be spelled
    // differently, for instance with a service class in lower case. One round through the writer
    // has to settle the spelling.
    const std::string text = platform::formatRendezvousEntry(entry);
    platform::RendezvousEntry back;
    FUZZ_CHECK(platform::parseRendezvousEntry(reinterpret_cast<const uint8_t*>(text.data()), text.size(), back));
    FUZZ_CHECK(sameEntry(entry, back));
    FUZZ_CHECK(platform::formatRendezvousEntry(back) == text);
    return 0;
}
