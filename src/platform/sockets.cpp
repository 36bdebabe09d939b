// BSD sockets behind the links' small interface. Every socket is
// non-blocking, so that no call waits unless it says how long.

#include "platform/sockets.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/internal/bluetooth_sockets.h"
#include "platform/link_settings.h"

namespace platform {
namespace {

// Wraps IPv4 TCP and UDP sockets in functions that give -1 on failure and keep the reason in
// lastError, one for each thread, so it must be read on the thread that made the call. Sockets are
// made non-blocking by openSocket and acceptSocket. Where a call may wait, in connectSocket,
// sendAll and receiveWithin, it goes through waitFor with a deadline on the nowMs clock. Endpoints
// are turned to and from the system's form at the edge, by toSockaddr and fromSockaddr.
thread_local int32_t lastError = 0;

// Must follow the failing call directly, since another system call could change errno. Gives -1 so
// that callers can return it as their own result.
int32_t failed() {
    lastError = errno;
    return -1;
}

// The port goes from host to network byte order; the address bytes are already in network order
// and are copied as they stand.
sockaddr_in toSockaddr(const Ipv4Endpoint& endpoint) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(endpoint.port);
    std::memcpy(&addr.sin_addr, endpoint.address.data(), 4);
    return addr;
}

Ipv4Endpoint fromSockaddr(const sockaddr_in& addr) {
    Ipv4Endpoint endpoint;
    std::memcpy(endpoint.address.data(), &addr.sin_addr, 4);
    endpoint.port = ntohs(addr.sin_port);
    return endpoint;
}

// The monotonic clock does not jump when the time of day is set, so deadlines made from it hold.
uint64_t nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// Waits until the socket is ready for `events` or the deadline passes:
// 1 ready, 0 time out, -1 failure.
int32_t waitFor(int32_t socket, short events, uint64_t deadline) {
    for (;;) {
        const uint64_t now = nowMs();
        // A deadline already past still gives one poll without waiting, so a ready socket is found
        // even with a wait of 0. The cap keeps the cast from turning negative, which poll would
        // take as waiting without end.
        const int timeout = now >= deadline ? 0 : static_cast<int>(std::min<uint64_t>(deadline - now, INT_MAX));
        pollfd p{socket, events, 0};
        const int n = poll(&p, 1, timeout);
        if (n < 0 && errno == EINTR) {
            // The time left is worked out again from the fixed deadline, so signals do not
            // lengthen the wait.
            continue;
        }
        if (n < 0) {
            return failed();
        }
        if (n == 0) {
            lastError = ETIMEDOUT;
            return 0;
        }
        // poll reports a descriptor that is not open as an event, not as a failure of its own, so
        // it is turned into one here.
        if ((p.revents & POLLNVAL) != 0) {
            lastError = EBADF;
            return -1;
        }
        return 1;  // an error or a hang-up is found by the call that follows
    }
}

// The flags are set as the socket is made, leaving no moment in which it could block or be
// inherited by a program started from another thread.
int32_t openSocket(int type, int protocol) {
    const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    return fd < 0 ? failed() : fd;
}

}  // namespace

// Nothing has to be started or ended for these sockets, so this and socketsCleanup just report
// success.
int32_t socketsStartup() {
    return 0;
}

int32_t socketsCleanup() {
    return 0;
}

int32_t lastSocketError() {
    return lastError;
}

void setLastSocketError(int32_t error) {
    lastError = error;
}

int32_t openStreamSocket() {
    return openSocket(SOCK_STREAM, IPPROTO_TCP);
}

int32_t openDatagramSocket() {
    return openSocket(SOCK_DGRAM, IPPROTO_UDP);
}

// A negative number is passed over, so the result of a failed open may be given here.
void closeSocket(int32_t socket) {
    if (socket < 0) {
        return;
    }
    // Told while the descriptor is still open: after close the system may give the same number to
    // a new socket.
    bluetooth::socketClosing(socket);
    ::close(socket);
}

int32_t bindSocket(int32_t socket, const Ipv4Endpoint& local, bool shared) {
    const int on = 1;
    // Has to be set before bind, which is when the system looks at it.
    if (shared && setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        return failed();
    }
    const sockaddr_in addr = toSockaddr(local);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 ? 0 : failed();
}

// Tells the port the system chose when the socket was bound to port 0.
int32_t socketName(int32_t socket, Ipv4Endpoint& local) {
    sockaddr_in addr{};
    socklen_t size = sizeof addr;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&addr), &size) != 0 || addr.sin_family != AF_INET) {
        return failed();
    }
    local = fromSockaddr(addr);
    return 0;
}

// Without this option the system refuses datagrams sent to a broadcast address.
int32_t enableBroadcast(int32_t socket) {
    const int on = 1;
    return setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 ? 0 : failed();
}

int32_t listenSocket(int32_t socket) {
    return ::listen(socket, SOMAXCONN) == 0 ? 0 : failed();
}

// Does not wait: with no connection pending it gives -1 and lastError is EAGAIN. The caller owns
// the new socket, and may pass null for from when the peer does not matter.
int32_t acceptSocket(int32_t socket, Ipv4Endpoint* from) {
    sockaddr_in addr{};
    socklen_t size = sizeof addr;
    // On Linux an accepted socket does not take over the listening one's non-blocking flag, so it
    // is asked for again.
    const int fd = accept4(socket, reinterpret_cast<sockaddr*>(&addr), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        return failed();
    }
    if (from != nullptr) {
        *from = addr.sin_family == AF_INET ? fromSockaddr(addr) : Ipv4Endpoint{};
    }
    return fd;
}

