#pragma once

#include <string>

// Folder questions about paths given as UTF-8 text, answered by the platform's own file API
// or, where the text alone answers them, by the platform's separators ('/', and '\\' too on
// Windows).

// Whether `path` names an existing folder. A path that cannot be examined is not one.
bool IsFolder(const std::string& path);

// The folder that holds `path`, read from the text alone: the path without its last element
// and the separators before it. A root ("/", "C:\", "C:") is its own folder; a bare
// name has none (the empty text). The file system is not consulted.
std::string FolderOf(const std::string& path);

// The last element of `path`: the file's name without its folder, read from the text alone.
std::string FileNameOf(const std::string& path);
