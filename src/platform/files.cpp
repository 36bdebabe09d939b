// Whole-file reads and crash-safe replacement of the save file, shared by
// every backend.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace platform {
namespace {

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens for reading without blocking on a named pipe or a device; -1 unless
// the path holds a regular file.
int openRegular(const std::string& path, bool& missing) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        return -1;
    }
    struct stat info {};
    missing = false;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// A name that mkstemp makes for `base`: base, a dot, six letters or digits.
bool isTempOf(const std::string& name, const std::string& base) {
    if (name.size() != base.size() + 7 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.') {
        return false;
    }
    for (size_t i = base.size() + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

// A save stopped between making its new file and the rename leaves that
// file behind; the game is the only one that writes there.
void removeStaleTemps(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string base = nameOf(path);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info {};
        const std::string full = folder + (folder.back() == '/' ? "" : "/") + name;
        if (isTempOf(name, base) && lstat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            unlink(full.c_str());
        }
    }
    closedir(dir);
}

}  // namespace

FileRead readFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes) {
    out.clear();
    bool missing = false;
    const int fd = openRegular(path, missing);
    if (fd < 0) {
        return missing ? FileRead::Missing : FileRead::Failed;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || static_cast<uint64_t>(info.st_size) > maxBytes) {
        close(fd);
        return FileRead::Failed;
    }
    out.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            close(fd);
            out.clear();
            return FileRead::Failed;
        }
        if (n == 0) {
            break;  // it shrank while we read: what was there is what we have
        }
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    close(fd);
    return FileRead::Ok;
}

std::FILE* openRegularFile(const std::string& path) {
    bool missing = false;
    const int fd = openRegular(path, missing);
    if (fd < 0) {
        return nullptr;
    }
    // Reads of a regular file never wait; the flag goes for the stream's sake.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

bool replaceFile(const std::string& path, const void* data, size_t size) {
    removeStaleTemps(path);
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        return false;
    }
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size) && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace platform
