#include "cli/ordered_reads.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <optional>

namespace {

constexpr unsigned kDefaultMostReaders = 64;
// Found but not printed, for each reader: room for the readers to go on past a slow image.
constexpr std::size_t kWaitingPerReader = 4;
// The walk's own folders kept open at most, deep trees aside.
constexpr std::size_t kMostFoldersKeptOpen = 16;

// One record between the walk and the output.
struct Slot {
    enum class State : unsigned char { Queued, Reading, Done };
    State state = State::Done;
    std::string path;
    std::shared_ptr<const OpenFolder> folder;
    std::size_t nameAt = 0;
    // Kept from record to record, with their capacity.
    ImageFields fields;
};

// A folder the walk will enter, to be listed ahead by a reader.
struct ListingJob {
    enum class State : unsigned char { Queued, Listing, Done };
    State state = State::Queued;
    std::string path;
    // Where it was found: weak, so that a folder the walk let go deep down is not held open
    // by what waits to be listed in it; then it is opened by its path.
    std::weak_ptr<const OpenFolder> parent;
    std::size_t nameAt = 0;
    std::unique_ptr<FolderListing> listing;  // once Done
};

// FolderListing::position: ordered as the walk enters the folders.
using Position = std::vector<std::uint32_t>;

void RecordNoMemory(ImageFields& fields) {
    fields.length = 0;
    fields.filled = 0;
    fields.failure = NotEnoughMemoryText();
}

}  // namespace

ReadPlan PlanReads(unsigned jobs, std::size_t descriptors, std::size_t memory,
                   std::size_t readerMemory) {
    ReadPlan plan;
    // A quarter of what may be open goes to the walk's own path, which needs two more besides:
    // the folder it opens next and the image it reads itself.
    plan.foldersKeptOpen = std::clamp<std::size_t>(descriptors / 4, 1, kMostFoldersKeptOpen);
    const std::size_t walk = plan.foldersKeptOpen + 2;
    const std::size_t forReaders = descriptors > walk ? descriptors - walk : 0;
    // Each reader: the records waiting for it, each of which may keep its folder open, the
    // image it reads, and a folder listed ahead.
    constexpr std::size_t perReader = kWaitingPerReader + 2;
    const std::size_t wanted = jobs == 0 ? kDefaultMostReaders : jobs;
    // Half the memory left for the readers: the walk's own thread must always have room to go
    // on alone.
    const std::size_t roomFor = std::min(forReaders / perReader, memory / 2 / readerMemory);
    plan.mostReaders = static_cast<unsigned>(std::max<std::size_t>(std::min(wanted, roomFor), 1));
    plan.readers = jobs == 0 ? 0 : plan.mostReaders;
    plan.waiting = kWaitingPerReader * plan.mostReaders;
    return plan;
}

// The walk feeds it on its own thread; readers list the folders queued ahead and read the
// images queued, each first in the walk's order, and whoever completes the first record not
// yet printed prints every completed one from there. Every member is guarded by mutex_.
class OrderedReads::Scheduler {
public:
    Scheduler(const ReadPlan& plan, ReadWork& work, ThreadStarter& threads, RecordPrinter& printer)
        : work_(work),
          threads_(threads),
          printer_(printer),
          walkMayRead_(plan.readers == 0),
          mostListingsHeld_(plan.mostReaders),
          listingsAhead_(2 * static_cast<std::size_t>(plan.mostReaders)),
          mostReaders_(plan.mostReaders),
          slots_(std::max<std::size_t>(plan.waiting, 1)) {
        const Lock lock(mutex_);
        while (readers_ < plan.readers && StartReader()) {
        }
    }
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler() {
        {
            const Lock lock(mutex_);
            // Left early (memory ran out on the walk's own thread): nothing more is done.
            if (!finished_) lost_ = true;
        }
        End();
    }

