#include "platform/internal/posix_support.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace platform::posix {
namespace {

int& instanceSocket() {
    static int fd = -1;
    return fd;
}

// Abstract socket names live outside the file system and vanish with the
// process, so a crashed game never leaves a stale lock behind.
socklen_t instanceAddress(const std::string& name, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string full = name + "-" + std::to_string(getuid());
    const size_t length = std::min(full.size(), sizeof addr.sun_path - 1);
    std::memcpy(addr.sun_path + 1, full.data(), length);  // sun_path[0] = 0: abstract
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

}  // namespace

std::string executableFolder() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            return "./";
        }
        if (static_cast<size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(n));
            const size_t slash = path.rfind('/');
            return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        }
        buffer.resize(buffer.size() * 2);  // no fixed limit on the folder's length
    }
}

bool claimInstance(const std::string& name) {
    sockaddr_un addr{};
    const socklen_t length = instanceAddress(name, addr);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return true;  // no way to tell: run rather than refuse to start
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0) {
        releaseInstance();
        instanceSocket() = fd;
        return true;
    }
    const char request = 'R';
    sendto(fd, &request, 1, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&addr), length);
    close(fd);
    return false;
}

bool takeRaiseRequest() {
    const int fd = instanceSocket();
    if (fd < 0) {
        return false;
    }
    bool raised = false;
    char byte = 0;
    while (recv(fd, &byte, 1, 0) > 0) {
        raised = true;
    }
    return raised;
}

void releaseInstance() {
    int& fd = instanceSocket();
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

}  // namespace platform::posix
