#include "cli/ordered_reads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "cli/image_paths.h"

namespace {

constexpr unsigned kDefaultMostReaders = 64;
// Found but not printed, for each reader: room for the readers to go on past a slow image.
constexpr std::size_t kWaitingPerReader = 4;
// A read that took this long waited on its device or network; from the page cache one takes
// a few microseconds.
constexpr std::chrono::microseconds kWaitedRead{500};
constexpr unsigned kWaitedReadsInARow = 2;

// One record between the walk and the output.
struct Slot {
    enum class State : unsigned char { Queued, Reading, Done };
    State state = State::Done;
    std::string path;
    std::shared_ptr<const OpenFolder> folder;
    std::size_t nameAt = 0;
    // Kept from record to record, with their room.
    ImageFields fields;
};

// The walk feeds it on its own thread; readers take the queued images in order, and whoever
// completes the first record not yet printed prints every completed one from there.
class OrderedReads final : public ImagePathVisitor {
public:
    OrderedReads(const ReadPlan& plan, RecordPrinter& printer)
        : mostReaders_(plan.mostReaders),
          printer_(printer),
          slots_(std::max<std::size_t>(plan.waiting, 1)) {
        readers_.reserve(plan.mostReaders);
        const Lock lock(mutex_);
        for (unsigned started = 0; started < plan.readers; ++started) StartReader();
    }
    OrderedReads(const OrderedReads&) = delete;
    OrderedReads& operator=(const OrderedReads&) = delete;
    ~OrderedReads() { End(); }

    bool Image(const ImagePlace& place) override {
        Lock lock(mutex_);
        if (!WaitForRoom(lock)) return false;
        const std::uint64_t seq = added_++;
        Slot& slot = At(seq);
        slot.path = place.path;
        slot.folder = place.folder;
        slot.nameAt = place.nameAt;
        slot.state = Slot::State::Queued;
        if (idle_ > 0) {
            work_.notify_one();
        } else if (readers_.empty()) {
            // Until a read waits, the walk reads each image itself: from the page cache a
            // thread of its own would cost more than it overlaps. (So too when no thread
            // can be started.)
            slot.state = Slot::State::Reading;
            taken_ = added_;
            // Two in a row: one alone may be the machine's load, not the device.
            walkWaited_ = ReadSlot(slot) ? walkWaited_ + 1 : 0;
            Complete(lock, seq);
            if (walkWaited_ >= kWaitedReadsInARow) StartReader();
        }
        return !lost_;
    }

    bool Failure(const std::string& path, const std::string& description) override {
        Lock lock(mutex_);
        if (!WaitForRoom(lock)) return false;
        const std::uint64_t seq = added_++;
        Slot& slot = At(seq);
        slot.path = path;
        slot.folder.reset();
        slot.fields.length = 0;
        slot.fields.reached = 0;
        slot.fields.failure = description;
        slot.state = Slot::State::Done;
        if (seq == printed_) PrintReady(lock);
        return !lost_;
    }

    // Waits until every record found is printed, or the output is lost (false then).
    bool Finish() {
        Lock lock(mutex_);
        ended_ = true;
        work_.notify_all();
        while (!lost_ && printed_ < added_) WaitForPrinted(lock);
        lock.unlock();
        End();
        return !lost_;
    }

private:
    using Lock = std::unique_lock<std::mutex>;
    using Clock = std::chrono::steady_clock;

    Slot& At(std::uint64_t seq) { return slots_[static_cast<std::size_t>(seq % slots_.size())]; }

    void WaitForPrinted(Lock& lock) {
        walkerWaits_ = true;
        room_.wait(lock);
        walkerWaits_ = false;
    }

    // False when the output is lost.
    bool WaitForRoom(Lock& lock) {
        while (!lost_ && added_ - printed_ >= slots_.size()) WaitForPrinted(lock);
        return !lost_;
    }

