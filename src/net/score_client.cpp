/*
 * Sends score operations to an online service as HTTP GET requests and reads the answers back.
 * Each send or request method writes its values as a bar-separated text, which perform encodes and
 * passes to httpGet; that call returns only when the exchange is over. The matching read method
 * then takes the reply from the shared request object, checks it through replyTo and readOutcome,
 * and stores the result in the client. A reply must be read before the next request, which clears
 * the body. The host, port and path come from a "server" file that is read anew for each request.
 */
#include "net/score_client.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "base/debug_log.h"
#include "base/program_folder.h"
#include "net/score_service_settings.h"
#include "platform/http_socket.h"
#include "platform/platform.h"

namespace net {
namespace {

// The 65th byte is the closing NUL. encodeQuery indexes the alphabet with six bits, 0 to 63, so a
// shorter one would be read past its end.
static_assert(sizeof(kQueryAlphabet) == 65, "the query alphabet has 64 characters");

constexpr int32_t kTopListRows = 20;

// A fixed set that does not depend on the locale; unlike std::isspace, it is also defined for
// negative char values.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* failureName(HttpFailure failure) {
    switch (failure) {
        case HttpFailure::None:
            return "none";
        case HttpFailure::NoServiceUrl:
            return "no service URL";
        case HttpFailure::NoServerFile:
            return "no \"server\" file";
        case HttpFailure::BadServerFile:
            return "the \"server\" file cannot be used";
        case HttpFailure::RequestTooLong:
            return "the request is too long";
        case HttpFailure::NoAddress:
            return "the host has no address";
        case HttpFailure::Connect:
            return "no connection";
        case HttpFailure::Send:
            return "the request could not be sent";
        case HttpFailure::Receive:
            return "the connection failed";
        case HttpFailure::TimedOut:
            return "out of time";
        case HttpFailure::BadReply:
            return "the response cannot be read";
        case HttpFailure::HttpStatus:
            return "an HTTP error status";
    }
    // Reached only by a value outside the enumerators; the text goes to the debug log.
    return "?";
}

HttpFailure failureOf(platform::ExchangeResult result) {
    switch (result) {
        case platform::ExchangeResult::Ok:
            return HttpFailure::None;
        case platform::ExchangeResult::NoAddress:
            return HttpFailure::NoAddress;
        case platform::ExchangeResult::Connect:
            return HttpFailure::Connect;
        case platform::ExchangeResult::Send:
            return HttpFailure::Send;
        case platform::ExchangeResult::Receive:
            return HttpFailure::Receive;
        case platform::ExchangeResult::TimedOut:
            return HttpFailure::TimedOut;
        case platform::ExchangeResult::BadAnswer:
            return HttpFailure::BadReply;
    }
    // A result that matches no case still counts as a failure, so it cannot pass for None.
    return HttpFailure::BadReply;
}

// Where the reply proper begins: after the last line break among all but
// the last two characters, so that a service whose answer comes after
// lines of its own is still read, and an answer that ends in CR LF keeps it.
std::string_view lastLine(std::string_view body) {
    // Returning short bodies whole also keeps size() - 3 below from wrapping around. With
    // "x\r\nf|0\r\n", 8 characters, the search starts at index 5, finds the LF at index 2 and
    // returns "f|0\r\n".
    if (body.size() < 3) {
        return body;
    }
    const size_t end = body.find_last_of("\r\n", body.size() - 3);
    return end == std::string_view::npos ? body : body.substr(end + 1);
}

std::string numberText(int32_t value) {
    return std::to_string(value);
}

std::string_view cut(std::string_view s, size_t limit) {
    return s.substr(0, std::min(s.size(), limit));
}

// splitmix64: a small stream whose every output depends on the whole seed.
uint64_t nextDraw(uint64_t& state) {
    // The state moves on through the reference, so each call gives the next draw. The unsigned
    // sums and products are meant to wrap.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

// ---- The "server" file and the request ---------------------------------

ServerFileResult parseServerFile(std::string_view text, ServiceAddress& out) {
    // Cleared first and assigned only at the very end, so every failure leaves a default address.
    // The first word is the host, with an optional port, and the second is the path; text after
    // the second word is ignored.
    out = ServiceAddress{};
    std::array<std::string, 2> words;
    size_t i = 0;
    for (std::string& word : words) {
        while (i < text.size() && isSpace(text[i])) {
            ++i;
        }
        const size_t start = i;
        while (i < text.size() && !isSpace(text[i])) {
            ++i;
        }
        if (i == start) {
            return ServerFileResult::MissingWord;
        }
        if (i - start > kServerWordLimit) {
            return ServerFileResult::WordTooLong;
        }
        word.assign(text.substr(start, i - start));
        for (const char c : word) {
            // As a plain char, a byte above 0x7F may be negative; the cast makes the range test
            // reject it on every platform.
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x21 || u > 0x7E) {
                return ServerFileResult::BadWord;
            }
        }
    }
    ServiceAddress address;
    address.hostWord = words[0];
    address.host = words[0];
    address.path = words[1];
    // "host:8080" gives host "host" and port 8080, while hostWord keeps the whole word for the
    // Host header. Without a colon the port keeps the value that ServiceAddress starts with.
    const size_t colon = address.hostWord.rfind(':');
    if (colon != std::string::npos) {
        const std::string_view digits = std::string_view(address.hostWord).substr(colon + 1);
        uint32_t port = 0;
        for (const char c : digits) {
            // Testing port before the multiplication bounds it to 655359, so the sum cannot
            // overflow. "700000" is refused here at its last digit; "70000" passes the loop and is
            // refused by the range test below.
            if (c < '0' || c > '9' || port > 65535) {
                return ServerFileResult::BadPort;
            }
            port = port * 10 + static_cast<uint32_t>(c - '0');
        }
        // Refuses ":80" (no host), "host:" (no digits) and port 0.
        if (colon == 0 || digits.empty() || port == 0 || port > 65535) {
            return ServerFileResult::BadPort;
        }
        address.host.resize(colon);
        address.port = static_cast<uint16_t>(port);
    }
    out = std::move(address);
    return ServerFileResult::Ok;
}

ServerFileResult readServerFile(ServiceAddress& out) {
    std::vector<uint8_t> bytes;
    switch (platform::readFile(base::programPath("server"), bytes, kMaxServerFileBytes)) {
        case platform::FileRead::Ok:
            break;
        case platform::FileRead::Missing:
            return ServerFileResult::Missing;
        case platform::FileRead::Failed:
            return ServerFileResult::Unreadable;
    }
    // The view points into bytes, which end with this function; parseServerFile copies the words
    // into strings of its own, so nothing in out refers to them.
    return parseServerFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), out);
}