// Gives 0 once connected. After -1 the socket is still open and is the caller's to close.
int32_t connectSocket(int32_t socket, const Ipv4Endpoint& to, uint32_t waitMs) {
    const sockaddr_in addr = toSockaddr(to);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
        return 0;
    }
    // EINPROGRESS is the normal answer of a non-blocking connect that needs time; anything else is
    // final.
    if (errno != EINPROGRESS) {
        return failed();
    }
    const int32_t ready = waitFor(socket, POLLOUT, nowMs() + waitMs);
    // A time-out counts as failure too; waitFor has already put ETIMEDOUT or the error in
    // lastError.
    if (ready <= 0) {
        return -1;
    }
    // A socket turns writable when the attempt ends, whether it worked or not. SO_ERROR tells
    // which: 0 for connected, or for instance ECONNREFUSED.
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        return failed();
    }
    if (error != 0) {
        lastError = error;
        return -1;
    }
    return 0;
}

// Looks at all the sockets once, without waiting, and sets readable[i] to 1 or 0 for sockets[i].
// The array must have room for count bytes, and is meaningful only when the result is 0.
int32_t pollReadable(const int32_t* sockets, size_t count, uint8_t* readable) {
    std::vector<pollfd> polls(count);
    for (size_t i = 0; i < count; ++i) {
        // The handset's library refuses a set that holds a socket that is not
        // open; so does this, rather than pass over it.
        if (sockets[i] < 0) {
            lastError = EBADF;
            return -1;
        }
        polls[i] = pollfd{sockets[i], POLLIN, 0};
    }
    int n = 0;
    do {
        n = poll(polls.data(), polls.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        return failed();
    }
    for (size_t i = 0; i < count; ++i) {
        if ((polls[i].revents & POLLNVAL) != 0) {
            lastError = EBADF;
            return -1;
        }
        // A hang-up or an error counts as readable, so that the caller goes on to receive and
        // learns of it there.
        readable[i] = (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 ? 1 : 0;
    }
    return 0;
}

// Gives 0 when every byte was handed to the system. After -1 some bytes may already have gone out,
// and how many is not told, so the stream cannot simply be resumed.
int32_t sendAll(int32_t socket, const void* data, size_t length, uint32_t waitMs) {
    // One deadline for the whole length, not one for each piece.
    const uint64_t deadline = nowMs() + waitMs;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (length > 0) {
        // MSG_NOSIGNAL makes a connection closed by the peer an EPIPE error here instead of a
        // SIGPIPE that would end the process. A send may take a part: of 1000 bytes with 600
        // taken, the next round offers the last 400.
        const ssize_t n = ::send(socket, bytes, length, MSG_NOSIGNAL);
        if (n > 0) {
            bytes += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return failed();
        }
        // Reached when the send buffer is full; waits for room in it.
        if (waitFor(socket, POLLOUT, deadline) <= 0) {
            return -1;
        }
    }
    return 0;
}

// On a stream, 0 means the peer has closed its side; -1 with EAGAIN means that nothing has arrived
// yet.
int32_t receive(int32_t socket, void* buffer, size_t capacity) {
    for (;;) {
        const ssize_t n = ::recv(socket, buffer, capacity, MSG_DONTWAIT);
        if (n >= 0) {
            return static_cast<int32_t>(n);
        }
        if (errno != EINTR) {
            return failed();
        }
    }
}

int32_t receiveWithin(int32_t socket, void* buffer, size_t capacity, uint32_t waitMs) {
    const int32_t ready = waitFor(socket, POLLIN, nowMs() + waitMs);
    // A time-out gives -1 with ETIMEDOUT, which keeps it apart from the 0 of a closed stream.
    return ready <= 0 ? -1 : receive(socket, buffer, capacity);
}

int32_t sendDatagram(int32_t socket, const void* data, size_t length, const Ipv4Endpoint& to) {
    const sockaddr_in addr = toSockaddr(to);
    for (;;) {
        const ssize_t n =
            ::sendto(socket, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        if (n >= 0) {
            return static_cast<int32_t>(n);
        }
        if (errno != EINTR) {
            return failed();
        }
    }
}

// Here 0 is an empty datagram, not an end. A datagram longer than capacity is cut and its rest
// lost. from is written only when one was received.
int32_t receiveDatagram(int32_t socket, void* buffer, size_t capacity, Ipv4Endpoint& from) {
    for (;;) {
        sockaddr_in addr{};
        // Set anew in each round, since recvfrom takes the room from it and writes the used size
        // back.
        socklen_t size = sizeof addr;
        const ssize_t n = ::recvfrom(socket, buffer, capacity, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&addr), &size);
        if (n >= 0) {
            from = addr.sin_family == AF_INET ? fromSockaddr(addr) : Ipv4Endpoint{};
            return static_cast<int32_t>(n);
        }
        if (errno != EINTR) {
            return failed();
        }
    }
}

bool parseIpv4(const std::string& text, std::array<uint8_t, 4>& address) {
    in_addr addr{};
    // Accepts four decimal numbers with dots and no host names; address is untouched when the text
    // is refused.
    if (inet_pton(AF_INET, text.c_str(), &addr) != 1) {
        return false;
    }
    std::memcpy(address.data(), &addr, 4);
    return true;
}

// A name from the link settings goes before the system's own; empty when neither can be had.
std::string hostName() {
    const std::string name = linkSettings().deviceName;
    if (!name.empty()) {
        return name;
    }
    char buffer[256] = {};
    // The last byte is held back and stays zero, so the text is ended even if the system cuts a
    // long name.
    if (gethostname(buffer, sizeof buffer - 1) != 0) {
        return std::string();
    }
    return std::string(buffer);
}

}  // namespace platform
