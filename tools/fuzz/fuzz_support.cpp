#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/program_reset.h"
#include "core/game_app.h"
#include "core/program.h"
#include "packbuild/data_set.h"
#include "packbuild/pack_writer.h"
#include "platform/headless.h"

namespace fuzz {
namespace {

std::string makeFolder() {
    // Saves sync their file: on a disk that costs milliseconds a run, so
    // memory is the default. libFuzzer may end a timed run without the
    // destructors that remove the folder: the fuzz script points TMPDIR at a
    // folder of its own, which it removes.
    std::error_code error;
    const char* tmpdir = std::getenv("TMPDIR");
    std::string base = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "";
    if (base.empty()) {
        base = std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
    }
    std::string pattern = base + "/ostravel-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "fuzz: cannot make a program folder under %s\n", base.c_str());
        std::abort();
    }
    return pattern + "/";
}

// The folder, removed with everything in it when the process ends.
struct OwnedFolder {
    OwnedFolder() = default;
    OwnedFolder(const OwnedFolder&) = delete;
    OwnedFolder& operator=(const OwnedFolder&) = delete;
    ~OwnedFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    const std::string path = makeFolder();
};

}  // namespace

const std::string& programFolder() {
    static const OwnedFolder folder;
    return folder.path;
}

void placeDemoDataSet(const char* except) {
    static const OwnedFolder demo;
    static const bool written = packbuild::writeDemoDataSet(demo.path);
    if (!written) {
        std::fprintf(stderr, "fuzz: cannot write the demo data set\n");
        std::abort();
    }
    for (const std::string& name : packbuild::demoDataFiles()) {
        std::error_code error;
        if (name != except) {
            std::filesystem::create_hard_link(demo.path + name, programFolder() + name, error);
        }
        if (error) {
            std::fprintf(stderr, "fuzz: cannot link %s: %s\n", name.c_str(), error.message().c_str());
            std::abort();
        }
    }
}

void beginRun() {
    tools::resetProgramState();
    std::srand(1);  // the user identifier is drawn from rand()
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(programFolder(), ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
    platform::headless::setProgramFolder(programFolder());
    core::initModulePaths();
}

void writeProgramFile(const char* name, const uint8_t* data, size_t size) {
    const std::string path = programFolder() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

void writePackFile(const char* name, const uint8_t* data, size_t size) {
    constexpr int kFastestLevel = 1;  // a pack every run: speed over size
    const packbuild::Bytes container =
        packbuild::writePackContainer(packbuild::Bytes(data, data + size), {0, 0}, kFastestLevel);
    writeProgramFile(name, container.data(), container.size());
}

std::vector<uint8_t> readProgramFile(const char* name) {
    std::ifstream in(programFolder() + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void fail(const char* file, int line, const char* condition) {
    std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, condition);
    std::abort();
}

AppScope::AppScope() : app_(core::startGameApp()) {
    if (app_ == nullptr || core::initGameApp(*app_) != 0) {
        std::fprintf(stderr, "fuzz: the application object does not start\n");
        std::abort();
    }
}

AppScope::~AppScope() {
    core::abandonGameApp();
}

}  // namespace fuzz
