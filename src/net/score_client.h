#pragma once
// The online score client that GameApp holds: it registers the player's
// online name, submits a score and fetches the top of the ranking and the
// entries around the player from the score service. Each send operation is
// one HTTP exchange that blocks its caller (the game thread) until the
// answer is in or the time limit has run out; the matching read operation
// then reads the answer, and resetHttpRequest makes the client ready for
// the next one. Blocking keeps the client's fields in one thread, where the
// screens draw them, without a lock; on loopback an exchange takes about a
// millisecond, and the time limit bounds what a slow service can cost.
//
// The user identifier is the player's key to the service: it travels,
// encoded, in every request and is never written to any log.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/alloc_hooks.h"
#include "net/http_response.h"

namespace net {

constexpr int32_t kNotGiven = -666666;    // a count, rank or score the service has not given
constexpr int32_t kStatusPending = -100;  // no valid reply read (yet)

constexpr size_t kNameLimit = 127;        // characters of the player's online name
constexpr size_t kFieldLimit = 63;        // characters of any other field taken from a reply
constexpr size_t kServerWordLimit = 127;  // characters of each word of the "server" file
constexpr size_t kRequestLimit = 1023;    // bytes of a request on the wire
// The whole of one exchange: name lookup, connection, request and answer.
constexpr uint32_t kExchangeTimeLimitMs = 4000;

// The request kinds, by their field "f".
enum class ScoreRequest : int32_t {
    Score = 0,
    Register = 11,
    TopList = 12,
    NearbyList = 13,
};

// Why the last exchange failed; never shown to the player, who sees the
// same message for all of them.
enum class HttpFailure : uint8_t {
    None,
    NoServiceUrl,
    NoServerFile,    // missing or unreadable
    BadServerFile,   // fewer than two words, a word too long, or a bad port
    RequestTooLong,  // over kRequestLimit (or not a request line): not sent
    NoAddress,
    Connect,
    Send,
    Receive,
    TimedOut,
    BadReply,    // see HttpRequest::replyFault
    HttpStatus,  // a status outside 200-299
};

// The one request and its answer.
struct HttpRequest {
    bool busy = false;    // an exchange is under way
    bool failed = false;  // the last exchange brought no reply
    std::string urlText;  // the service's URL, "?" and the query of the last request
    bool hasBody = false;
    std::string body;  // the reply's body when hasBody; c_str() ends it with a NUL
    HttpFailure failure = HttpFailure::None;
    ReplyFault replyFault = ReplyFault::None;
    int32_t httpStatus = 0;  // of the last response; 0 without one
};

// Where the "server" file sends the requests.
struct ServiceAddress {
    std::string hostWord;  // the file's first word, as the Host header carries it
    std::string host;      // without its ":port"
    uint16_t port = 80;
    std::string path;
};

enum class ServerFileResult : uint8_t {
    Ok,
    Missing,      // or not a regular file
    Unreadable,   // or larger than kMaxServerFileBytes
    MissingWord,  // fewer than two words
    WordTooLong,  // a word over kServerWordLimit characters
    BadWord,      // a control character or one above 126 in a word
    BadPort,      // a ":port" that is not 1 to 65535
};

constexpr size_t kMaxServerFileBytes = 16 * 1024;

// The host word and the path from the text of a "server" file: two words
// separated by white space; the host may end in ":port", a plain host
// means port 80. Whatever follows the second word is not read.
ServerFileResult parseServerFile(std::string_view text, ServiceAddress& out);
// The same from "server" in the program folder.
ServerFileResult readServerFile(ServiceAddress& out);

// The request line and the Host header, nothing else; false (and out
// empty) when it would be longer than kRequestLimit bytes or a part of it
// holds a space, a control character or one above 126.
bool buildHttpRequest(const ServiceAddress& address, std::string_view query, std::string& out);

// One exchange with the service of the "server" file: 1 when a response
// with a status of 200-299 came in whole within timeLimitMs (its body, when
// not empty, in request.body), 0 on any failure (request.failure says
// which). baseUrl must not be empty and goes into urlText only.
int32_t httpGet(HttpRequest& request, std::string_view query, std::string_view baseUrl, uint32_t timeLimitMs);

// The bytes of `text` as one stream of bits, each byte from its lowest bit
// up, cut into 6-bit groups (the first bit the group's lowest; the last
// group filled with zero bits), each group replaced by its character of
// kQueryAlphabet: ceil(8n / 6) characters for n bytes.
std::string encodeQuery(std::string_view text);

// The fields of a reply: the stretches between "|" characters, found in
// one pass. The text ends at its first NUL.
class ReplyFields {
public:
    explicit ReplyFields(std::string_view text);
    // Field n cut to `limit` characters; empty when the reply has no field n.
    std::string_view field(size_t n, size_t limit = kFieldLimit) const;
    // Field n (cut to kFieldLimit) as a decimal number: an optional sign and
    // the digits that follow it, saturated to the range of int32_t; 0
    // without digits.
    int32_t number(size_t n) const;
    size_t barCount() const { return bars.size(); }

private:
    std::string_view text;
    std::vector<uint32_t> bars;  // where each "|" stands
};

struct ScoreRow {
    int32_t rank = 0;
    std::string name;  // at most kFieldLimit characters
    int32_t score = 0;
};

class ScoreClient : public base::HookAllocated {
public:
    static constexpr size_t kUserIdSize = 128;

