#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "inspection/image_file.h"

// A folder the walk holds open, shared with the reads of the images found in it, so that each
// is opened inside it without resolving the folder's whole path again. Only some platforms
// have one.
class OpenFolder;

// An image the walk found, to be opened by OpenImage on any thread. Valid during the call it
// is given to; a copy of its parts keeps it valid longer.
struct ImagePlace {
    // As reported: UTF-8 on Windows, WTF-8 for a name holding an unpaired surrogate; the
    // bytes of the name on Linux.
    const std::string& path;
    // The folder it is in, or null when `path` alone opens it.
    const std::shared_ptr<const OpenFolder>& folder;
    // Where its name starts in `path`, for opening it inside `folder`.
    std::size_t nameAt;
};

// Opens (or refuses) the image at `place`.
ImageFile OpenImage(const ImagePlace& place);

// How many images may wait to be read or be read at once, beyond what the walk itself holds,
// before the system would run short of open files (each may keep its folder open).
std::size_t ImagesThatMayWait();

// What a walk over PATH arguments meets, in order. Either call returning false stops the walk
// at once (the output is lost, say).
class ImagePathVisitor {
public:
    // A file to report, found or named directly.
    virtual bool Image(const ImagePlace& place) = 0;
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
// as cmd.exe users expect; those characters in an earlier component are taken as they stand,
// as cmd.exe takes them, and the system refuses the name. Returns false when `visitor`
// stopped the walk.
bool VisitImagePaths(const std::string& argument, ImagePathVisitor& visitor);
