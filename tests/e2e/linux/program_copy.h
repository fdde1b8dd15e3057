#pragma once

#include <filesystem>

#include "temp_folder.h"

// A copy of a built program that another user can run. The build tree may lie in a folder
// only its owner can enter (a clone in a private home, as root's and every new user's home is),
// so a test that runs the program as another user runs this copy, in a folder of its own that
// anyone may enter, whatever the umask.
class ProgramCopy {
public:
    explicit ProgramCopy(const std::filesystem::path& program)
        : path_(folder_.Path() / program.filename()) {
        using std::filesystem::perms;
        const perms open = perms::owner_all | perms::group_read | perms::group_exec |
                           perms::others_read | perms::others_exec;
        std::filesystem::permissions(folder_.Path(), open);
        std::filesystem::copy_file(program, path_);
        std::filesystem::permissions(path_, open);
    }

    const std::filesystem::path& Path() const { return path_; }

private:
    TempFolder folder_;
    std::filesystem::path path_;
};
