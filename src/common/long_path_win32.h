#pragma once

#include <string>

// `path` as the wide file API should be given it. A path of MAX_PATH characters or more,
// which the system takes in its plain form only when long paths are turned on, is made
// absolute and given in its `\\?\` form (`\\?\UNC\` for a share), which it takes whatever the
// setting; a shorter one, and one already in the `\\?\` or `\\.\` form, is left as it is.
std::wstring SystemPath(const std::wstring& path);

// Whether `path` starts with `\\?\` or `\\.\`: the '?' and '.' there are part of the form, no
// wildcard and no folder.
bool HasDevicePrefix(const std::wstring& path);