    bool Image(const ImagePlace& place) {
        Lock lock(mutex_);
        if (!WaitForAFreeSlot(lock)) return false;
        const std::uint64_t seq = added_;
        Slot& slot = At(seq);
        Retried(lock, [&] {
            slot.path = place.path;
            slot.folder = place.folder;
        });
        slot.nameAt = place.nameAt;
        slot.state = Slot::State::Queued;
        ++added_;
        if (WalkReads()) {
            // While reads are quick the walk reads each image itself: from the page cache a
            // thread of its own would cost more than it overlaps. (So too when no thread
            // can be had.) A reader started meanwhile takes the rest.
            while (WalkReads()) {
                const std::optional<std::uint64_t> next = NextQueuedImage();
                if (!next) break;
                ReadOnWalk(lock, *next);
            }
        } else {
            if (idle_ > 0) work_cv_.notify_one();
            Grow();
        }
        return !lost_;
    }

    bool Failure(const std::string& path, const std::string& description) {
        Lock lock(mutex_);
        if (!WaitForAFreeSlot(lock)) return false;
        const std::uint64_t seq = added_;
        Slot& slot = At(seq);
        Retried(lock, [&] {
            slot.path = path;
            slot.fields.failure = description;
        });
        slot.folder.reset();
        slot.fields.length = 0;
        slot.fields.filled = 0;
        slot.state = Slot::State::Done;
        ++added_;
        if (seq == printed_) PrintReady(lock);
        return !lost_;
    }

    std::unique_ptr<FolderListing> Enter(FolderListing* parent, std::size_t index,
                                         const FolderPlace& place) {
        Position position;
        if (parent != nullptr) {
            position = parent->position;
            position.push_back(static_cast<std::uint32_t>(index));
        }
        Lock lock(mutex_);
        if (lost_) return nullptr;
        // Its next siblings first, while this one is listed or waited for.
        if (parent != nullptr) QueueListingsAhead(*parent, index + 1);
        std::unique_ptr<FolderListing> listing;
        const auto job = listings_.find(position);
        if (job != listings_.end()) {
            while (job->second.state == ListingJob::State::Listing) {
                WaitForReaders(lock);
                if (lost_) return nullptr;
            }
            if (job->second.state == ListingJob::State::Done) {
                listing = std::move(job->second.listing);
                --listingsHeld_;
                entriesHeld_ -= listing->entries.size();
            } else {
                --listingsQueued_;  // not begun: listed here, at once
            }
            listings_.erase(job);
            if (listingsQueued_ > 0 && idle_ > 0) work_cv_.notify_one();
        }
        if (listing == nullptr) listing = ListOnWalk(lock, place, std::move(position));
        QueueListingsAhead(*listing, 0);
        return listing;
    }

    bool Finish() {
        Lock lock(mutex_);
        ended_ = true;
        work_cv_.notify_all();
        while (!lost_ && printed_ < added_) WaitForReaders(lock);
        finished_ = true;
        lock.unlock();
        End();
        return !lost_;
    }

private:
    using Lock = std::unique_lock<std::mutex>;

    Slot& At(std::uint64_t seq) { return slots_[static_cast<std::size_t>(seq % slots_.size())]; }

    // Runs `change` of the walk's own; when memory runs short while readers are left, they are
    // stopped and it runs once more. What fails even then is thrown on.
    template <typename Change>
    void Retried(Lock& lock, Change change) {
        try {
            change();
        } catch (const std::bad_alloc&) {
            if (readers_ == 0) throw;
            StopReaders(lock);
            change();
        }
    }

    // Runs `work` outside the lock, on the walk's thread. When memory runs short while readers
    // are left, they are stopped and it runs once more, alone; false when it ran short even
    // then.
    template <typename Work>
    bool UnlockedOnWalk(Lock& lock, Work work) {
        for (;;) {
            lock.unlock();
            bool done = true;
            try {
                work();
            } catch (const std::bad_alloc&) {
                done = false;
            }
            lock.lock();
            if (done) return true;
            if (readers_ == 0) return false;
            StopReaders(lock);
        }
    }

    // The walk waits for a reader to move on; where none is left, it does the work itself.
    void WaitForReaders(Lock& lock) {
        if (DoLeftOverWork(lock)) return;
        walkWaits_ = true;
        walk_cv_.wait(lock);
        walkWaits_ = false;
    }

