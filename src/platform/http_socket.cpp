/*
 * Sends one request over a fresh TCP connection and feeds the answer to a StreamReceiver, which
 * decides when it is complete. The host is resolved first, then the socket is connected, the
 * request sent and the answer received; the first step that does not return Ok ends the exchange
 * with its own result. A single deadline, fixed at the start, is handed to each step, so time
 * spent in one is lost to the next. The socket is non-blocking, and its waits go through waitFor,
 * which polls until that deadline. A separate function makes random seeds.
 */
#include "platform/http_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left before the deadline, rounded up so that a wait never
// ends just short of it; 0 once it has passed.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
        return 0;
    }
    // poll takes its timeout as an int, so a longer wait is cut to the largest one.
    return left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
}

// A name lookup in flight. The system's lookup has no time limit of its
// own, so it runs on a thread of its own; a caller whose time runs out
// leaves, and the thread finishes later and frees what it shares.
struct Lookup {
    // Guards done, found and address, which the lookup thread writes and resolve reads.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool found = false;
    in_addr address{};
};

void runLookup(const std::shared_ptr<Lookup>& lookup, const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    bool found = false;
    in_addr address{};
    if (getaddrinfo(host.c_str(), nullptr, &hints, &results) == 0) {
        for (const addrinfo* r = results; r != nullptr; r = r->ai_next) {
            if (r->ai_family == AF_INET && r->ai_addrlen >= sizeof(sockaddr_in)) {
                address = reinterpret_cast<const sockaddr_in*>(r->ai_addr)->sin_addr;  // the first address
                found = true;
                break;
            }
        }
        freeaddrinfo(results);
    }
    // Locked only once getaddrinfo has returned. Held during the lookup, the mutex would keep a
    // timed-out resolve from leaving, since wait_until must take it again before it returns.
    const std::lock_guard<std::mutex> hold(lookup->mutex);
    lookup->found = found;
    lookup->address = address;
    lookup->done = true;
    lookup->finished.notify_all();
}

ExchangeResult resolve(const std::string& host, Clock::time_point deadline, in_addr& out) {
    if (inet_pton(AF_INET, host.c_str(), &out) == 1) {
        return ExchangeResult::Ok;
    }
    auto lookup = std::make_shared<Lookup>();
    try {
        // The thread gets its own copies of the pointer and the host name, so both outlive a
        // caller that has timed out.
        std::thread(runLookup, lookup, host).detach();
    } catch (const std::system_error&) {
        return ExchangeResult::NoAddress;
    }
    std::unique_lock<std::mutex> hold(lookup->mutex);
    // The predicate is checked before waiting too, so a lookup that finished before this line is
    // not missed.
    if (!lookup->finished.wait_until(hold, deadline, [&] { return lookup->done; })) {
        return ExchangeResult::TimedOut;
    }
    if (!lookup->found) {
        return ExchangeResult::NoAddress;
    }
    out = lookup->address;
    return ExchangeResult::Ok;
}

class Socket {
public:
    // Non-blocking, so that connect, send and recv return at once and the waiting is left to poll,
    // which can keep the deadline.
    Socket() : fd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (fd >= 0) {
            close(fd);
        }
    }
    const int fd;
};

// Waits until the socket is ready for `events` or the deadline passes.
// 1 ready, 0 timed out, -1 failed.
int waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // Ready also covers an error or a hang-up, which poll reports unasked; the caller's next
        // call on the socket tells which it was.
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, remainingMs(deadline));
        if (n > 0) {
            return 1;
        }
        if (n == 0) {
            return 0;
        }
        // After a signal the loop polls again with the time left worked out afresh, so repeated
        // signals cannot stretch the wait.
        if (errno != EINTR) {
            return -1;
        }
    }
}

ExchangeResult connectTo(const Socket& s, const in_addr& address, uint16_t port, Clock::time_point deadline) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr = address;
    if (connect(s.fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        return ExchangeResult::Ok;
    }
    // An interrupted connect goes on in the background just like one in progress, so both are
    // waited for below.
    if (errno != EINPROGRESS && errno != EINTR) {
        return ExchangeResult::Connect;
    }
    const int ready = waitFor(s.fd, POLLOUT, deadline);
    if (ready == 0) {
        return ExchangeResult::TimedOut;
    }
    // A socket turns writable when its connect fails as well, so SO_ERROR has to tell success from
    // failure.
    int error = 0;
    socklen_t length = sizeof error;
    if (ready < 0 || getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        return ExchangeResult::Connect;
    }
    return ExchangeResult::Ok;
}

