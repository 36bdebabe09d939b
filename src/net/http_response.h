#pragma once
// Reads an HTTP/1.x response by its framing as it arrives in pieces: the
// status line and the headers, then the body by its Content-Length, in
// chunks, or up to the close of the connection. Everything it keeps is
// bounded; a response that breaks the framing, is larger than the limits or
// ends early is refused.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/http_socket.h"

namespace net {

constexpr size_t kMaxReplyHeaderBytes = 8 * 1024;  // status lines and headers together
constexpr size_t kMaxReplyBodyBytes = 64 * 1024;   // the body, after the chunks are joined
constexpr size_t kMaxReplyWireBytes = 256 * 1024;  // every byte received, the chunk framing included

enum class ReplyFault : uint8_t {
    None,
    Malformed,  // not an HTTP/1.x response, or its framing is broken
    TooLarge,   // over one of the limits above
    CutShort,   // the connection closed before the response was complete
};

class HttpResponseReader : public platform::StreamReceiver {
public:
    platform::StreamVerdict take(const uint8_t* bytes, size_t size) override;
    platform::StreamVerdict closed() override;

    // Done: the response is complete. A status outside 200-299 ends the
    // response after its headers: its body is never read.
    bool done() const { return phase == Phase::Done; }
    int32_t status() const { return statusCode; }  // 0 until the status line is read
    const std::string& body() const { return bodyBytes; }
    ReplyFault fault() const { return faultFound; }

private:
    enum class Phase : uint8_t {
        StatusLine,
        Headers,
        Length,      // contentLength bytes of body left
        UntilClose,  // the body runs to the end of the connection
        ChunkSize,
        ChunkData,
        ChunkEnd,  // the line break after a chunk's data
        Trailers,
        Done,
        Bad,
    };

    platform::StreamVerdict refuse(ReplyFault fault);
    platform::StreamVerdict verdict() const;
    // Adds a byte to the line being read; true once the line is complete
    // (the LF and a CR before it are not kept).
    bool lineByte(uint8_t byte);
    bool statusLine();
    bool headerLine();
    void headersEnd();
    bool chunkSizeLine();
    bool appendBody(const uint8_t* bytes, size_t size);

    Phase phase = Phase::StatusLine;
    ReplyFault faultFound = ReplyFault::None;
    int32_t statusCode = 0;
    std::string line;
    size_t headerBytes = 0;
    size_t wireBytes = 0;
    bool chunked = false;
    bool lengthGiven = false;
    uint64_t contentLength = 0;
    uint64_t left = 0;  // of the body (Length) or of the chunk (ChunkData)
    std::string bodyBytes;
};

}  // namespace net