    // False when the output is lost.
    bool WaitForAFreeSlot(Lock& lock) {
        while (!lost_ && added_ - printed_ >= slots_.size()) WaitForReaders(lock);
        return !lost_;
    }

    // What no reader is left to do: print what is ready (a reader that ran out of memory
    // while printing left it), read what is queued. Whether there was any.
    bool DoLeftOverWork(Lock& lock) {
        if (!printing_ && printed_ < added_ && At(printed_).state == Slot::State::Done) {
            PrintReady(lock);
            return true;
        }
        if (readers_ > 0) return false;
        const std::optional<std::uint64_t> seq = NextQueuedImage();
        if (!seq) return false;
        ReadOnWalk(lock, *seq);
        return true;
    }

    // Memory ran short on the walk's own thread: every reader ends after what it is doing,
    // and the walk goes on alone.
    void StopReaders(Lock& lock) {
        mostReaders_ = 0;
        work_cv_.notify_all();
        while (readers_ > 0) {
            walkWaits_ = true;
            walk_cv_.wait(lock);
            walkWaits_ = false;
        }
    }

    // The first image queued and not yet taken, now taken.
    std::optional<std::uint64_t> NextQueuedImage() {
        // Everything before the first record not printed is done.
        taken_ = std::max(taken_, printed_);
        while (taken_ < added_ && At(taken_).state != Slot::State::Queued) ++taken_;
        if (taken_ == added_) return std::nullopt;
        return taken_++;
    }

    // The first folder queued to be listed ahead, when there is room to hold its listing:
    // the listings held ahead, made or under way (counted at the entries a folder has had so
    // far), hold no more entries than records may wait, but one however large, so that
    // folders of one image are listed far ahead and large ones a few.
    std::map<Position, ListingJob>::iterator NextListingJob() {
        if (listingsQueued_ == 0 || listingsHeld_ >= MostListingsHeld()) return listings_.end();
        const std::size_t entriesEach =
            foldersListed_ == 0 ? 1 : entriesListed_ / foldersListed_ + 1;
        if (listingsHeld_ > 0 && entriesHeld_ + listingsUnderWay_ * entriesEach >= slots_.size())
            return listings_.end();
        return std::find_if(listings_.begin(), listings_.end(), [](const auto& job) {
            return job.second.state == ListingJob::State::Queued;
        });
    }

    // Queues `listing`'s subfolders from entry `from` on, up to listingsAhead_ entries past it,
    // to be listed by the readers before the walk reaches them. Only where readers are.
    void QueueListingsAhead(FolderListing& listing, std::size_t from) {
        if (readers_ == 0) return;
        const std::size_t end = std::min(listing.entries.size(), from + listingsAhead_);
        std::size_t at = std::max(from, listing.queuedUpTo);
        if (at >= end) return;
        try {
            for (; at < end; ++at) {
                const WalkEntry& entry = listing.entries[at];
                if (entry.kind != WalkEntry::Kind::Folder) continue;
                ListingJob job;
                job.path = listing.path;
                AppendToPath(job.path, entry.name);
                // One the walk will refuse to enter is not listed.
                if (PathRefusal(job.path)) continue;
                job.nameAt = job.path.size() - entry.name.size();
                job.parent = listing.folder;
                Position position = listing.position;
                position.push_back(static_cast<std::uint32_t>(at));
                if (listings_.try_emplace(std::move(position), std::move(job)).second)
                    ++listingsQueued_;
            }
        } catch (const std::bad_alloc&) {
            // Listed ahead no further: the walk lists the rest itself.
        }
        listing.queuedUpTo = at;
        if (listingsQueued_ == 0) return;
        if (idle_ > 0) work_cv_.notify_all();
        Grow();
    }

