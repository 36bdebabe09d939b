/*
 * Checks the score client's parts without a socket: packing a query into characters, reading
 * replies split at bars, making the user identifier, parsing the server file, composing the
 * request and cutting a response out of its framing. The reply tests put a body into
 * client.request and call one of the read methods, which must leave the client pending unless the
 * reply is of its own kind. The response tests feed wire text to an HttpResponseReader in pieces
 * of several sizes, since the way the bytes arrive must not change the outcome.
 */
#include "net/score_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "net/http_response.h"
#include "net/score_service_settings.h"

namespace {

using net::ScoreClient;

// Expected text is written as six-bit values, 0 to 63, and looked up here, so the cases do not
// depend on the alphabet's order.
std::string alphabetAt(std::initializer_list<int> indices) {
    std::string s;
    for (const int i : indices) {
        s.push_back(net::kQueryAlphabet[i]);
    }
    return s;
}

TEST(EncodeQuery, ReadsEachByteFromItsLowestBitInSixBitGroups) {
    EXPECT_EQ(net::encodeQuery(""), "");
    // 0x41: bits 0-5 give 1, bits 6-7 give 1.
    EXPECT_EQ(net::encodeQuery("A"), alphabetAt({1, 1}));
    // Bit 0 of the first byte is bit 0 of the first group; bit 7 is bit 1 of the second.
    EXPECT_EQ(net::encodeQuery("\x01"), alphabetAt({1, 0}));
    EXPECT_EQ(net::encodeQuery("\x80"), alphabetAt({0, 2}));
    // The second byte's bit 0 is bit 2 of the second group; the last group is padded with zeros.
    EXPECT_EQ(net::encodeQuery(std::string("\x00\x01", 2)), alphabetAt({0, 4, 0}));
    // "abc" = 0x636261 read upward: 33, 9, 54, 24.
    EXPECT_EQ(net::encodeQuery("abc"), alphabetAt({33, 9, 54, 24}));
    EXPECT_EQ(net::encodeQuery("\xff\xff\xff"), alphabetAt({63, 63, 63, 63}));
    // The size is 8n/6 rounded up: 1 byte gives 13/6 = 2 characters, 2 give 21/6 = 3, 3 give 29/6
    // = 4. No filler character is added to reach a multiple of four.
    for (size_t n = 0; n < 40; ++n) {
        EXPECT_EQ(net::encodeQuery(std::string(n, 'q')).size(), (8 * n + 5) / 6) << n << " bytes";
    }
}

TEST(EncodeQuery, TheAlphabetIs64CharactersThatNeedNoEscapingInAQuery) {
    const std::string alphabet = net::kQueryAlphabet;
    ASSERT_EQ(alphabet.size(), 64u);
    EXPECT_EQ(std::set<char>(alphabet.begin(), alphabet.end()).size(), 64u);
    for (const char c : alphabet) {
        // These are the characters a URL query carries as they are, so the encoded fields can be
        // placed after b= without a second encoding.
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~';
        EXPECT_TRUE(unreserved) << c;
    }
}

// ---- Replies ---------------------------------------------------------------

// A client whose last exchange brought `body`.
void replied(ScoreClient& client, const std::string& body) {
    // Pending is the value a refused reply must leave behind. Rows and ranks of an earlier reply
    // are not reset here, so a reused client also shows whether a read clears old values.
    client.status = net::kStatusPending;
    client.request.busy = false;
    client.request.failed = false;
    client.request.hasBody = true;
    client.request.body = body;
}

TEST(ScoreReplies, TheListsOfTheExamples) {
    ScoreClient client;
    // Kind 12 is the top list. With n the rows start right away at the sixth field, three fields
    // each: rank, name and score.
    replied(client, "f|12|x|s|n|1|A|500|2|B|400|");
    client.readTopListReply();
    EXPECT_EQ(client.status, 0);
    ASSERT_EQ(client.rowCount, 2);
    EXPECT_EQ(client.rows[0].rank, 1);
    EXPECT_EQ(client.rows[0].name, "A");
    EXPECT_EQ(client.rows[0].score, 500);
    EXPECT_EQ(client.rows[1].rank, 2);
    EXPECT_EQ(client.rows[1].name, "B");
    EXPECT_EQ(client.rows[1].score, 400);
    EXPECT_EQ(client.ownRank, net::kNotGiven);

    // A negative own rank still has its three fields before the rows.
    replied(client, "f|12|x|s|y|-1|ME|0|1|A|500|");
    client.readTopListReply();
    ASSERT_EQ(client.rowCount, 1);
    EXPECT_EQ(client.rows[0].name, "A");
    EXPECT_EQ(client.ownRank, net::kNotGiven);
    EXPECT_EQ(client.ownScore, net::kNotGiven);

    // The own entry 3, ME, 250 is read apart from the rows, where ME appears again as the third.
    // The line break after the last bar does not count as a row.
    replied(client, "f|12|x|s|y|3|ME|250|1|A|500|2|B|400|3|ME|250|\r\n");
    client.readTopListReply();
    EXPECT_EQ(client.ownRank, 3);
    EXPECT_EQ(client.ownScore, 250);
    ASSERT_EQ(client.rowCount, 3);
    EXPECT_EQ(client.rows[2].name, "ME");

    // Kind 13 has no own-entry word: its rows start directly after the s.
    replied(client, "f|13|x|s|4|C|300|5|D|200|");
    client.readNearbyListReply();
    ASSERT_EQ(client.rowCount, 2);
    EXPECT_EQ(client.rows[0].rank, 4);
    EXPECT_EQ(client.rows[1].name, "D");

    // A list reply without rows is a loaded, empty list; another own-entry word loads nothing.
    replied(client, "f|12|x|s|n|");
    client.readTopListReply();
    EXPECT_EQ(client.status, 0);
    EXPECT_EQ(client.rowCount, 0);
    replied(client, "f|12|x|s|y|");
    client.readTopListReply();
    EXPECT_EQ(client.rowCount, 0);
    replied(client, "f|12|x|s|q|1|A|500|");
    client.readTopListReply();
    EXPECT_EQ(client.status, 0);
    // The previous reply left 0 here, so the read must set the count back itself. Status 0 says
    // the reply was accepted; the count tells a list that is empty from one that was not loaded.
    EXPECT_EQ(client.rowCount, net::kNotGiven);
}

struct ReplyCase {
    const char* name;
    std::function<void(ScoreClient&)> read;
    std::string body;
    int32_t status;
    std::function<void(const ScoreClient&)> check;
};

TEST(ScoreReplies, EachReadTakesOnlyItsOwnKind) {
    const auto readRegister = [](ScoreClient& c) { c.readRegisterReply(); };
    const auto readScore = [](ScoreClient& c) { c.readScoreReply(); };
    const auto rank = [](int32_t r) { return [r](const ScoreClient& c) { EXPECT_EQ(c.submittedRank, r); }; };
    const auto name = [](const char* n) { return [n](const ScoreClient& c) { EXPECT_EQ(c.playerName, n); }; };
    // In a score reply the rank is the number after an r, even behind an l pair; an error's number
    // becomes the status. In a registration the name follows the code, and on a refusal the
    // proposal follows the name: code 5 without a proposal empties the name, while code 2 with no
    // name at all leaves OLD. The NUL case passes its length, 16, because a literal alone would
    // end at the NUL; BO is read although no bar closes it.
    const std::vector<ReplyCase> cases = {
        {"score rank", readScore, "f|0|x|s|r|17|", 0, rank(17)},
        {"score rank after l", readScore, "f|0|x|s|l|3|r|17|", 0, rank(17)},
        {"score without rank", readScore, "f|0|x|s|q|17|", 0, rank(net::kNotGiven)},
        {"score error", readScore, "f|0|x|e|4|", 4, rank(net::kNotGiven)},
        {"a top list read as a score", readScore, "f|12|x|s|r|17|", net::kStatusPending, rank(net::kNotGiven)},
        {"no f", readScore, "g|0|x|s|r|17|", net::kStatusPending, rank(net::kNotGiven)},
        {"neither e nor s", readScore, "f|0|x|k|r|17|", net::kStatusPending, rank(net::kNotGiven)},
        {"register", readRegister, "f|11|x|s|0|ANNA|\r\n", 0, name("ANNA")},
        {"register refused with a proposal", readRegister, "f|11|x|e|5|ANNA|ANNA1|", 5, name("ANNA1")},
        {"register refused without one", readRegister, "f|11|x|e|5|ANNA|", 5, name("")},
        {"new player", readRegister, "f|11|x|e|2|", 2, name("OLD")},
        // mended: an error whose code reads as 0 never reads as success.
        {"error code 0", readRegister, "f|11|x|e|0|ANNA|", net::kStatusPending, name("OLD")},
        {"error without a code", readRegister, "f|11|x|e|", net::kStatusPending, name("OLD")},
        {"kind with trailing letters", readRegister, "f|11z|x|s|0|BOB|", 0, name("BOB")},
        {"body cut by a NUL", readRegister, std::string("f|11|x|s|0|BO\0B|", 16), 0, name("BO")},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScoreClient client;
        // With a name already set, a name kept, replaced or emptied can be told apart.
        client.playerName = "OLD";
        replied(client, c.body);
        c.read(client);
        EXPECT_EQ(client.status, c.status);
        c.check(client);
    }
}

TEST(ScoreReplies, NothingIsReadWhileBusyAfterAFailureOrWithoutABody) {
    for (int i = 0; i < 3; ++i) {
        ScoreClient client;
        replied(client, "f|0|x|s|r|17|");
        // One of the three conditions is wrong each time: busy, failed, then no body. The body
        // itself would give rank 17, as in the table above.
        client.request.busy = i == 0;
        client.request.failed = i == 1;
        client.request.hasBody = i != 2;
        client.readScoreReply();
        EXPECT_EQ(client.status, net::kStatusPending) << i;
        EXPECT_EQ(client.submittedRank, net::kNotGiven) << i;
    }
}

TEST(ScoreReplies, NumbersSaturateAndLongFieldsAreCut) {
    const std::string longName(200, 'N');
    ScoreClient client;
    replied(client, "f|11|x|s|0|" + longName + "|");
    client.readRegisterReply();
    EXPECT_EQ(client.playerName, std::string(net::kNameLimit, 'N'));

    replied(client, "f|0|x|s|r|99999999999999999999999|");
    client.readScoreReply();
    EXPECT_EQ(client.submittedRank, std::numeric_limits<int32_t>::max());
    // One below the smallest int32_t, so it is held at that value. The next case is the smallest
    // value itself, whose digits, 2147483648, do not fit a positive int32_t.
    replied(client, "f|0|x|s|r|-2147483649|");
    client.readScoreReply();
    EXPECT_EQ(client.submittedRank, std::numeric_limits<int32_t>::min());
    replied(client, "f|0|x|s|r|-2147483648|");
    client.readScoreReply();
    EXPECT_EQ(client.submittedRank, std::numeric_limits<int32_t>::min());
    // A leading blank and a plus sign are accepted, and reading stops at the first character after
    // the digits.
    replied(client, "f|0|x|s|r| +42abc|");
    client.readScoreReply();
    EXPECT_EQ(client.submittedRank, 42);
    // Text without digits is a given rank of 0, not kNotGiven.
    replied(client, "f|0|x|s|r|abc|");
    client.readScoreReply();
    EXPECT_EQ(client.submittedRank, 0);

    // 4294967297 is 2 to the 32nd plus 1 and would turn into rank 1 if it were cut to 32 bits
    // instead of clamped.
    replied(client, "f|12|x|s|n|4294967297|" + longName + "|-99999999999|");
    client.readTopListReply();
    ASSERT_EQ(client.rowCount, 1);
    EXPECT_EQ(client.rows[0].rank, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(client.rows[0].name, std::string(net::kFieldLimit, 'N'));
    EXPECT_EQ(client.rows[0].score, std::numeric_limits<int32_t>::min());
}

TEST(ScoreReplies, ALongListIsReadWhole) {
    std::string body = "f|13|x|s|";
    const int rows = 5000;
    for (int i = 1; i <= rows; ++i) {
        body += std::to_string(i) + "|P" + std::to_string(i) + "|" + std::to_string(100000 - i) + "|";
    }
    ScoreClient client;
    replied(client, body + "1|half");  // a row cut short does not count
    client.readNearbyListReply();
    ASSERT_EQ(client.rowCount, rows);
    EXPECT_EQ(client.rows[rows - 1].rank, rows);
    EXPECT_EQ(client.rows[rows - 1].name, "P5000");
    EXPECT_EQ(client.rows[rows - 1].score, 95000);
}

TEST(ReplyFields, FieldsAreTheStretchesBetweenBars) {
    const net::ReplyFields f("a||bc|d");
    EXPECT_EQ(f.barCount(), 3u);
    EXPECT_EQ(f.field(0), "a");
    EXPECT_EQ(f.field(1), "");
    EXPECT_EQ(f.field(2), "bc");
    EXPECT_EQ(f.field(3), "d");
    // A field past the end reads like the empty field 1, so barCount is what tells them apart.
    EXPECT_EQ(f.field(4), "");
    // The second argument caps the length: bc cut to 1 is b.
    EXPECT_EQ(f.field(2, 1), "b");
}

// ---- The user identifier -----------------------------------------------------

bool wellFormedUserId(const std::array<char, ScoreClient::kUserIdSize>& id) {
    // Bounded by the array, so an identifier without its closing NUL gives the full size and is
    // refused below instead of being read past the end.
    const size_t length = strnlen(id.data(), id.size());
    // Fifteen drawn characters and at least one digit of the tick count make 16.
    if (length < 16 || length == id.size()) {
        return false;
    }
    for (size_t i = 0; i < 15; ++i) {
        const char c = id[i];
        if (!((c >= 'a' && c <= 'y') || (c >= '0' && c <= '8'))) {
            return false;
        }
    }
    for (size_t i = 15; i < length; ++i) {
        if (id[i] < '0' || id[i] > '9') {
            return false;
        }
    }
    // The rest must be zeros: the seeded test fills the array with # beforehand, so a byte left
    // unwritten shows.
    return std::all_of(id.begin() + static_cast<std::ptrdiff_t>(length), id.end(), [](char c) { return c == 0; });
}

// The identifiers are compared, never printed: they are the player's key.
TEST(UserId, FifteenLettersAToYOrDigitsZeroToEightThenTheTickCount) {
    std::set<char> seen;
    std::set<std::string> ids;
    for (uint64_t seed = 0; seed < 2000; ++seed) {
        std::array<char, ScoreClient::kUserIdSize> id;
        id.fill('#');
        EXPECT_EQ(net::makeUserId(id, seed), 1);
        ASSERT_TRUE(wellFormedUserId(id)) << "seed " << seed;
        // 2000 identifiers give 30000 draws from 34 characters, enough for an even draw to show
        // each one many times.
        seen.insert(id.begin(), id.begin() + 15);
        // The tick count is left out, since it could make two equal draws look different.
        ids.insert(std::string(id.data(), 15));
    }
    EXPECT_EQ(seen.size(), 34u);  // every letter a-y and digit 0-8, and no "z" or "9"
    EXPECT_EQ(seen.count('z') + seen.count('9'), 0u);
    EXPECT_EQ(ids.size(), 2000u);
}

TEST(UserId, EachNewIdentifierIsDrawnAfresh) {
    std::array<char, ScoreClient::kUserIdSize> a{};
    std::array<char, ScoreClient::kUserIdSize> b{};
    net::makeUserId(a);
    net::makeUserId(b);
    EXPECT_TRUE(wellFormedUserId(a) && wellFormedUserId(b));
    // On a failure this prints the expression, not the two values. The tick counts are left out
    // because they may well be equal.
    EXPECT_TRUE(std::memcmp(a.data(), b.data(), 15) != 0);
}

// ---- The "server" file and the request ---------------------------------------

TEST(ServerFile, TwoWordsTheHostWithAnOptionalPort) {
    using R = net::ServerFileResult;
    struct Case {
        std::string text;
        R result;
        const char* host;
        uint16_t port;
        const char* path;
    };
    // 127 characters is the longest word accepted. Both words are declared before the table
    // because its rows keep pointers into word127.
    const std::string word127(127, 'w');
    const std::string word128(128, 'w');
    // Any run of blanks, tabs or line breaks separates the words, and words after the second are
    // ignored. Without a port 80 is used; a colon demands a number from 1 to 65535 and a host
    // before it. A control character, a NUL or a byte above ASCII makes a word bad.
    const std::vector<Case> cases = {
        {"127.0.0.1 /ope/x.php", R::Ok, "127.0.0.1", 80, "/ope/x.php"},
        {"\n\t scores.example:8035\r\n/x  and more words", R::Ok, "scores.example", 8035, "/x"},
        {"h:65535 /", R::Ok, "h", 65535, "/"},
        {word127 + " " + word127, R::Ok, word127.c_str(), 80, word127.c_str()},
        {word128 + " /x", R::WordTooLong, "", 80, ""},
        {"h " + word128, R::WordTooLong, "", 80, ""},
        {"", R::MissingWord, "", 80, ""},
        {"   h   ", R::MissingWord, "", 80, ""},
        {"h:0 /x", R::BadPort, "", 80, ""},
        {"h:65536 /x", R::BadPort, "", 80, ""},
        {"h:99999999999999999999 /x", R::BadPort, "", 80, ""},
        {"h: /x", R::BadPort, "", 80, ""},
        {":80 /x", R::BadPort, "", 80, ""},
        {"h:8a /x", R::BadPort, "", 80, ""},
        {"h\x01 /x", R::BadWord, "", 80, ""},
        {std::string("h\0g /x", 6), R::BadWord, "", 80, ""},
        {"h /caf\xe9", R::BadWord, "", 80, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        net::ServiceAddress address;
        EXPECT_EQ(net::parseServerFile(c.text, address), c.result);
        // After a failure the address must still be as new, with nothing half filled in: h:0
        // leaves no host although h itself was readable.
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
        EXPECT_EQ(address.path, c.path);
    }
}

TEST(HttpRequestText, TheRequestLineAndTheHostAndNoLongerThanTheLimit) {
    net::ServiceAddress address;
    ASSERT_EQ(net::parseServerFile("127.0.0.1:8035 /ope/x.php", address), net::ServerFileResult::Ok);
    std::string text;
    ASSERT_TRUE(net::buildHttpRequest(address, "b=abc&v=1", text));
    EXPECT_EQ(text, "GET /ope/x.php?b=abc&v=1 HTTP/1.1\r\nHost: 127.0.0.1:8035\r\n\r\n");
    // Nine is the length of b=abc&v=1, so fixed counts everything the request adds around the
    // query; the next query fills the limit to the byte.
    const size_t fixed = text.size() - 9;
    EXPECT_TRUE(net::buildHttpRequest(address, std::string(net::kRequestLimit - fixed, 'q'), text));
    EXPECT_EQ(text.size(), net::kRequestLimit);
    EXPECT_FALSE(net::buildHttpRequest(address, std::string(net::kRequestLimit - fixed + 1, 'q'), text));
    EXPECT_TRUE(text.empty());
    // A space or line break in the query or the path would end the request target early or add a
    // header, so the text is not built.
    EXPECT_FALSE(net::buildHttpRequest(address, "b=x HTTP/1.1\r\nX-Other: 1\r\n", text));
    address.path = "/a b";
    EXPECT_FALSE(net::buildHttpRequest(address, "b=x", text));
}

// The longest request the client composes (the longest name, identifier,
// path and host) still fits.
TEST(HttpRequestText, TheLongestRegistrationFits) {
    ScoreClient client;
    client.playerName = std::string(300, 'N');
    client.userId.fill('u');
    client.userId.back() = '\0';
    // -2147483648 is the longest text an int32_t gives, at 11 characters. Packing then makes the
    // fields a third longer, as each character carries 6 bits instead of 8.
    const std::string fields =
        "f|11|i|-2147483648|n|" + std::string(net::kNameLimit, 'N') + "|u|" + std::string(client.userId.data()) + "|";
    net::ServiceAddress address;
    address.hostWord = std::string(net::kServerWordLimit, 'h');
    address.path = std::string(net::kServerWordLimit, 'p');
    std::string text;
    EXPECT_TRUE(net::buildHttpRequest(address, "b=" + net::encodeQuery(fields) + "&v=1", text));
}

// ---- Reading a response by its framing ----------------------------------------

struct ResponseCase {
    const char* name;
    std::string wire;
    bool closeAfter;  // the peer closes after the bytes
    platform::StreamVerdict verdict;
    // What the reader holds when it stops, also after a failure: a reply cut in its body still has
    // status 200 and the bytes that came.
    int32_t status;
    std::string body;
    net::ReplyFault fault;
};

platform::StreamVerdict feed(net::HttpResponseReader& reader, const ResponseCase& c, size_t piece) {
    platform::StreamVerdict v = platform::StreamVerdict::More;
    for (size_t i = 0; i < c.wire.size() && v == platform::StreamVerdict::More; i += piece) {
        const size_t n = std::min(piece, c.wire.size() - i);
        v = reader.take(reinterpret_cast<const uint8_t*>(c.wire.data() + i), n);
    }
    // The close counts while the reader still wants more: it completes a body that runs to the
    // close and makes other replies CutShort. Without closeAfter, More is returned and fails the
    // comparison, so framing alone must end those replies.
    if (v == platform::StreamVerdict::More && c.closeAfter) {
        v = reader.closed();
    }
    return v;
}

TEST(HttpResponse, ReadByItsFramingInAnyPieces) {
    using V = platform::StreamVerdict;
    using F = net::ReplyFault;
    const std::string big(net::kMaxReplyBodyBytes + 1, 'x');
    const std::string most(net::kMaxReplyBodyBytes, 'x');
    // Chunk sizes are hexadecimal, so A takes ten digits; the ;x=y after a size and the T line
    // after the last chunk are skipped, giving 3 + 10 bytes. A 100 is passed over for the reply
    // behind it, but a 101 is refused. The status stays 0 until a status line is accepted and then
    // survives later faults. A length over the limit is refused on the header alone, before a body
    // byte comes.
    const std::vector<ResponseCase> cases = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, V::Done, 200, "hello", F::None},
        {"length, then more", "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nhello", false, V::Done, 200, "he", F::None},
        {"bare line feeds", "HTTP/1.0 201 Made\nContent-Length:3\n\nabc", false, V::Done, 201, "abc", F::None},
        {"no reason", "HTTP/1.1 200\r\nContent-Length: 1\r\n\r\nz", false, V::Done, 200, "z", F::None},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\nT: 1\r\n\r\n",
         false, V::Done, 200, "abc0123456789", F::None},
        {"chunked wins over a length",
         "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", false,
         V::Done, 200, "ab", F::None},
        {"to the close", "HTTP/1.0 200 OK\r\n\r\nall of it\r\n", true, V::Done, 200, "all of it\r\n", F::None},
        {"interim first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false, V::Done,
         200, "ok", F::None},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, V::Done, 204, "", F::None},
        {"not found: no body read", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc", false, V::Done, 404, "",
         F::None},
        {"the largest body", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(most.size()) + "\r\n\r\n" + most,
         false, V::Done, 200, most, F::None},
        {"cut in the status line", "HTTP/1.1 20", true, V::Bad, 0, "", F::CutShort},
        {"cut in the headers", "HTTP/1.1 200 OK\r\nContent-Le", true, V::Bad, 200, "", F::CutShort},
        {"cut in the body", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc", true, V::Bad, 200, "abc", F::CutShort},
        {"cut in a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", true, V::Bad, 200, "ab",
         F::CutShort},
        {"cut before the last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n", true, V::Bad,
         200, "ab", F::CutShort},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n", false, V::Bad, 0, "", F::Malformed},
        {"HTTP/2", "HTTP/2 200 OK\r\n\r\n", false, V::Bad, 0, "", F::Malformed},
        {"status 99", "HTTP/1.1 099 Odd\r\n", false, V::Bad, 0, "", F::Malformed},
        {"a header without a colon", "HTTP/1.1 200 OK\r\nBroken\r\n\r\n", false, V::Bad, 200, "", F::Malformed},
        {"a folded header", "HTTP/1.1 200 OK\r\nA: b\r\n  c\r\n\r\n", false, V::Bad, 200, "", F::Malformed},
        {"a length of letters", "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\n", false, V::Bad, 200, "", F::Malformed},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", false, V::Bad, 200, "",
         F::Malformed},
        {"a coding we cannot undo", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", false, V::Bad, 200,
         "", F::Malformed},
        {"a switch of protocol", "HTTP/1.1 101 Switching\r\n\r\n", false, V::Bad, 101, "", F::Malformed},
        {"a chunk size of letters", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, V::Bad, 200,
         "", F::Malformed},
        {"a chunk without its line break", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabX\r\n", false,
         V::Bad, 200, "ab", F::Malformed},
        {"a length over the limit", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(big.size()) + "\r\n\r\n",
         false, V::Bad, 200, "", F::TooLarge},
        {"a huge length", "HTTP/1.1 200 OK\r\nContent-Length: 999999999999999999\r\n\r\n", false, V::Bad, 200, "",
         F::TooLarge},
        {"a chunk over the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF1\r\n",
         false, V::Bad, 200, "", F::TooLarge},
        {"to the close, over the limit", "HTTP/1.0 200 OK\r\n\r\n" + big, true, V::Bad, 200,
         big.substr(0, net::kMaxReplyBodyBytes - 0), F::TooLarge},
        {"headers over the limit", "HTTP/1.1 200 OK\r\nX: " + std::string(net::kMaxReplyHeaderBytes, 'h') + "\r\n\r\n",
         false, V::Bad, 200, "", F::TooLarge},
    };
    for (const ResponseCase& c : cases) {
        // The whole text at once, then byte by byte, then in sevens, so that line ends, chunk
        // sizes and headers are split at many places. Each run needs a fresh reader because it
        // keeps its place between takes.
        for (const size_t piece : {c.wire.size() + 1, size_t{1}, size_t{7}}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            net::HttpResponseReader reader;
            EXPECT_EQ(feed(reader, c, piece), c.verdict);
            EXPECT_EQ(reader.status(), c.status);
            EXPECT_EQ(reader.fault(), c.fault);
            // For a body over the limit, how much was kept when the reader gave up may depend on
            // the piece size, so the exact bytes are compared when they came one at a time.
            if (c.fault != net::ReplyFault::TooLarge || piece == 1) {
                EXPECT_EQ(reader.body().size(), c.body.size());
                // Compared as a truth value so that a failure does not print a body as large as
                // the limit.
                EXPECT_TRUE(reader.body() == c.body);
            }
            EXPECT_LE(reader.body().size(), net::kMaxReplyBodyBytes);
        }
    }
}

}  // namespace
