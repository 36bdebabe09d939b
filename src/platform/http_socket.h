#pragma once
// One request and its answer over a TCP connection, as the online score
// client needs it: the name lookup, the connection, sending the request
// and receiving the answer all fit in one time limit, so that a service
// that never answers, answers a byte at a time or whose name never
// resolves cannot hold the caller longer than that.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// What the receiver makes of the bytes it has been given so far.
enum class StreamVerdict : uint8_t {
    More,  // the answer is not complete yet
    Done,  // the answer is complete: stop receiving
    Bad,   // the answer cannot be read: stop receiving
};

// Takes the answer as it arrives, in pieces of any size.
class StreamReceiver {
public:
    virtual ~StreamReceiver() = default;
    virtual StreamVerdict take(const uint8_t* bytes, size_t size) = 0;
    // The peer closed its side: the answer ends here.
    virtual StreamVerdict closed() = 0;
};

enum class ExchangeResult : uint8_t {
    Ok,         // the receiver said Done
    NoAddress,  // the host name did not resolve to an IPv4 address
    Connect,    // refused or unreachable
    Send,       // the connection failed while the request went out
    Receive,    // the connection failed while the answer came in
    TimedOut,   // the time limit ran out
    BadAnswer,  // the receiver said Bad
};

// Looks `host` up (a dotted IPv4 address or a name), connects to it on
// `port`, sends the `size` bytes of `request` and hands what comes back to
// `receiver` until it says Done or Bad, all within `timeLimitMs` of real
// time from the call. The connection is closed on every path. Safe to call
// from several threads at once.
ExchangeResult exchangeOverTcp(const std::string& host, uint16_t port, const void* request, size_t size,
                               StreamReceiver& receiver, uint32_t timeLimitMs);

// A seed that differs between processes and calls, from the system's
// random source (the clock and the process id where it has none).
uint64_t randomSeed();

}  // namespace platform
