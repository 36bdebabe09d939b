// A raw HTTP response as the score service might send it, read by its
// framing in pieces and then as the reply of each of the four requests.
//
// Input: a first byte that sets the size of the pieces the response
// arrives in (1 to 64 bytes), then the bytes of the response; the peer
// closes after the last of them. The same bytes in one piece must be read
// alike; a complete response with a 2xx status goes to the read operations.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "net/http_response.h"
#include "net/score_client.h"

namespace {

using platform::StreamVerdict;

StreamVerdict readAll(net::HttpResponseReader& reader, const uint8_t* data, size_t size, size_t piece) {
    StreamVerdict v = StreamVerdict::More;
    for (size_t i = 0; i < size && v == StreamVerdict::More; i += piece) {
        v = reader.take(data + i, std::min(piece, size - i));
        FUZZ_CHECK(reader.body().size() <= net::kMaxReplyBodyBytes);
    }
    return v == StreamVerdict::More ? reader.closed() : v;
}

void checkClient(const net::ScoreClient& c, const std::string& body) {
    FUZZ_CHECK(c.playerName.size() <= net::kNameLimit);
    FUZZ_CHECK(c.rowCount == net::kNotGiven ? c.rows.empty() : c.rowCount == static_cast<int32_t>(c.rows.size()));
    const net::ReplyFields fields(body);
    FUZZ_CHECK(c.rows.size() <= fields.barCount() / 3);
    for (const net::ScoreRow& row : c.rows) {
        FUZZ_CHECK(row.name.size() <= net::kFieldLimit);
    }
    // An error reply never reads as success.
    if (fields.field(0) == "f" && fields.field(3) == "e") {
        FUZZ_CHECK(c.status != 0);
    }
    if (c.status == 0) {
        FUZZ_CHECK(fields.field(3) == "s");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t piece = 1 + data[0] % 64;
    ++data;
    --size;
    net::HttpResponseReader pieces;
    net::HttpResponseReader whole;
    const StreamVerdict v = readAll(pieces, data, size, piece);
    FUZZ_CHECK((v == StreamVerdict::Done) == (pieces.fault() == net::ReplyFault::None));
    FUZZ_CHECK((v == StreamVerdict::Done) == pieces.done());
    // More bytes than any response may hold are refused whole before they are read.
    const bool overWire = size > net::kMaxReplyWireBytes;
    FUZZ_CHECK(readAll(whole, data, size, size + 1) == v || overWire);
    FUZZ_CHECK(whole.fault() == pieces.fault() || overWire);
    if (pieces.fault() != net::ReplyFault::TooLarge) {
        FUZZ_CHECK(whole.status() == pieces.status());
        FUZZ_CHECK(whole.body() == pieces.body());
    }
    if (v != StreamVerdict::Done || pieces.status() < 200 || pieces.status() > 299) {
        return 0;
    }
    for (int kind = 0; kind < 4; ++kind) {
        net::ScoreClient client;
        client.status = net::kStatusPending;
        client.request.hasBody = true;
        client.request.body = pieces.body();
        switch (kind) {
            case 0:
                client.readRegisterReply();
                break;
            case 1:
                client.readScoreReply();
                break;
            case 2:
                client.readTopListReply();
                break;
            default:
                client.readNearbyListReply();
                break;
        }
        checkClient(client, pieces.body());
    }
    return 0;
}