bool buildHttpRequest(const ServiceAddress& address, std::string_view query, std::string& out) {
    // out stays empty on each false return; the text is built apart and moved in only when it
    // fits.
    out.clear();
    // Nothing that could end the request line or start a header of its own.
    for (const std::string_view part : {std::string_view(address.path), std::string_view(address.hostWord), query}) {
        for (const char c : part) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x21 || u > 0x7E) {
                return false;
            }
        }
    }
    std::string text;
    text.reserve(kRequestLimit + 1);
    text.append("GET ").append(address.path).append("?").append(query).append(" HTTP/1.1\r\n");
    text.append("Host: ").append(address.hostWord).append("\r\n\r\n");
    // The limit covers the whole request, including the Host line and the blank line that ends the
    // headers.
    if (text.size() > kRequestLimit) {
        return false;
    }
    out = std::move(text);
    return true;
}

int32_t httpGet(HttpRequest& request, std::string_view query, std::string_view baseUrl, uint32_t timeLimitMs) {
    // Results of the previous exchange are wiped before anything can fail. busy and failed are
    // left alone here: success clears them at the end, and after a failure perform sets them.
    request.urlText.clear();
    request.hasBody = false;
    request.body.clear();
    request.failure = HttpFailure::None;
    request.replyFault = ReplyFault::None;
    request.httpStatus = 0;
    const auto fail = [&](HttpFailure failure) {
        request.failure = failure;
        return 0;
    };
    if (baseUrl.empty()) {
        return fail(HttpFailure::NoServiceUrl);
    }
    // This text is only a record of the request. The connection below uses the address from the
    // "server" file, though an empty baseUrl has already stopped the request.
    request.urlText.append(baseUrl).append("?").append(query);

    ServiceAddress address;
    const ServerFileResult file = readServerFile(address);
    if (file == ServerFileResult::Missing || file == ServerFileResult::Unreadable) {
        return fail(HttpFailure::NoServerFile);
    }
    if (file != ServerFileResult::Ok) {
        return fail(HttpFailure::BadServerFile);
    }
    std::string wire;
    // The address words passed the same character test in parseServerFile, so this failure means
    // too great a length or a refused character in the query.
    if (!buildHttpRequest(address, query, wire)) {
        return fail(HttpFailure::RequestTooLong);
    }

    HttpResponseReader reader;
    const platform::ExchangeResult result =
        platform::exchangeOverTcp(address.host, address.port, wire.data(), wire.size(), reader, timeLimitMs);
    // Copied before the result is judged, so that a failed exchange still reports the status and
    // framing fault the reader found.
    request.httpStatus = reader.status();
    request.replyFault = reader.fault();
    if (result != platform::ExchangeResult::Ok) {
        return fail(failureOf(result));
    }
    // The exchange can end Ok with an error status, because the reader counts such a response as
    // complete after its headers.
    if (reader.status() < 200 || reader.status() > 299) {
        return fail(HttpFailure::HttpStatus);
    }
    // The view points into the reader's body, so it is copied into request before the reader goes.
    // An empty body is still a success: 1 is returned with hasBody false, and replyTo then finds
    // no reply.
    const std::string_view body = lastLine(reader.body());
    if (!body.empty()) {
        request.body.assign(body);
        request.hasBody = true;
    }
    request.busy = false;
    request.failed = false;
    return 1;
}

