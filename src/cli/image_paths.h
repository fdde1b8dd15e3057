#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A folder to list, as ImagePlace is an image: `path` as reported, opened inside `parent`
// where there is one. `nameAt` is 0 for a folder named directly (a link to a folder is then
// followed, as a user who names one means it); for one found in a folder it is where its
// name starts, and a link in its place is not entered.
struct FolderPlace {
    const std::string& path;
    const std::shared_ptr<const OpenFolder>& parent;
    std::size_t nameAt;
};

// One entry of a folder that the walk visits.
struct WalkEntry {
    enum class Kind : unsigned char { Folder, Image, Unexamined };
    std::string name;
    Kind kind;
    std::string failure;  // for Unexamined: the system's description of why
};

// What a folder holds for the walk: its subfolders, its images and the entries that could not
// be examined, in path order (ComesFirstInPathOrder).
struct FolderListing {
    std::string path;  // as reported
    // Open for opening what it holds inside it; null where the platform opens by path, or
    // while the walk has closed it to spare descriptors.
    std::shared_ptr<const OpenFolder> folder;
    std::vector<WalkEntry> entries;
    // Why it could not be opened or listed to its end, and then no entries; empty when listed.
    std::string failure;
    // Where it stands in the walk's order: the index of its entry in each folder above it,
    // from the top (empty for the folder named directly). Comparing two as sequences compares
    // the order in which the walk enters them.
    std::vector<std::uint32_t> position;
    // The entries before this index have been queued to be listed ahead (OrderedReads keeps
    // it; nothing else reads it).
    std::size_t queuedUpTo = 0;
};

// Lists the folder at `place` into `listing`, replacing what it held (but its position),
// on any thread. A folder that cannot be opened, or listed to its end, gives its failure and
// no entries; throws std::bad_alloc when memory runs out, the system's or the program's.
void ListWalkedFolder(const FolderPlace& place, FolderListing& listing);

// `name` added to the folder's path `path`, after a separator unless it ends in one.
void AppendToPath(std::string& path, std::string_view name);

// Why the walk may not follow `path` further (it is longer than the system takes again), or
// nothing, so that every path reported can be opened as it is printed.
std::optional<std::string> PathRefusal(const std::string& path);

// Opens again, for `listing.folder`, the folder at `path` that the walk closed while it went
// deeper; false with `failure` set when it cannot (it has gone meanwhile, say). Where the
// platform opens by path it does nothing.
bool ReopenFolder(const std::string& path, std::shared_ptr<const OpenFolder>& folder,
                  std::string& failure);

// How many more files this process may hold open at once before the system refuses: the
// walk's folders, the images waiting to be read (each may keep its folder open) and those
// being read. Unlimited where handles are no scarce resource.
std::size_t DescriptorsToSpare();

// What a walk over PATH arguments meets, in order. Any call returning false (or null) stops
// the walk at once (the output is lost, say).
class ImagePathVisitor {
public:
    // A file to report, found or named directly.
    virtual bool Image(const ImagePlace& place) = 0;
    // An entry of a searched folder that could not be examined or entered, a folder that could
    // not be listed, or a pattern that matched nothing, with the platform's description.
    virtual bool Failure(const std::string& path, const std::string& description) = 0;
    // The listing of the folder the walk enters next, at `place`: the folder named directly
    // when `parent` is null, else the entry `index` of `parent`. By default it is listed here
    // and now; a visitor may have listed it ahead, on another thread.
    virtual std::unique_ptr<FolderListing> Enter(FolderListing* parent, std::size_t index,
                                                 const FolderPlace& place);

protected:
    ~ImagePathVisitor() = default;
};

// Walks what one PATH argument names. A folder is searched, with its subfolders but no
// symbolic link (or junction) to a folder, for regular files whose names end in ".bin" in any
// letter case, in the order of their paths compared as bytes; each is given to `visitor` as
// soon as it is found, and memory grows with the largest folder, not with the tree. The depth
// is limited by the system's longest path, not by how many files may be open: folders at
// `foldersKeptOpen` levels and deeper are closed while their subfolders are walked, and
// opened again by path afterwards. Anything else is taken as it stands, whatever its name, for
// the inspection to read or refuse. On Windows a last component holding '*' or '?' is
// matched, case-blind, against the names in its folder, as cmd.exe users expect; those
// characters in an earlier component are taken as they stand, as cmd.exe takes them, and the
// system refuses the name. Returns false when `visitor` stopped the walk.
bool VisitImagePaths(const std::string& argument, ImagePathVisitor& visitor,
                     std::size_t foldersKeptOpen);

// The walk of a folder argument, written once for both platforms (folder_walk.cpp).
bool WalkFolder(const std::string& path, ImagePathVisitor& visitor, std::size_t foldersKeptOpen);
