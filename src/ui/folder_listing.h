#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The file system as the Linux open-file dialog sees it. Names stay the system's bytes, so a
// name that is not UTF-8 is listed, picked and handed back exactly as it is. (The Windows
// dialog is the system's own.)

struct FolderEntry {
    std::string name;  // the entry's own bytes
    bool isFolder = false;
    std::uint64_t size = 0;     // bytes; 0 for a folder
    std::int64_t modified = 0;  // seconds since 1970
};

// Every entry of `folder` but "." and "..", in no order; a link is what it points to (a link
// to nothing is a file). A folder that cannot be read lists nothing.
std::vector<FolderEntry> ListFolder(const std::string& folder);

// The same listing, made in a process of its own: each entry is handed to `found` here as soon
// as it is known, until `found` returns false. A lookup that waits on storage that never
// answers cannot be interrupted, not even by the end of the process that made it; apart, it
// holds up the listing alone, never the program. The entries the folder itself describes come
// first, the links (and entries of no known type) last, so a link into such storage holds up
// only the links after it. `started` is told the listing process's id (killing it ends the
// listing), `ending` when that id is about to be given up; the call waits for that process.
void ListFolderApart(const std::string& folder, const std::function<bool(FolderEntry)>& found,
                     const std::function<void(int process)>& started = {},
                     const std::function<void()>& ending = {});

// Whether the dialog leaves the entry out unless asked for it by name: a dot file, as every
// Unix file dialog does.
bool IsHiddenName(const std::string& name);

// `path` with "." and ".." steps and doubled or trailing slashes resolved in the text, as the
// dialog shows a folder it went to.
std::string NormalPath(const std::string& path);

// The user's home folder: $HOME when it is an absolute path, else the one the system has for
// the user.
std::string HomeFolder();

// Where a dialog handed `initial` opens: `initial` made absolute when it is a folder, otherwise
// `home` (also when the working folder that a relative `initial` hangs from is gone).
std::string AbsoluteFolder(const std::string& initial, const std::string& home);

// `name`, an entry of `folder`, as a path.
std::string JoinedPath(const std::string& folder, const std::string& name);

// The path a name typed in the dialog's name box stands for: an absolute path as it stands,
// "~" and "~/..." under `home`, anything else under the `folder` shown.
std::string PathOfTypedName(const std::string& folder, const std::string& typed,
                            const std::string& home);