// Packs the bytes into groups of six bits, lowest bits first, one alphabet character per group and
// no padding character. "f" is 102: the low six bits give index 38, and the two bits left give
// index 1. The reserve rounds up: 1 byte needs 2 characters, 3 bytes need 4.
std::string encodeQuery(std::string_view text) {
    std::string out;
    out.reserve((text.size() * 8 + 5) / 6);
    uint32_t bits = 0;
    uint32_t held = 0;
    for (const char c : text) {
        bits |= static_cast<uint32_t>(static_cast<uint8_t>(c)) << held;
        held += 8;
        // Runs once or twice per byte: held enters a round as 0, 2 or 4, so it never exceeds 12
        // bits after the addition.
        while (held >= 6) {
            out.push_back(kQueryAlphabet[bits & 63]);
            bits >>= 6;
            held -= 6;
        }
    }
    // The last 2 or 4 bits go out with zeros above them.
    if (held > 0) {
        out.push_back(kQueryAlphabet[bits & 63]);
    }
    return out;
}

// ---- Reply fields --------------------------------------------------------

ReplyFields::ReplyFields(std::string_view whole) : text(whole.substr(0, whole.find('\0'))) {
    // Records where each bar stands, so that a field is found without scanning again. The text
    // ends at the first NUL, and n bars make n + 1 fields.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '|') {
            bars.push_back(static_cast<uint32_t>(i));
        }
    }
}

std::string_view ReplyFields::field(size_t n, size_t limit) const {
    // A field past the end reads as empty, just like one that is present but blank. In "f|0|s|"
    // the bars are at 1, 3 and 5: field 2 is "s", field 3 is the empty text after the last bar,
    // and field 4 does not exist.
    if (n > bars.size()) {
        return {};
    }
    const size_t start = n == 0 ? 0 : bars[n - 1] + 1;
    const size_t end = n < bars.size() ? bars[n] : text.size();
    return cut(text.substr(start, end - start), limit);
}

// Reads leading spaces, one sign and then digits up to the first other character: "12x" gives 12.
// A missing field or one without digits gives 0, so callers cannot tell it from a real 0.
int32_t ReplyFields::number(size_t n) const {
    const std::string_view s = field(n);
    size_t i = 0;
    while (i < s.size() && isSpace(s[i])) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    // mended: a long run of digits saturates instead of wrapping.
    int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // The cap of 2^32 lies beyond both int32_t limits, yet ten times it still fits in 64 bits.
        // "99999999999" ends as 2147483647, and with a minus sign as -2147483648.
        value = std::min<int64_t>(value * 10 + (s[i] - '0'), int64_t{1} << 32);
    }
    value = negative ? -value : value;
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// ---- The client ------------------------------------------------------------

ScoreClient::ScoreClient() : gameId(kScoreGameId), serviceUrl(kScoreServiceUrl) {}

void ScoreClient::resetHttpRequest() {
    request.urlText.clear();
    request.urlText.shrink_to_fit();
    request.body.clear();
    request.hasBody = false;
    request.busy = false;
    request.failed = false;
}

