#pragma once
// Where a run of the runner plays: a folder of its own that links to every
// file of the program folder but holds a copy of the save, so that the
// game's save at the end of a run never touches a player's progress. The
// folder goes when the run ends.

#include <string>

namespace autoplay {

class PrivateFolder {
public:
    // Made from `programFolder`; ok() is false (and a message printed) when
    // the folder cannot be made.
    explicit PrivateFolder(const std::string& programFolder);
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    bool ok() const { return !path_.empty(); }
    // Ends in '/'.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace autoplay
