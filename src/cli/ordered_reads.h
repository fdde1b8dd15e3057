#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "cli/image_paths.h"
#include "cli/read_work.h"
#include "cli/record_printer.h"

// How many images are read at once, how far the walk may run ahead of the output, and how
// many of the walk's own folders stay open.
struct ReadPlan {
    // Reader threads started at once; with none, the walk reads the images itself until a
    // read waits on its device, and then starts one.
    unsigned readers = 0;
    unsigned mostReaders = 1;  // at most; 1 reads one image after another on the walk's thread
    std::size_t waiting = 1;   // records found but not yet printed, at most
    std::size_t foldersKeptOpen = 16;  // see VisitImagePaths
};

// The plan for `jobs` reads at once, where `descriptors` more files may be open (see
// DescriptorsToSpare) and `memory` more bytes taken, `readerMemory` for each reader (see
// MemoryToSpare, ReaderMemory). 0 chooses: the walk reads while reads are quick (a warm page cache,
// where threads cost more than they overlap); once the system says a read had to wait for its
// device, or two reads or listings in a row were slow, reader threads take over, one for each
// image or folder waiting, up to 64, so that a NAS gets many requests in flight; a first slow
// one starts a first reader. Everything is held to what the open-file limit allows, and the
// readers to half the memory left.
ReadPlan PlanReads(unsigned jobs, std::size_t descriptors, std::size_t memory,
                   std::size_t readerMemory);

// The visitor of a walk that reads what it finds on reader threads as `plan` says, and lists
// the folders the walk will enter next on them too, in the walk's order, while the walk goes
// on; every record reaches `printer` in the walk's order as soon as every record before it
// has, so the bytes are those of one image after another. Memory holds plan.waiting records,
// the walk's own folders, and as many folders listed ahead as the plan has readers. Where a
// thread cannot be had, or memory runs short on one, the run goes on with fewer, down to the
// walk's own thread alone. Stops at once when the output is lost. Every thread started has
// ended when Finish or the destructor returns.
class OrderedReads final : public ImagePathVisitor {
public:
    OrderedReads(const ReadPlan& plan, ReadWork& work, ThreadStarter& threads,
                 RecordPrinter& printer);
    OrderedReads(const OrderedReads&) = delete;
    OrderedReads& operator=(const OrderedReads&) = delete;
    ~OrderedReads();

    bool Image(const ImagePlace& place) override;
    bool Failure(const std::string& path, const std::string& description) override;
    std::unique_ptr<FolderListing> Enter(FolderListing* parent, std::size_t index,
                                         const FolderPlace& place) override;

    // Waits until every record found is printed, or the output is lost (false then).
    bool Finish();

private:
    class Scheduler;
    const std::unique_ptr<Scheduler> scheduler_;
};

// Walks every PATH in `paths` as `plan` says, reading on the system's threads; false when the
// output was lost.
bool ReadInOrder(const std::vector<std::string>& paths, const ReadPlan& plan,
                 RecordPrinter& printer);
