/*
 * Holds one process-wide folder string and puts it in front of file names; no separator is
 * inserted between the two.
 */
#include "base/program_folder.h"

#include <utility>

namespace base {
namespace {

std::string& folderSlot() {
    static std::string folder;
    return folder;
}

}  // namespace

void setProgramFolder(std::string folder) {
    folderSlot() = std::move(folder);
}

const std::string& programFolder() {
    return folderSlot();
}

std::string programPath(const char* name) {
    return folderSlot() + name;
}

}  // namespace base
