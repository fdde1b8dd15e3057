#pragma once

// Why a device, pipe, socket or console is refused as an image: reading one could block or
// never end.
inline constexpr const char* kNonRegularFileText =
    "This is not a regular file, so it cannot be read as a firmware image.";
