#pragma once

// Why a file is refused as an image, in the program's own words and the same on every
// platform: the systems' own texts for these say less ("No data available", "Access denied.").

// Why a device, pipe, socket or console is refused as an image: reading one could block or
// never end.
inline constexpr const char* kNonRegularFileText =
    "This is not a regular file, so it cannot be read as a firmware image.";

inline constexpr const char* kEmptyFileText = "The file is empty: it holds no firmware image.";

inline constexpr const char* kFolderText = "This is a folder, not a file.";

// An image's length is a 32-bit count.
inline constexpr const char* kTooLargeFileText =
    "The file is larger than 2147483647 bytes, too large for a firmware image.";