    // The walk lists the folder itself: nobody had begun it.
    std::unique_ptr<FolderListing> ListOnWalk(Lock& lock, const FolderPlace& place,
                                              Position position) {
        std::unique_ptr<FolderListing> listing;
        ReadWait wait = ReadWait::None;
        const bool listed = UnlockedOnWalk(lock, [&] {
            listing = std::make_unique<FolderListing>();
            wait = work_.ListFolder(place, *listing);
        });
        if (!listed) {
            // As the system says it of a folder it could not open for want of memory.
            listing = std::make_unique<FolderListing>();
            listing->path = place.path;
            listing->failure = NotEnoughMemoryText();
        }
        listing->position = std::move(position);
        CountListed(*listing);
        Note(wait);
        return listing;
    }

    void CountListed(const FolderListing& listing) {
        ++foldersListed_;
        entriesListed_ += listing.entries.size();
    }

    // The walk reads the image queued as `seq` itself.
    void ReadOnWalk(Lock& lock, std::uint64_t seq) {
        Slot& slot = At(seq);
        slot.state = Slot::State::Reading;
        ReadWait wait = ReadWait::None;
        if (!UnlockedOnWalk(lock, [&] {
                wait = work_.ReadImage({slot.path, slot.folder, slot.nameAt}, slot.fields);
                slot.folder.reset();  // its descriptor is free as soon as it is read
            }))
            RecordNoMemory(slot.fields);
        Note(wait);
        Complete(lock, seq);
    }

    // Whether the walk reads the image it finds itself: where there is no reader, and, when
    // the plan leaves the readers to the program, where no reader is at work and the last
    // read was quick, as in a warm part of a tree whose other parts were not in memory.
    bool WalkReads() const {
        return readers_ == 0 || (walkMayRead_ && waitsInARow_ == 0 && busy_ == 0);
    }

    // What the readers learn of their reads, and the walk of its own: after the first that
    // was slow, a first reader; once the system said one had to wait for its device, or two
    // in a row were slow, a reader for every image or folder waiting beside the readers at
    // work, up to the most. A quick one starts the count again. Each read that waited lets
    // that many more be started: a slow one eight, as a network is slow throughout; one from
    // the device two, so that the readers double while the disk stays cold but one page out
    // of memory in a warm tree starts a reader or two, not 64.
    void Note(ReadWait wait) {
        if (wait == ReadWait::None) {
            waitsInARow_ = 0;
            return;
        }
        waitsInARow_ = std::min(waitsInARow_ + (wait == ReadWait::Device ? 2u : 1u), 2u);
        readersAllowed_ =
            std::min(readersAllowed_ + (wait == ReadWait::Device ? 2u : 8u), mostReaders_);
        if (readers_ == 0) StartReader();
        Grow();
    }

    // Folders listed ahead or being listed, at most: while reads wait, one for every reader
    // there may be; while they are quick, a couple, which the walk would soon list itself.
    std::size_t MostListingsHeld() const {
        constexpr std::size_t kWhileQuick = 2;
        return waitsInARow_ >= 2 ? mostListingsHeld_ : std::min(mostListingsHeld_, kWhileQuick);
    }

    // A reader for every piece of work waiting, beside those at work: each of the others
    // takes one piece.
    void Grow() {
        if (waitsInARow_ < 2) return;
        const std::uint64_t images = added_ - std::min(added_, std::max(taken_, printed_));
        const std::size_t listings = std::min(
            listingsQueued_, MostListingsHeld() - std::min(listingsHeld_, MostListingsHeld()));
        const std::uint64_t wanted = busy_ + images + listings;
        while (readers_ < wanted && readersAllowed_ > 0 && StartReader()) --readersAllowed_;
    }

    // A reader that cannot be had leaves the others, or the walk, to do the work.
    bool StartReader() {
        // None once the readers are being joined: the list of threads is no longer ours.
        if (readers_ >= mostReaders_ || joining_) return false;
        ++readers_;
        if (threads_.Start([this] { Read(); })) return true;
        --readers_;
        mostReaders_ = readers_;  // the system has no more to give
        return false;
    }

