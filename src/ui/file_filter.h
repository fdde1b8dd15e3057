#pragma once

#include <string>
#include <string_view>
#include <vector>

// The open-file dialog's filter, as Windows takes it, read back as entries.
struct FileFilterEntry {
    std::string description;  // shown as it stands: "Firmware (*.Bin)"
    std::string pattern;      // "*.Bin", several separated by ';'
};

// Splits zero-separated pairs of description and pattern; an odd element at the end is
// dropped.
std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter);

// The patterns of a Windows filter, one per ';'-separated element: Windows lists every file for
// "*.*", with or without a dot, so that pattern becomes "*".
std::vector<std::string> NamePatterns(const std::string& windowsPattern);

// Whether `name` (bytes, UTF-8 or not) matches one of `patterns` as Windows matches them
// (MatchesWildcard): without regard to case by Windows' rule, '*' for any run and '?' for any
// one character.
bool MatchesNamePatterns(std::string_view name, const std::vector<std::string>& patterns);

// One of NamePatterns as a Unix glob that matches as Windows would, for a chooser whose globs
// heed case (GTK's): each ASCII letter as both its cases, "*.Bin" as "*.[bB][iI][nN]", and a
// '[', which Windows takes as it stands, as the one-character class that holds it.
std::string CaseBlindGlob(std::string_view pattern);
