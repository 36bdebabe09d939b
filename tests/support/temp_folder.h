#pragma once
// A fresh folder for one test's files, removed with everything in it.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    // The folder, ending in '/'.
    const std::string& path() const { return folder; }
    std::string file(const std::string& name) const { return folder + name; }

    // Makes this folder the game's program folder.
    void useAsProgramFolder() const;

private:
    std::string folder;
};

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::string& path);
bool fileExists(const std::string& path);

}  // namespace testing_support