// kNotGiven in rowCount means that no list has been read, whereas readList sets 0 for a list that
// came without rows.
void ScoreClient::clearScoreList() {
    rows.clear();
    rowCount = kNotGiven;
    ownRank = kNotGiven;
    ownScore = kNotGiven;
}

// Runs one request to its end. Lists are cleared before sending, so a failure leaves no old rows
// behind. status stays pending until a read method takes the reply; a failed transfer shows in
// request.failed, not in status.
void ScoreClient::perform(ScoreRequest kind, const std::string& fields) {
    std::string query = "b=" + encodeQuery(fields);
    if (kind == ScoreRequest::TopList || kind == ScoreRequest::NearbyList) {
        clearScoreList();
    }
    status = kStatusPending;
    request.busy = true;
    request.failed = false;
    request.hasBody = false;
    request.body.clear();
    // Added after the encoding, so this parameter travels as plain text beside the encoded one.
    query += "&v=1";
    if (httpGet(request, query, serviceUrl, timeLimitMs) == 0) {
        request.busy = false;
        request.failed = true;
        // Neither the query nor the identifier: only what went wrong.
        base::debugLog("online: request %d failed: %s (HTTP status %d)\n", static_cast<int>(kind),
                       failureName(request.failure), static_cast<int>(request.httpStatus));
    }
}

void ScoreClient::sendRegister() {
    const std::string_view name = cut(playerName, kNameLimit);
    // Keys and values alternate, each closed by a bar. userId is appended up to its NUL, so the
    // buffer has to be terminated.
    std::string fields = "f|11|i|" + numberText(gameId) + "|n|";
    fields.append(name).append("|u|").append(userId.data()).append("|");
    perform(ScoreRequest::Register, fields);
}

void ScoreClient::sendScore(int32_t score) {
    // Reset first, so that a failed request or a reply without a rank does not leave the previous
    // score's rank standing.
    submittedRank = kNotGiven;
    std::string fields = "f|0|i|" + numberText(gameId) + "|u|";
    fields.append(userId.data()).append("|l|0|t|1|s|").append(numberText(score)).append("|");
    perform(ScoreRequest::Score, fields);
}

void ScoreClient::requestTopList() {
    std::string fields = "f|12|i|" + numberText(gameId) + "|u|";
    fields.append(userId.data()).append("|p|").append(numberText(kTopListRows)).append("|t|1|l|0|");
    perform(ScoreRequest::TopList, fields);
}

// Same fields as the top list apart from the request number, but with the caller's count, which
// goes out without a range check.
void ScoreClient::requestNearbyList(int32_t count) {
    std::string fields = "f|13|i|" + numberText(gameId) + "|u|";
    fields.append(userId.data()).append("|p|").append(numberText(count)).append("|t|1|l|0|");
    perform(ScoreRequest::NearbyList, fields);
}

std::optional<ReplyFields> ScoreClient::replyTo(ScoreRequest kind) const {
    // All kinds of request share one request object, so a body alone proves little: field 0 must
    // be "f" and field 1 the number of the kind asked for. A reply to another kind is left in
    // place for its own reader.
    if (request.busy || request.failed || !request.hasBody) {
        return std::nullopt;
    }
    ReplyFields fields(request.body);
    if (fields.field(0) != "f" || fields.number(1) != static_cast<int32_t>(kind)) {
        return std::nullopt;
    }
    return fields;
}

bool ScoreClient::readOutcome(ScoreRequest kind, const ReplyFields& fields) {
    // Field 3 decides: "s" sets status to 0, and "e" brings a code in field 4. Any other word
    // returns false and leaves status as it was.
    const std::string_view outcome = fields.field(3);
    if (outcome == "e") {
        const int32_t code = fields.number(4);
        // mended: an error reply whose code reads as 0 is no success.
        if (code != 0) {
            status = code;
        }
        // With the proposal stored in playerName, the next sendRegister sends it without further
        // work. If field 6 is missing, the name becomes empty.
        if (kind == ScoreRequest::Register && code == 5) {
            playerName.assign(fields.field(6, kNameLimit));  // the name the service proposes
        }
        base::debugLog("online: request %d answered with code %d\n", static_cast<int>(kind), static_cast<int>(code));
        return false;
    }
    if (outcome != "s") {
        return false;
    }
    status = 0;
    return true;
}

