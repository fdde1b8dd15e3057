#include <windows.h>

#include <string_view>

#include "cli/image_name.h"
#include "cli/image_paths.h"
#include "common/wide_text_win32.h"

namespace {

// Closes a search on every way out of it.
class FindHandle {
public:
    explicit FindHandle(HANDLE handle) : handle_(handle) {}
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    ~FindHandle() {
        if (IsOpen()) FindClose(handle_);
    }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring Join(const std::wstring& folder, const wchar_t* name) {
    if (folder.empty()) return name;
    if (IsSeparator(folder.back()) || folder.back() == L':') return folder + name;
    return folder + L'\\' + name;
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

// Calls `visit` for every entry of `folder` but "." and ".."; false with `failure` set when the
// folder cannot be listed.
template <typename Visit>
bool ForEachEntry(const std::wstring& folder, std::string& failure, Visit visit) {
    WIN32_FIND_DATAW entry;
    const FindHandle search(FindFirstFileW(Join(folder, L"*").c_str(), &entry));
    if (!search.IsOpen()) {
        failure = SystemMessage(GetLastError());
        return false;
    }
    do {
        if (!IsDotEntry(entry.cFileName)) visit(entry);
    } while (FindNextFileW(search.Get(), &entry));
    return true;
}

void Search(const std::wstring& folder, std::vector<ImagePath>& found) {
    std::string failure;
    const bool listed = ForEachEntry(folder, failure, [&](const WIN32_FIND_DATAW& entry) {
        const std::wstring path = Join(folder, entry.cFileName);
        if (IsFolder(entry)) {
            if (!IsLink(entry)) Search(path, found);
        } else if (HasImageName(WideToUtf8(entry.cFileName))) {
            found.push_back({WideToUtf8(path), {}});
        }
    });
    if (!listed) found.push_back({WideToUtf8(folder), failure});
}

// Upper case as the system folds it, so that names match the way Explorer and cmd.exe do.
std::wstring Folded(std::wstring_view text) {
    std::wstring folded(text);
    if (!folded.empty()) CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
    return folded;
}

// '*' stands for any run of characters, '?' for exactly one; both sides already folded.
bool Matches(std::wstring_view pattern, std::wstring_view name) {
    std::size_t p = 0, n = 0;
    std::size_t starAt = std::wstring_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::wstring_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

std::vector<ImagePath> ExpandWildcard(const std::wstring& argument) {
    std::size_t split = argument.size();
    while (split > 0 && !IsSeparator(argument[split - 1]) && argument[split - 1] != L':') --split;
    const std::wstring folder = argument.substr(0, split);
    const std::wstring pattern = Folded(std::wstring_view(argument).substr(split));

    std::vector<ImagePath> matches;
    std::vector<std::wstring> folders;
    std::string failure;
    ForEachEntry(folder.empty() ? L"." : folder, failure, [&](const WIN32_FIND_DATAW& entry) {
        if (!Matches(pattern, Folded(entry.cFileName))) return;
        const std::wstring path = folder + entry.cFileName;
        if (!IsFolder(entry)) {
            matches.push_back({WideToUtf8(path), {}});
        } else if (!IsLink(entry)) {
            folders.push_back(path);
        }
    });
    for (const std::wstring& matched : folders) Search(matched, matches);
    if (matches.empty()) return {{WideToUtf8(argument), SystemMessage(ERROR_FILE_NOT_FOUND)}};
    return matches;
}

}  // namespace

std::vector<ImagePath> ExpandImagePath(const std::string& argument) {
    const std::wstring wide = Utf8ToWide(argument);
    if (wide.find_first_of(L"*?") != std::wstring::npos) {
        std::vector<ImagePath> found = ExpandWildcard(wide);
        SortByPath(found);
        return found;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return {{argument, {}}};
    std::vector<ImagePath> found;
    Search(wide, found);
    SortByPath(found);
    return found;
}
