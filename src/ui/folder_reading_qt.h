#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/folder_listing.h"

class QObject;

// One listing of a folder on a thread of its own, handed to `arrived` on the thread of
// `receiver` (the user-interface thread) in batches as the entries come, the last batch with
// `done`. A folder may hang on storage that does not answer (a link into a stalled mount): what
// has come shows meanwhile, and the thread is never waited for, not when the listing is given
// up and not when the program ends.
class FolderReading {
public:
    using Arrived = std::function<void(std::vector<FolderEntry> entries, bool done)>;

    FolderReading(QObject& receiver, const std::string& folder, Arrived arrived);
    // Gives the listing up: nothing more arrives. Its thread ends when its call returns.
    ~FolderReading();
    FolderReading(const FolderReading&) = delete;
    FolderReading& operator=(const FolderReading&) = delete;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};