    // A reader's life: the next folder to list ahead or, failing one, the next image queued,
    // each first in the walk's order, until there is none and the walk has ended.
    void Read() {
        Lock lock(mutex_);
        try {
            for (;;) {
                if (lost_ || readers_ > mostReaders_) break;
                // Once the walk has ended it enters no folder: none is listed ahead.
                if (const auto job = NextListingJob(); !ended_ && job != listings_.end()) {
                    if (!ListAhead(lock, job)) break;
                    continue;
                }
                if (const std::optional<std::uint64_t> seq = NextQueuedImage()) {
                    if (!ReadQueued(lock, *seq)) break;
                    continue;
                }
                if (ended_) break;
                ++idle_;
                work_cv_.wait(lock);
                --idle_;
            }
        } catch (const std::bad_alloc&) {
            // Printing or queueing ran short: what is left, the others or the walk do.
            LeaveForMemory();
        }
        --readers_;
        walk_cv_.notify_one();
    }

    // Memory ran short on this reader: it ends, and no reader is started in its place.
    void LeaveForMemory() {
        mostReaders_ = std::min(mostReaders_, readers_ - 1);
        work_cv_.notify_one();
    }

    // A reader reads the image queued as `seq`; false when it must end.
    bool ReadQueued(Lock& lock, std::uint64_t seq) {
        Slot& slot = At(seq);
        slot.state = Slot::State::Reading;
        ++busy_;
        lock.unlock();
        ReadWait wait = ReadWait::None;
        bool read = true;
        try {
            wait = work_.ReadImage({slot.path, slot.folder, slot.nameAt}, slot.fields);
            slot.folder.reset();
        } catch (const std::bad_alloc&) {
            read = false;
        }
        lock.lock();
        --busy_;
        if (!read) {
            // Read again by another, or by the walk.
            slot.state = Slot::State::Queued;
            taken_ = std::min(taken_, seq);
            LeaveForMemory();
            return false;
        }
        Note(wait);
        Complete(lock, seq);
        return true;
    }

    // A reader lists the folder of `job` ahead of the walk; false when it must end.
    bool ListAhead(Lock& lock, std::map<Position, ListingJob>::iterator job) {
        ListingJob& ahead = job->second;
        ahead.state = ListingJob::State::Listing;
        --listingsQueued_;
        ++listingsHeld_;
        ++listingsUnderWay_;
        std::shared_ptr<const OpenFolder> parent = ahead.parent.lock();
        ++busy_;
        lock.unlock();
        std::unique_ptr<FolderListing> listing;
        ReadWait wait = ReadWait::None;
        try {
            listing = std::make_unique<FolderListing>();
            wait = work_.ListFolder({ahead.path, parent, ahead.nameAt}, *listing);
        } catch (const std::bad_alloc&) {
            listing.reset();
        }
        parent.reset();
        lock.lock();
        --busy_;
        --listingsUnderWay_;
        if (listing == nullptr) {
            // Listed again by another, or by the walk, which may be waiting for it.
            ahead.state = ListingJob::State::Queued;
            ++listingsQueued_;
            --listingsHeld_;
            walk_cv_.notify_one();
            LeaveForMemory();
            return false;
        }
        listing->position = job->first;
        entriesHeld_ += listing->entries.size();
        CountListed(*listing);
        ahead.listing = std::move(listing);
        ahead.state = ListingJob::State::Done;
        if (walkWaits_) walk_cv_.notify_one();
        Note(wait);
        QueueListingsAhead(*ahead.listing, 0);
        return true;
    }

    void Complete(Lock& lock, std::uint64_t seq) {
        At(seq).state = Slot::State::Done;
        if (seq == printed_) PrintReady(lock);
    }

