#pragma once
// IPv4 sockets as the handset's socket library offers them to the links:
// TCP streams, UDP datagrams with broadcast, readiness polls that never
// wait, and sends and receives whose waits are bounded. Sockets are plain
// numbers; kNoSocket is none. A send to a peer that has gone fails with an
// error and never raises a signal. Every socket is closed by closeSocket.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

constexpr int32_t kNoSocket = -1;

// An IPv4 address (in the order it is written, 127.0.0.1 as {127, 0, 0, 1})
// and a port.
struct Ipv4Endpoint {
    std::array<uint8_t, 4> address{};
    uint16_t port = 0;

    bool operator==(const Ipv4Endpoint&) const = default;
};

constexpr Ipv4Endpoint kAnyAddress{{0, 0, 0, 0}, 0};
constexpr std::array<uint8_t, 4> kLoopback = {127, 0, 0, 1};

// The handset's library wants starting and ending around its use; these do
// nothing and answer 0.
int32_t socketsStartup();
int32_t socketsCleanup();
// The error of the last failed call on this thread (an errno value), for logs.
int32_t lastSocketError();

int32_t openStreamSocket();    // TCP; kNoSocket on failure
int32_t openDatagramSocket();  // UDP; kNoSocket on failure
// Closes an open socket; kNoSocket is ignored.
void closeSocket(int32_t socket);

// Binds to the endpoint. A shared port may be bound by other sockets that
// share it too, so that two games on one machine can both answer probes
// (and a listener can bind again at once after another has closed).
// 0 or -1.
int32_t bindSocket(int32_t socket, const Ipv4Endpoint& local, bool shared = true);
int32_t socketName(int32_t socket, Ipv4Endpoint& local);
int32_t enableBroadcast(int32_t socket);
int32_t listenSocket(int32_t socket);
// The next waiting connection (from its sender when asked), or kNoSocket.
int32_t acceptSocket(int32_t socket, Ipv4Endpoint* from);
// Connects, waiting at most waitMs for the other side to answer. 0 or -1.
int32_t connectSocket(int32_t socket, const Ipv4Endpoint& to, uint32_t waitMs);

// Which sockets have data (or a closed connection, or a connection to
// accept) waiting, without waiting: readable[i] answers for sockets[i].
// 0, or -1 when a socket is kNoSocket or not open, or the poll failed.
int32_t pollReadable(const int32_t* sockets, size_t count, uint8_t* readable);
// Sends every byte, waiting at most waitMs in all for room: a send the
// socket takes in part goes on with the rest. 0 when all went, -1 when the
// socket failed or the time ran out (part of the bytes may have gone).
int32_t sendAll(int32_t socket, const void* data, size_t length, uint32_t waitMs);
// What waits, at most capacity bytes, without waiting: the byte count, 0
// when the other side closed the connection, -1 on failure or when nothing
// waits.
int32_t receive(int32_t socket, void* buffer, size_t capacity);
// As receive, waiting at most waitMs for the first byte; -1 when none came.
int32_t receiveWithin(int32_t socket, void* buffer, size_t capacity, uint32_t waitMs);
// One datagram. sendDatagram answers the bytes sent or -1; receiveDatagram
// the bytes taken (a longer datagram is cut) or -1 when none waits.
int32_t sendDatagram(int32_t socket, const void* data, size_t length, const Ipv4Endpoint& to);
int32_t receiveDatagram(int32_t socket, void* buffer, size_t capacity, Ipv4Endpoint& from);

// A dotted IPv4 address such as "127.255.255.255"; false when it is not one.
bool parseIpv4(const std::string& text, std::array<uint8_t, 4>& address);
// This handset's name: the settings' device name, else the machine's host
// name; empty when there is none.
std::string hostName();

}  // namespace platform