    ScoreClient();

    // The send operations: each composes its request and performs the
    // exchange before it returns. status is kStatusPending until the
    // matching read operation has read a valid reply.
    void sendRegister();  // the name in playerName (may be empty) and the user identifier
    void sendScore(int32_t score);
    void requestTopList();  // 20 rows
    void requestNearbyList(int32_t count);

    // The read operations: each reads the body of the last exchange as its
    // request's reply, and does nothing while a request is busy, after a
    // failed one or without a body. status becomes 0 on success, the
    // service's code (never 0) on an error reply, and stays kStatusPending
    // for anything else.
    void readRegisterReply();
    void readScoreReply();
    void readTopListReply();
    void readNearbyListReply();

    // Forgets the last exchange: no body, busy and failed cleared.
    void resetHttpRequest();
    // No list loaded: no rows, rowCount, ownRank and ownScore kNotGiven.
    void clearScoreList();
    bool userIdEmpty() const { return userId[0] == '\0'; }

    int32_t gameId;
    int32_t rowCount = kNotGiven;  // rows of the loaded list; kNotGiven when none is loaded
    std::vector<ScoreRow> rows;
    int32_t ownRank = kNotGiven;  // the player's own entry from the last top list
    int32_t ownScore = kNotGiven;
    std::string serviceUrl;
    std::string playerName;             // the player's online name, at most kNameLimit characters
    int32_t submittedRank = kNotGiven;  // what the service made of the last score
    int32_t status = 0;
    std::array<char, kUserIdSize> userId{};  // zero-terminated
    HttpRequest request;
    uint32_t timeLimitMs = kExchangeTimeLimitMs;

private:
    void perform(ScoreRequest kind, const std::string& fields);
    // The reply's fields when it is a reply to `kind` that may be read now.
    std::optional<ReplyFields> replyTo(ScoreRequest kind) const;
    // Field 3 "e" or "s": status set; false when it is neither.
    bool readOutcome(ScoreRequest kind, const ReplyFields& fields);
    // The rows from field firstRow on, three fields each.
    void readList(const ReplyFields& fields, size_t firstRow);
};

// Fills `buffer` (cleared first) with a new user identifier: 15 characters,
// each a letter "a" to "y" or a digit "0" to "8", then the tick count in
// decimal. The draws come from a stream seeded from the system's random
// source, so that no two installations share one; 1.
int32_t makeUserId(std::array<char, ScoreClient::kUserIdSize>& buffer);
// The same from a stream seeded with `seed`.
int32_t makeUserId(std::array<char, ScoreClient::kUserIdSize>& buffer, uint64_t seed);

}  // namespace net
