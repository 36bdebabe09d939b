/*
 * Gives a test a uniquely named folder that lives as long as its object, and can make it the
 * program folder. Small helpers write, read and look for files.
 */
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "base/program_folder.h"
#include "platform/headless.h"

namespace testing_support {

TempFolder::TempFolder() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        const auto candidate = base / ("ostravel-test-" + std::to_string(random()));
        // False means the name is already taken, so another is tried; other errors throw, which
        // keeps the loop from spinning.
        if (std::filesystem::create_directory(candidate)) {
            folder = candidate.string() + "/";
            return;
        }
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // A destructor must not throw, so a failed removal is ignored.
    std::filesystem::remove_all(folder, ignored);
}

void TempFolder::useAsProgramFolder() const {
    platform::headless::setProgramFolder(folder);
    // The platform is set first because base takes its value from there.
    base::setProgramFolder(platform::programFolder());
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // ASSERT_TRUE returns from this helper only; the caller carries on after a failure.
    ASSERT_TRUE(out.good()) << path;
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

}  // namespace testing_support
