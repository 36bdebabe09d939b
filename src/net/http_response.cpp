/*
 * Parses an HTTP/1.x reply that arrives in pieces of any size. take hands the bytes to the current
 * phase: status line, headers, chunk sizes and trailers are gathered in line, while body bytes go
 * to bodyBytes through appendBody. headersEnd picks how the body's end is found, by chunks, by
 * length or by the connection's close, and closed settles the last case. Progress is held in
 * members, so a piece may end anywhere, even between a CR and its LF. Done and Bad are final:
 * later calls only repeat the verdict.
 */
#include "net/http_response.h"

#include <algorithm>
#include <string_view>

namespace net {
namespace {

using platform::StreamVerdict;

constexpr size_t kMaxChunkLine = 1024;  // a chunk's size with its extensions

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// Folds only A to Z, so the result does not depend on the locale.
bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The characters a header's name may hold.
bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c)) {
        return true;
    }
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

int hexValue(char c) {
    if (isDigit(c)) {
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

}  // namespace

// Returns Bad so that a caller can record the fault and leave in one statement.
StreamVerdict HttpResponseReader::refuse(ReplyFault fault) {
    phase = Phase::Bad;
    faultFound = fault;
    return StreamVerdict::Bad;
}

StreamVerdict HttpResponseReader::verdict() const {
    if (phase == Phase::Done) {
        return StreamVerdict::Done;
    }
    return phase == Phase::Bad ? StreamVerdict::Bad : StreamVerdict::More;
}

// True once line holds a whole line without its ending. A bare LF ends a line too, and at most one
// CR is removed.
bool HttpResponseReader::lineByte(uint8_t byte) {
    if (byte == '\n') {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return true;
    }
    line.push_back(static_cast<char>(byte));
    return false;
}

bool HttpResponseReader::statusLine() {
    // "HTTP/1.x NNN reason"; the reason may be empty or missing.
    const std::string_view s(line);
    // The length is tested first because the indexing up to s[11] relies on it. "HTTP/1.1 200" is
    // the shortest form accepted, at exactly 12 characters.
    if (s.size() < 12 || s.substr(0, 7) != "HTTP/1." || !isDigit(s[7]) || s[8] != ' ' || !isDigit(s[9]) ||
        !isDigit(s[10]) || !isDigit(s[11]) || (s.size() > 12 && s[12] != ' ')) {
        return false;
    }
    const int32_t code = (s[9] - '0') * 100 + (s[10] - '0') * 10 + (s[11] - '0');
    if (code < 100) {
        return false;
    }
    statusCode = code;
    return true;
}

bool HttpResponseReader::headerLine() {
    const std::string_view s(line);
    const size_t colon = s.find(':');
    if (colon == 0 || colon == std::string_view::npos) {
        return false;  // also a folded line, which starts with white space
    }
    const std::string_view name = s.substr(0, colon);
    // A space is no token character, so "Name : value" is refused, as is a folded line that
    // happens to contain a colon.
    if (!std::all_of(name.begin(), name.end(), isTokenChar)) {
        return false;
    }
    const std::string_view value = trim(s.substr(colon + 1));
    if (sameLetters(name, "Content-Length")) {
        // Eighteen digits stay below 10^18, so the sum below cannot overflow 64 bits.
        if (value.empty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), isDigit)) {
            return false;
        }
        uint64_t n = 0;
        for (const char c : value) {
            n = n * 10 + static_cast<uint64_t>(c - '0');
        }
        if (lengthGiven && n != contentLength) {
            return false;  // two lengths that disagree: no way to tell where the body ends
        }
        lengthGiven = true;
        contentLength = n;
    } else if (sameLetters(name, "Transfer-Encoding")) {
        if (!sameLetters(value, "chunked")) {
            return false;  // a body in a coding we cannot undo
        }
        chunked = true;
    }
    return true;
}

void HttpResponseReader::headersEnd() {
    // take leaves its switch right after this call without clearing line, so it has to be emptied
    // here for the next phase.
    line.clear();
    if (statusCode < 200) {
        // An interim response (100 Continue and the like): the real one follows.
        phase = Phase::StatusLine;
        // The interim response's framing must not carry over to the real one. headerBytes is not
        // reset, so all interim responses and the final one share a single header limit.
        chunked = false;
        lengthGiven = false;
        contentLength = 0;
        if (statusCode == 101) {
            refuse(ReplyFault::Malformed);  // a switch of protocol is no answer
        }
        return;
    }
    // A 302 or 404 therefore ends as Done with an empty body, and the caller has to look at the
    // status code. Chunked is tested before the length, so it decides when both are given.
    if (statusCode > 299 || statusCode == 204) {
        phase = Phase::Done;  // no body that we would take
    } else if (chunked) {
        phase = Phase::ChunkSize;
    } else if (lengthGiven) {
        if (contentLength > kMaxReplyBodyBytes) {
            refuse(ReplyFault::TooLarge);
            return;
        }
        left = contentLength;
        phase = left == 0 ? Phase::Done : Phase::Length;
    } else {
        phase = Phase::UntilClose;
    }
}

