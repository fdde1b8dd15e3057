#include <windows.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/image_name.h"
#include "cli/image_paths.h"
#include "common/long_path_win32.h"
#include "common/scoped_handles_win32.h"
#include "common/utf8.h"
#include "common/wide_text_win32.h"
#include "common/wildcard_match.h"

namespace {

// Windows opens every image by its path.
const std::shared_ptr<const OpenFolder> kByPath;

// A name or path in both forms the walk needs: wide for the system, WTF-8 for the report.
struct Name {
    std::wstring wide;
    std::string text;
};

Name NameOf(std::wstring wide) {
    std::string text = Utf16ToWtf8(std::wstring_view(wide));
    return {std::move(wide), std::move(text)};
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

struct Entry {
    Name name;
    bool isFolder;
};

bool InPathOrder(const Entry& a, const Entry& b) {
    return ComesFirstInPathOrder(a.name.text, a.isFolder, b.name.text, b.isFolder, '\\');
}

bool IsDotEntry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

bool IsFolder(const WIN32_FIND_DATAW& entry) {
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Symbolic links and junctions to folders are not entered.
bool IsLink(const WIN32_FIND_DATAW& entry) {
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Calls `keep` for every entry of `folder` but "." and ".."; the system's error code when the
// folder cannot be listed to its end, or 0. The search handle is closed before this returns,
// so a walk holds none open while it goes deeper.
template <typename Keep>
DWORD ForEachEntry(const std::wstring& folder, Keep keep) {
    const std::wstring pattern = folder.empty() ? L"*"
                                 : (IsSeparator(folder.back()) || folder.back() == L':')
                                     ? folder + L"*"
                                     : folder + L"\\*";
    WIN32_FIND_DATAW entry;
    const win32::FindHandle search(FindFirstFileW(SystemPath(pattern).c_str(), &entry));
    if (!search) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? 0 : error;  // a drive with nothing on it
    }
    do {
        if (!IsDotEntry(entry.cFileName)) keep(entry);
    } while (FindNextFileW(search.Get(), &entry));
    const DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES ? 0 : error;
}

// Every entry of the folder `path` the walk visits, in path order; the failure when it cannot
// be listed to its end.
void List(const std::string& path, FolderListing& listing) {
    const DWORD error =
        ForEachEntry(Wtf8ToUtf16<wchar_t>(path), [&](const WIN32_FIND_DATAW& entry) {
            if (IsFolder(entry) && IsLink(entry)) return;
            std::string name = Utf16ToWtf8(std::wstring_view(entry.cFileName));
            if (IsFolder(entry)) {
                listing.entries.push_back({std::move(name), WalkEntry::Kind::Folder, {}});
            } else if (HasImageName(name)) {
                listing.entries.push_back({std::move(name), WalkEntry::Kind::Image, {}});
            }
        });
    if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY) throw std::bad_alloc();
    if (error != 0) {
        listing.entries.clear();
        listing.failure = SystemMessage(error, "Listing the folder");
        return;
    }
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const WalkEntry& a, const WalkEntry& b) {
                  return ComesFirstInPathOrder(a.name, a.kind == WalkEntry::Kind::Folder, b.name,
                                               b.kind == WalkEntry::Kind::Folder, '\\');
              });
}

// Counts what a walk gives its visitor, for a pattern's "nothing matched".
class ReportCounter final : public ImagePathVisitor {
public:
    explicit ReportCounter(ImagePathVisitor& visitor) : visitor_(visitor) {}
    bool Reported() const { return reported_; }

    bool Image(const ImagePlace& place) override {
        reported_ = true;
        return visitor_.Image(place);
    }
    bool Failure(const std::string& path, const std::string& description) override {
        reported_ = true;
        return visitor_.Failure(path, description);
    }
    std::unique_ptr<FolderListing> Enter(FolderListing* parent, std::size_t index,
                                         const FolderPlace& place) override {
        return visitor_.Enter(parent, index, place);
    }

private:
    ImagePathVisitor& visitor_;
    bool reported_ = false;
};

// Whether the last component of `path` is a pattern, as cmd.exe's own commands take one: a
// '*' or '?' before it is part of a name, which the system refuses. The `\\?\` or `\\.\`
// form is no part of a component.
bool HasWildcard(const std::wstring& path) {
    std::size_t last = path.find_last_of(L"\\/:");
    last = last == std::wstring::npos ? 0 : last + 1;
    if (HasDevicePrefix(path)) last = std::max<std::size_t>(last, 4);
    return path.find_first_of(L"*?", last) != std::wstring::npos;
}

bool VisitMatches(const std::wstring& argument, ImagePathVisitor& visitor,
                  std::size_t foldersKeptOpen) {
    std::size_t split = argument.size();
    while (split > 0 && !IsSeparator(argument[split - 1]) && argument[split - 1] != L':') --split;
    const Name folder = NameOf(argument.substr(0, split));
    const std::wstring_view pattern = std::wstring_view(argument).substr(split);

    // Files that match are named directly, whatever their names; folders that match are
    // searched.
    std::vector<Entry> matches;
    const DWORD error =
        ForEachEntry(folder.wide.empty() ? L"." : folder.wide, [&](const WIN32_FIND_DATAW& entry) {
            if (!MatchesWildcard(pattern, std::wstring_view(entry.cFileName))) return;
            if (!IsFolder(entry)) {
                matches.push_back({NameOf(entry.cFileName), false});
            } else if (!IsLink(entry)) {
                matches.push_back({NameOf(entry.cFileName), true});
            }
        });
    std::sort(matches.begin(), matches.end(), InPathOrder);
    ReportCounter counter(visitor);
    for (const Entry& match : matches) {
        std::string path = folder.text;
        AppendToPath(path, match.name.text);
        const bool kept = match.isFolder ? WalkFolder(path, counter, foldersKeptOpen)
                                         : counter.Image({path, kByPath, 0});
        if (!kept) return false;
    }
    if (counter.Reported()) return true;
    // A folder that cannot be listed says why; one that can, that nothing matched.
    return visitor.Failure(
        Utf16ToWtf8(std::wstring_view(argument)),
        SystemMessage(error != 0 ? error : ERROR_FILE_NOT_FOUND, "Listing the folder"));
}

}  // namespace

void ListWalkedFolder(const FolderPlace& place, FolderListing& listing) {
    listing.path = place.path;
    listing.folder.reset();
    listing.entries.clear();
    listing.failure.clear();
    List(place.path, listing);
}

void AppendToPath(std::string& path, std::string_view name) {
    if (!path.empty() && !IsSeparator(path.back()) && path.back() != ':') path += '\\';
    path += name;
}

// A long path is taken in its `\\?\` form.
std::optional<std::string> PathRefusal(const std::string&) { return std::nullopt; }

bool ReopenFolder(const std::string&, std::shared_ptr<const OpenFolder>&, std::string&) {
    return true;
}

ImageFile OpenImage(const ImagePlace& place) { return ImageFile(place.path); }

// Handles are no scarce resource.
std::size_t DescriptorsToSpare() { return std::numeric_limits<std::size_t>::max(); }

bool VisitImagePaths(const std::string& argument, ImagePathVisitor& visitor,
                     std::size_t foldersKeptOpen) {
    const std::wstring wide = Wtf8ToUtf16<wchar_t>(argument);
    if (HasWildcard(wide)) return VisitMatches(wide, visitor, foldersKeptOpen);
    const DWORD attributes = GetFileAttributesW(SystemPath(wide).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return visitor.Image({argument, kByPath, 0});
    return WalkFolder(argument, visitor, foldersKeptOpen);
}
