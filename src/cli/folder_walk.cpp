#include <new>

#include "cli/image_paths.h"

std::unique_ptr<FolderListing> ImagePathVisitor::Enter(FolderListing* parent, std::size_t index,
                                                       const FolderPlace& place) {
    auto listing = std::make_unique<FolderListing>();
    if (parent != nullptr) {
        listing->position = parent->position;
        listing->position.push_back(static_cast<std::uint32_t>(index));
    }
    try {
        ListWalkedFolder(place, *listing);
    } catch (const std::bad_alloc&) {
        // Said as the system says it of a folder it could not open for want of memory.
        listing->entries.clear();
        listing->failure = NotEnoughMemoryText();
    }
    return listing;
}

namespace {

// One folder argument's walk, depth first, each folder's entries in path order.
class FolderWalk {
public:
    FolderWalk(ImagePathVisitor& visitor, std::size_t foldersKeptOpen)
        : visitor_(visitor), foldersKeptOpen_(foldersKeptOpen) {}

    bool Walk(const std::string& path) {
        path_ = path;
        const std::shared_ptr<const OpenFolder> none;
        const std::unique_ptr<FolderListing> listing = visitor_.Enter(nullptr, 0, {path_, none, 0});
        return listing != nullptr && Search(*listing, 0);
    }

private:
    // Walks the folder at path_, listed as `listing`; path_ is as it was on return.
    bool Search(FolderListing& listing, std::size_t depth) {
        if (!listing.failure.empty()) return visitor_.Failure(path_, listing.failure);
        const std::size_t length = path_.size();
        bool closed = false;
        for (std::size_t index = 0; index < listing.entries.size(); ++index) {
            path_.resize(length);
            // Closed while a subfolder was walked: opened again by its path. One that has
            // gone meanwhile is reported, and the walk goes on past it.
            if (closed) {
                std::string failure;
                if (!ReopenFolder(path_, listing.folder, failure))
                    return visitor_.Failure(path_, failure);
                closed = false;
            }
            AppendToPath(path_, listing.entries[index].name);
            if (!Visit(listing, index, depth, closed)) return false;
        }
        path_.resize(length);
        return true;
    }

    // `closed` is set when the walk closed `listing`'s folder to go deeper.
    bool Visit(FolderListing& listing, std::size_t index, std::size_t depth, bool& closed) {
        const WalkEntry& entry = listing.entries[index];
        if (entry.kind == WalkEntry::Kind::Unexamined)
            return visitor_.Failure(path_, entry.failure);
        if (const std::optional<std::string> refusal = PathRefusal(path_))
            return visitor_.Failure(path_, *refusal);
        const std::size_t nameAt = path_.size() - entry.name.size();
        if (entry.kind == WalkEntry::Kind::Image)
            return visitor_.Image({path_, listing.folder, nameAt});

        const std::unique_ptr<FolderListing> inner =
            visitor_.Enter(&listing, index, {path_, listing.folder, nameAt});
        if (inner == nullptr) return false;
        // Deep down, the folders above are let go while this one is walked, so that no depth
        // runs out of descriptors; the images of it still waiting keep it open meanwhile.
        if (depth + 1 >= foldersKeptOpen_ && listing.folder != nullptr) {
            listing.folder.reset();
            closed = true;
        }
        return Search(*inner, depth + 1);
    }

    ImagePathVisitor& visitor_;
    const std::size_t foldersKeptOpen_;
    std::string path_;
};

}  // namespace

bool WalkFolder(const std::string& path, ImagePathVisitor& visitor, std::size_t foldersKeptOpen) {
    return FolderWalk(visitor, foldersKeptOpen).Walk(path);
}