// Unlike statusLine and headerLine, it records its own fault before returning false. "1A;x" gives
// 1 x 16 + 10 = 26 bytes, and the extension after the semicolon is ignored.
bool HttpResponseReader::chunkSizeLine() {
    const std::string_view s(line);
    size_t i = 0;
    uint64_t size = 0;
    while (i < s.size() && hexValue(s[i]) >= 0) {
        size = size * 16 + static_cast<uint64_t>(hexValue(s[i]));
        // Checked at each digit, so a long row of digits is refused before size can overflow.
        if (size > kMaxReplyBodyBytes) {
            refuse(ReplyFault::TooLarge);
            return false;
        }
        ++i;
    }
    const std::string_view rest = trim(s.substr(i));
    if (i == 0 || (!rest.empty() && rest.front() != ';')) {
        refuse(ReplyFault::Malformed);
        return false;
    }
    if (size > kMaxReplyBodyBytes - bodyBytes.size()) {
        refuse(ReplyFault::TooLarge);
        return false;
    }
    left = size;
    phase = size == 0 ? Phase::Trailers : Phase::ChunkData;
    return true;
}

bool HttpResponseReader::appendBody(const uint8_t* bytes, size_t size) {
    // bodyBytes never grows past the limit, so the subtraction cannot wrap, as adding the sizes
    // might.
    if (size > kMaxReplyBodyBytes - bodyBytes.size()) {
        refuse(ReplyFault::TooLarge);
        return false;
    }
    bodyBytes.append(reinterpret_cast<const char*>(bytes), size);
    return true;
}

StreamVerdict HttpResponseReader::take(const uint8_t* bytes, size_t size) {
    if (phase == Phase::Done || phase == Phase::Bad) {
        return verdict();  // what follows a complete response is not ours
    }
    if (size > kMaxReplyWireBytes - wireBytes) {
        return refuse(ReplyFault::TooLarge);
    }
    wireBytes += size;
    size_t i = 0;
    while (i < size && phase != Phase::Done && phase != Phase::Bad) {
        switch (phase) {
            case Phase::StatusLine:
            case Phase::Headers:
            case Phase::ChunkSize:
            case Phase::ChunkEnd:
            case Phase::Trailers: {
                // Status line, headers and trailers draw on one shared byte count. Chunk lines are
                // limited one by one instead, since a long body may have many of them.
                const bool inHeaders = phase != Phase::ChunkSize && phase != Phase::ChunkEnd;
                if (inHeaders && ++headerBytes > kMaxReplyHeaderBytes) {
                    return refuse(ReplyFault::TooLarge);
                }
                if (!lineByte(bytes[i++])) {
                    if (line.size() > (inHeaders ? kMaxReplyHeaderBytes : kMaxChunkLine)) {
                        return refuse(ReplyFault::TooLarge);
                    }
                    break;
                }
                if (phase == Phase::StatusLine) {
                    if (!statusLine()) {
                        return refuse(ReplyFault::Malformed);
                    }
                    phase = Phase::Headers;
                } else if (phase == Phase::Headers) {
                    if (line.empty()) {
                        headersEnd();
                        break;
                    }
                    if (!headerLine()) {
                        return refuse(ReplyFault::Malformed);
                    }
                } else if (phase == Phase::ChunkSize) {
                    if (!chunkSizeLine()) {
                        return verdict();
                    }
                } else if (phase == Phase::ChunkEnd) {
                    // A chunk's data must be followed directly by a line end; anything else means
                    // the stated size was wrong.
                    if (!line.empty()) {
                        return refuse(ReplyFault::Malformed);
                    }
                    phase = Phase::ChunkSize;
                } else if (line.empty()) {
                    phase = Phase::Done;  // the blank line after the trailers
                }
                line.clear();
                break;
            }
            case Phase::Length:
            case Phase::ChunkData: {
                // left is above 0 in both phases, since a size of 0 skips them, so each pass takes
                // at least one byte and the loop ends.
                const size_t n = static_cast<size_t>(std::min<uint64_t>(left, size - i));
                if (!appendBody(bytes + i, n)) {
                    return verdict();
                }
                i += n;
                left -= n;
                if (left == 0) {
                    phase = phase == Phase::Length ? Phase::Done : Phase::ChunkEnd;
                }
                break;
            }
            case Phase::UntilClose:
                if (!appendBody(bytes + i, size - i)) {
                    return verdict();
                }
                i = size;
                break;
            case Phase::Done:
            case Phase::Bad:
                break;
        }
    }
    return verdict();
}

// The close is a regular end only for a body without chunks or length; in any other unfinished
// phase the reply was cut short.
StreamVerdict HttpResponseReader::closed() {
    if (phase == Phase::UntilClose) {
        phase = Phase::Done;
    } else if (phase != Phase::Done && phase != Phase::Bad) {
        return refuse(ReplyFault::CutShort);
    }
    return verdict();
}

}  // namespace net
