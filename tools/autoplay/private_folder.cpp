#include "autoplay/private_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace autoplay {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSaveName = "data.sav";

std::string makeTempFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string pattern = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") + "/autoplay-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace

PrivateFolder::PrivateFolder(const std::string& programFolder) {
    const std::string made = makeTempFolder();
    if (made.empty()) {
        std::fprintf(stderr, "autoplay: cannot make a folder to play in\n");
        return;
    }
    std::error_code error;
    const fs::path source = fs::absolute(programFolder, error);
    for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        const fs::path target = fs::path(made) / entry.path().filename();
        std::error_code ignored;
        // A save that is a regular file is copied; any other (a named
        // pipe, a folder, one that cannot be read) is linked as it is, and
        // the game, which never replaces a save it cannot read, leaves it.
        if (entry.path().filename() == kSaveName && entry.is_regular_file(ignored) &&
            fs::copy_file(entry.path(), target, ignored)) {
            continue;
        }
        fs::remove(target, ignored);
        fs::create_symlink(entry.path(), target, ignored);
    }
    if (error) {
        std::fprintf(stderr, "autoplay: cannot read %s: %s\n", programFolder.c_str(), error.message().c_str());
        fs::remove_all(made, error);
        return;
    }
    path_ = made + "/";
}

PrivateFolder::~PrivateFolder() {
    if (!path_.empty()) {
        std::error_code ignored;
        fs::remove_all(path_, ignored);  // the links go, never what they point at
    }
}

}  // namespace autoplay
