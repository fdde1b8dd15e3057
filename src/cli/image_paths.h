#pragma once

#include <string>

#include "inspection/image_file.h"

// What a walk over PATH arguments meets, in order. Either call returning false stops the walk
// at once (the output is lost, say).
class ImagePathVisitor {
public:
    // A file to report, as `path` (UTF-8 on Windows, WTF-8 for a name holding an unpaired
    // surrogate; the bytes of the name on Linux), already opened as `file`, or refused.
    virtual bool Image(const std::string& path, const ImageFile& file) = 0;
    // An entry of a searched folder that could not be examined or entered, a folder that could
    // not be listed, or a pattern that matched nothing, with the platform's description.
    virtual bool Failure(const std::string& path, const std::string& description) = 0;

protected:
    ~ImagePathVisitor() = default;
};

// Walks what one PATH argument names. A folder is searched, with its subfolders but no
// symbolic link (or junction) to a folder, for regular files whose names end in ".bin" in any
// letter case, in the order of their paths compared as bytes; each is given to `visitor` as
// soon as it is found, and memory grows with the largest folder, not with the tree. The depth
// is limited by the system's longest path, not by how many files may be open. Anything else
// is taken as it stands, whatever its name, for the inspection to read or refuse. On Windows a
// last component holding '*' or '?' is matched, case-blind, against the names in its folder,
// as cmd.exe users expect. Returns false when `visitor` stopped the walk.
bool VisitImagePaths(const std::string& argument, ImagePathVisitor& visitor);