ExchangeResult sendAll(const Socket& s, const uint8_t* data, size_t size, Clock::time_point deadline) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return; without it
        // SIGPIPE could end the process. A short count is normal: if 300 of 1000 bytes go out, the
        // next pass sends the other 700.
        const ssize_t n = send(s.fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return ExchangeResult::Send;
        }
        const int ready = waitFor(s.fd, POLLOUT, deadline);
        if (ready == 0) {
            return ExchangeResult::TimedOut;
        }
        if (ready < 0) {
            return ExchangeResult::Send;
        }
    }
    return ExchangeResult::Ok;
}

ExchangeResult receiveAll(const Socket& s, StreamReceiver& receiver, Clock::time_point deadline) {
    std::array<uint8_t, 4096> chunk{};
    for (;;) {
        const ssize_t n = recv(s.fd, chunk.data(), chunk.size(), 0);
        StreamVerdict verdict = StreamVerdict::More;
        if (n > 0) {
            verdict = receiver.take(chunk.data(), static_cast<size_t>(n));
        } else if (n == 0) {
            // The peer has closed its side. A receiver whose answer ends with the connection can
            // still report Done here.
            verdict = receiver.closed();
            if (verdict == StreamVerdict::More) {
                verdict = StreamVerdict::Bad;  // nothing more can come
            }
        } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            const int ready = waitFor(s.fd, POLLIN, deadline);
            if (ready == 0) {
                return ExchangeResult::TimedOut;
            }
            if (ready < 0) {
                return ExchangeResult::Receive;
            }
            continue;
        } else {
            return ExchangeResult::Receive;
        }
        // Looked at before the deadline, so an answer completed by the last chunk counts even if
        // time has just run out.
        if (verdict == StreamVerdict::Done) {
            return ExchangeResult::Ok;
        }
        if (verdict == StreamVerdict::Bad) {
            return ExchangeResult::BadAnswer;
        }
        if (remainingMs(deadline) == 0) {
            return ExchangeResult::TimedOut;  // a peer that never pauses still stops at the deadline
        }
    }
}

}  // namespace

ExchangeResult exchangeOverTcp(const std::string& host, uint16_t port, const void* request, size_t size,
                               StreamReceiver& receiver, uint32_t timeLimitMs) {
    // With a limit of 5000 ms, a lookup that takes 2000 leaves 3000 for connecting, sending and
    // receiving together.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeLimitMs);
    in_addr address{};
    ExchangeResult result = resolve(host, deadline, address);
    if (result != ExchangeResult::Ok) {
        return result;
    }
    // Made only after the address is known, so a failed lookup opens no socket; its destructor
    // closes it on every return below.
    const Socket s;
    if (s.fd < 0) {
        return ExchangeResult::Connect;
    }
    result = connectTo(s, address, port, deadline);
    if (result == ExchangeResult::Ok) {
        result = sendAll(s, static_cast<const uint8_t*>(request), size, deadline);
    }
    if (result == ExchangeResult::Ok) {
        result = receiveAll(s, receiver, deadline);
    }
    return result;
}

uint64_t randomSeed() {
    uint64_t seed = 0;
    // GRND_NONBLOCK makes the call fail instead of waiting for the system's random pool to fill.
    if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof seed)) {
        return seed;
    }
    // No random source yet (early boot): the clock and the process id still
    // differ between installations.
    static std::atomic<uint64_t> calls{0};
    const auto now = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    const auto monotonic = static_cast<uint64_t>(Clock::now().time_since_epoch().count());
    // The shifts spread the clock and the process id over different bits. The call count is
    // multiplied by an odd number, so different counts give different products, and two calls that
    // read the same times still get different seeds.
    seed = now ^ (monotonic << 17) ^ (static_cast<uint64_t>(getpid()) << 40) ^
           (calls.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    return seed;
}

}  // namespace platform