    // Prints every completed record from the first not yet printed, unless another thread is
    // at it; the lock is let go while the output is written. Memory running short while a
    // record is made leaves it unprinted, for another thread, and is thrown on.
    void PrintReady(Lock& lock) {
        if (printing_) return;
        printing_ = true;
        while (!lost_ && printed_ < added_ && At(printed_).state == Slot::State::Done) {
            const std::uint64_t from = printed_;
            std::uint64_t to = from;
            while (to < added_ && At(to).state == Slot::State::Done) ++to;
            lock.unlock();
            bool kept = true;
            std::uint64_t seq = from;
            try {
                for (; kept && seq < to; ++seq) kept = printer_.Print(At(seq).path, At(seq).fields);
            } catch (const std::bad_alloc&) {
                lock.lock();
                printed_ = seq;
                printing_ = false;
                throw;
            }
            lock.lock();
            printed_ = to;
            if (!kept) {
                // Every later word would be lost too: the walk and the readers stop.
                lost_ = true;
                work_cv_.notify_all();
                walk_cv_.notify_all();
            } else if (walkWaits_ && added_ - printed_ <= slots_.size() / 2) {
                walk_cv_.notify_one();
            }
        }
        printing_ = false;
    }

    // Lets every reader end and joins them.
    void End() {
        {
            const Lock lock(mutex_);
            ended_ = true;
            joining_ = true;
            work_cv_.notify_all();
        }
        threads_.JoinAll();
    }

    ReadWork& work_;
    ThreadStarter& threads_;
    RecordPrinter& printer_;
    const bool walkMayRead_;              // the plan started no reader: see WalkReads
    const std::size_t mostListingsHeld_;  // see MostListingsHeld: each holds its folder open
    const std::size_t listingsAhead_;     // how far past the walk a listing's entries are queued
    std::mutex mutex_;
    std::condition_variable work_cv_;  // work queued, fewer readers wanted, or the end
    std::condition_variable walk_cv_;  // records printed, a folder listed, a reader gone, the loss
    unsigned mostReaders_;             // lowered where threads or memory ran short
    unsigned readers_ = 0;             // running
    unsigned idle_ = 0;                // readers waiting for work
    unsigned busy_ = 0;                // readers reading or listing
    unsigned waitsInARow_ = 0;         // reads that waited, in a row; 2 for the system's word
    unsigned readersAllowed_ = 0;      // more that reads which waited let Grow start
    std::vector<Slot> slots_;          // a ring: the record numbered n sits at n % size
    std::uint64_t added_ = 0;          // records found
    std::uint64_t taken_ = 0;          // no image before it waits for a reader
    std::uint64_t printed_ = 0;        // records printed
    std::map<Position, ListingJob> listings_;  // folders to list ahead, in the walk's order
    std::size_t listingsQueued_ = 0;
    std::size_t listingsHeld_ = 0;
    std::size_t entriesHeld_ = 0;  // in the listings made ahead and not yet taken
    std::size_t listingsUnderWay_ = 0;
    std::size_t foldersListed_ = 0;  // by anyone, and the entries they had
    std::size_t entriesListed_ = 0;
    bool printing_ = false;
    bool walkWaits_ = false;
    bool ended_ = false;     // the walk has found everything
    bool finished_ = false;  // and everything was printed
    bool joining_ = false;   // no reader is started any more
    bool lost_ = false;      // the output is lost
};

OrderedReads::OrderedReads(const ReadPlan& plan, ReadWork& work, ThreadStarter& threads,
                           RecordPrinter& printer)
    : scheduler_(std::make_unique<Scheduler>(plan, work, threads, printer)) {}

OrderedReads::~OrderedReads() = default;

bool OrderedReads::Image(const ImagePlace& place) { return scheduler_->Image(place); }

bool OrderedReads::Failure(const std::string& path, const std::string& description) {
    return scheduler_->Failure(path, description);
}

std::unique_ptr<FolderListing> OrderedReads::Enter(FolderListing* parent, std::size_t index,
                                                   const FolderPlace& place) {
    return scheduler_->Enter(parent, index, place);
}

bool OrderedReads::Finish() { return scheduler_->Finish(); }

bool ReadInOrder(const std::vector<std::string>& paths, const ReadPlan& plan,
                 RecordPrinter& printer) {
    SystemReadWork work;
    SystemThreads threads;
    OrderedReads reads(plan, work, threads, printer);
    for (const std::string& path : paths) {
        if (!VisitImagePaths(path, reads, plan.foldersKeptOpen)) break;
    }
    return reads.Finish();
}
