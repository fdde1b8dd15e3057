#pragma once

#include <string>
#include <vector>

// The open-file dialog's filter, as Windows takes it, read back as entries.
struct FileFilterEntry {
    std::string description;  // shown as it stands: "Firmware (*.Bin)"
    std::string pattern;      // "*.Bin", several separated by ';'
};

// Splits zero-separated pairs of description and pattern; an odd element at the end is
// dropped.
std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter);

// The patterns of a Windows filter, as a case-blind Unix name filter needs them: Windows lists
// every file for "*.*", with or without a dot, so that pattern becomes "*".
std::vector<std::string> UnixNamePatterns(const std::string& windowsPattern);
