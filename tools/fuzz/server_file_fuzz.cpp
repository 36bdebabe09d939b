// The "server" file: any bytes in its place either give a host, a port and
// a path that make a request of bounded length, or fail every request
// before any network activity.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "net/score_client.h"

namespace {

bool plainWord(const std::string& word) {
    for (const char c : word) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x21 || u > 0x7E) {
            return false;
        }
    }
    return !word.empty() && word.size() <= net::kServerWordLimit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::beginRun();
    fuzz::writeProgramFile("server", data, size);
    net::ServiceAddress address;
    const net::ServerFileResult result = net::readServerFile(address);
    if (result != net::ServerFileResult::Ok) {
        FUZZ_CHECK(address.host.empty() && address.path.empty());
        // Fails before any lookup or connection: a host that answered would take longer than no time at all.
        net::HttpRequest request;
        FUZZ_CHECK(net::httpGet(request, "b=x&v=1", "x", 0) == 0);
        FUZZ_CHECK(request.failure == net::HttpFailure::NoServerFile ||
                   request.failure == net::HttpFailure::BadServerFile);
        return 0;
    }
    FUZZ_CHECK(plainWord(address.hostWord) && plainWord(address.path));
    FUZZ_CHECK(!address.host.empty() && address.port > 0);
    FUZZ_CHECK(address.hostWord == address.host || address.hostWord.rfind(address.host + ":", 0) == 0);
    // The longest query a request carries still fits, or the request is refused whole.
    std::string text;
    const std::string query = "b=" + std::string(400, 'q') + "&v=1";
    if (net::buildHttpRequest(address, query, text)) {
        FUZZ_CHECK(text.size() <= net::kRequestLimit);
        FUZZ_CHECK(text.rfind("GET " + address.path + "?", 0) == 0);
    } else {
        FUZZ_CHECK(text.empty());
    }
    return 0;
}