void ScoreClient::readRegisterReply() {
    const auto fields = replyTo(ScoreRequest::Register);
    if (fields && readOutcome(ScoreRequest::Register, *fields)) {
        // On success the name comes from field 5, one place before the proposal of an error reply,
        // and replaces the name that was sent.
        playerName.assign(fields->field(5, kNameLimit));
    }
}

void ScoreClient::readScoreReply() {
    const auto fields = replyTo(ScoreRequest::Score);
    if (fields && readOutcome(ScoreRequest::Score, *fields)) {
        // An "l" key with its value may stand before the rank. After "s", the fields "r|12" put
        // the rank in field 5, while "l|0|r|12" put it in field 7. Without an "r" key
        // submittedRank stays kNotGiven.
        const size_t at = fields->field(4) == "l" ? 6 : 4;
        if (fields->field(at) == "r") {
            submittedRank = fields->number(at + 1);
        }
    }
}

void ScoreClient::readList(const ReplyFields& fields, size_t firstRow) {
    // A row is rank, name and score. The bar before a row and the two inside it make three, so the
    // last row needs no closing bar. With firstRow 4, "f|13|x|s|1|Ann|90|2|Bob|80" has 9 bars: (9
    // - 3) / 3 = 2 rows, and a closing bar changes nothing. Signed arithmetic lets a reply that is
    // too short fall below 1. firstRow must be at least 1.
    const int64_t count = (static_cast<int64_t>(fields.barCount()) - static_cast<int64_t>(firstRow - 1)) / 3;
    rows.clear();
    if (count < 1) {
        rowCount = 0;
        return;
    }
    rows.resize(static_cast<size_t>(count));
    // The fields are views, so each name is copied into its row and outlives the reply.
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t s = firstRow + 3 * i;
        rows[i].rank = fields.number(s);
        rows[i].name.assign(fields.field(s + 1));
        rows[i].score = fields.number(s + 2);
    }
    rowCount = static_cast<int32_t>(count);
}

void ScoreClient::readTopListReply() {
    const auto fields = replyTo(ScoreRequest::TopList);
    if (!fields || !readOutcome(ScoreRequest::TopList, *fields)) {
        return;
    }
    // Clearing again makes a second read of the same reply start afresh. If field 4 is neither "y"
    // nor "n", the list stays not given although status is already 0.
    clearScoreList();
    const std::string_view own = fields->field(4);
    if (own == "y") {
        const int32_t rank = fields->number(5);
        // A negative rank means no own entry is kept: ownRank and ownScore both stay kNotGiven.
        if (rank >= 0) {
            ownRank = rank;
            ownScore = fields->number(7);
        }
        readList(*fields, 8);  // the own entry's three fields stand before the rows, whatever its rank
    } else if (own == "n") {
        readList(*fields, 5);
    }
}

void ScoreClient::readNearbyListReply() {
    const auto fields = replyTo(ScoreRequest::NearbyList);
    if (fields && readOutcome(ScoreRequest::NearbyList, *fields)) {
        clearScoreList();
        // This reply has no "y" or "n" field, so the rows start right after the outcome, and the
        // own rank and score stay not given.
        readList(*fields, 4);
    }
}

// ---- The user identifier ---------------------------------------------------

int32_t makeUserId(std::array<char, ScoreClient::kUserIdSize>& buffer, uint64_t seed) {
    // Builds 15 drawn characters followed by the tick count in decimal. The same seed repeats the
    // first part only; the tick count still varies. No character can be a bar, so the identifier
    // never splits a field of the request text.
    buffer.fill('\0');
    uint64_t state = seed;
    for (int i = 0; i < 15; ++i) {
        const auto b = static_cast<int8_t>(static_cast<uint8_t>(nextDraw(state)));  // the draw's lowest byte, signed
        // Values from 0 up give 'a' to 'y', negative ones '0' to '8': 30 gives 'f' and -56 gives
        // '2'. The negation is done in int, so -128 becomes 128 without overflow.
        buffer[i] = b >= 0 ? static_cast<char>('a' + b % 25) : static_cast<char>('0' + (-b) % 9);
    }
    // snprintf cuts the digits to the room left and writes the NUL that the request builders rely
    // on.
    std::snprintf(buffer.data() + 15, buffer.size() - 15, "%u", static_cast<unsigned>(platform::tickCount()));
    return 1;
}

int32_t makeUserId(std::array<char, ScoreClient::kUserIdSize>& buffer) {
    // mended: the draws are seeded, so that installations differ.
    return makeUserId(buffer, platform::randomSeed());
}

}  // namespace net