    // Under the lock. A reader that cannot be started leaves the others to do the work.
    bool StartReader() {
        try {
            readers_.emplace_back(&OrderedReads::Read, this);
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    // Reads the image `slot` names, outside the lock; whether the read waited on its device.
    static bool ReadSlot(Slot& slot) {
        const Clock::time_point started = Clock::now();
        ReadImageFields(OpenImage({slot.path, slot.folder, slot.nameAt}), slot.fields);
        slot.folder.reset();  // its descriptor is free as soon as it is read
        return Clock::now() - started >= kWaitedRead;
    }

    // A reader's life: the next queued image, in the walk's order, until there is none.
    void Read() {
        Lock lock(mutex_);
        for (;;) {
            // Everything before the first record not printed is done.
            taken_ = std::max(taken_, printed_);
            while (taken_ < added_ && At(taken_).state != Slot::State::Queued) ++taken_;
            if (lost_ || (ended_ && taken_ == added_)) return;
            if (taken_ == added_) {
                ++idle_;
                work_.wait(lock);
                --idle_;
                continue;
            }
            const std::uint64_t seq = taken_++;
            Slot& slot = At(seq);
            slot.state = Slot::State::Reading;
            lock.unlock();
            const bool waited = ReadSlot(slot);
            lock.lock();
            // Reads that wait leave the processor free: a reader for each image waiting,
            // so that the next round trip already has them all in flight.
            if (waited && idle_ == 0) {
                const std::uint64_t wanted =
                    std::min<std::uint64_t>(mostReaders_, readers_.size() + (added_ - taken_));
                while (readers_.size() < wanted && StartReader()) {
                }
            }
            Complete(lock, seq);
        }
    }

    void Complete(Lock& lock, std::uint64_t seq) {
        At(seq).state = Slot::State::Done;
        if (seq == printed_) PrintReady(lock);
    }

    // Prints every completed record from the first not yet printed, unless another thread is
    // at it; the lock is let go while the output is written.
    void PrintReady(Lock& lock) {
        if (printing_) return;
        printing_ = true;
        while (!lost_ && printed_ < added_ && At(printed_).state == Slot::State::Done) {
            const std::uint64_t from = printed_;
            std::uint64_t to = from;
            while (to < added_ && At(to).state == Slot::State::Done) ++to;
            lock.unlock();
            bool kept = true;
            for (std::uint64_t seq = from; kept && seq < to; ++seq)
                kept = printer_.Print(At(seq).path, At(seq).fields);
            lock.lock();
            printed_ = to;
            if (!kept) {
                // Every later word would be lost too: the walk and the readers stop.
                lost_ = true;
                work_.notify_all();
                room_.notify_all();
            } else if (walkerWaits_ &&
                       (added_ - printed_ <= slots_.size() / 2 || printed_ == added_)) {
                room_.notify_one();
            }
        }
        printing_ = false;
    }

    // Joins every reader, those that readers started too.
    void End() {
        {
            const Lock lock(mutex_);
            ended_ = true;
            work_.notify_all();
        }
        for (std::size_t at = 0;; ++at) {
            std::thread reader;
            {
                const Lock lock(mutex_);
                if (at == readers_.size()) break;
                reader = std::move(readers_[at]);
            }
            if (reader.joinable()) reader.join();
        }
    }

    const unsigned mostReaders_;
    RecordPrinter& printer_;
    std::mutex mutex_;
    std::condition_variable work_;  // an image queued, or the end
    std::condition_variable room_;  // records printed, or the output lost
    std::vector<Slot> slots_;       // a ring: the record numbered n sits at n % size
    std::uint64_t added_ = 0;       // records found
    std::uint64_t taken_ = 0;       // no image before it waits for a reader
    std::uint64_t printed_ = 0;     // records printed
    unsigned idle_ = 0;             // readers waiting for an image
    unsigned walkWaited_ = 0;       // the walk's own last reads that waited, in a row
    bool printing_ = false;
    bool walkerWaits_ = false;
    bool ended_ = false;  // the walk has found everything
    bool lost_ = false;   // the output is lost
    std::vector<std::thread> readers_;
};

}  // namespace

ReadPlan PlanReads(unsigned jobs) {
    ReadPlan plan;
    plan.readers = jobs == 0 ? 0 : jobs;
    plan.mostReaders = jobs == 0 ? kDefaultMostReaders : jobs;
    // Each record waiting may hold its folder open, each reader its image too.
    const std::size_t room = ImagesThatMayWait();
    const std::size_t perReader = kWaitingPerReader + 1;
    if (plan.mostReaders > room / perReader)
        plan.mostReaders = static_cast<unsigned>(std::max<std::size_t>(room / perReader, 1));
    plan.readers = std::min(plan.readers, plan.mostReaders);
    plan.waiting = kWaitingPerReader * plan.mostReaders;
    return plan;
}

bool ReadInOrder(const std::vector<std::string>& paths, const ReadPlan& plan,
                 RecordPrinter& printer) {
    OrderedReads reads(plan, printer);
    for (const std::string& path : paths) {
        if (!VisitImagePaths(path, reads)) break;
    }
    return reads.Finish();
}
