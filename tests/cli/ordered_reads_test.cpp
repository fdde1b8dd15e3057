// The scheduler of velmora-info's reads on its own: a disk of the test's making, whose reads
// and listings finish when the case says, fail, or run out of memory, threads that may be
// refused, and an output that may be lost. Every case must print exactly what one image after
// another prints, and leave no thread running.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/image_paths.h"
#include "cli/ordered_reads.h"
#include "cli/output.h"
#include "cli/read_work.h"
#include "cli/record_printer.h"

namespace {

using Kind = WalkEntry::Kind;
using namespace std::chrono_literals;

std::string Join(std::string folder, std::string_view name) {
    AppendToPath(folder, name);
    return folder;
}

// What one image or folder of the test's disk does when it is read or listed.
struct Behaviour {
    ReadWait wait = ReadWait::None;  // what the read says of itself
    std::string failure;             // an image's, or a folder's listing's
    // Its read returns only once these paths have been read (images) or listed (folders):
    // readers that finish out of order.
    std::vector<std::string> after;
    // Its first reads on a reader thread throw std::bad_alloc, this many, as where the readers
    // took the memory there was.
    int runsOutOfMemory = 0;
    bool neverEnoughMemory = false;      // every read throws std::bad_alloc
    std::chrono::microseconds takes{0};  // how long it takes, after its wait
};

// A tree of folders and images, each with its behaviour.
struct Tree {
    struct Thing {
        Behaviour behaviour;
        std::vector<WalkEntry> entries;  // a folder's, as added
    };

    explicit Tree(std::string top) : root(std::move(top)) { folders[root]; }

    // An image when `name` has a dot in it, else a folder, inside a folder already made.
    std::string Add(const std::string& folder, const std::string& name, Behaviour behaviour = {}) {
        const std::string path = Join(folder, name);
        const bool isFolder = name.find('.') == std::string::npos;
        folders.at(folder).entries.push_back({name, isFolder ? Kind::Folder : Kind::Image, {}});
        (isFolder ? folders[path] : images[path]).behaviour = std::move(behaviour);
        return path;
    }
    void AddUnexamined(const std::string& folder, const std::string& name, std::string why) {
        folders.at(folder).entries.push_back({name, Kind::Unexamined, std::move(why)});
    }
    Behaviour& Of(const std::string& path) {
        return images.count(path) ? images.at(path).behaviour : folders.at(path).behaviour;
    }
    // The same tree with no behaviour left but its failures: the reference run's.
    Tree Plain() const {
        Tree plain = *this;
        for (auto* things : {&plain.folders, &plain.images})
            for (auto& [path, thing] : *things) {
                Behaviour& behaviour = thing.behaviour;
                behaviour = {ReadWait::None, behaviour.failure, {}, 0, behaviour.neverEnoughMemory};
            }
        return plain;
    }

    std::string root;
    std::map<std::string, Thing> folders;
    std::map<std::string, Thing> images;
};

// The tree as a disk. Reads record their order and the threads they ran on.
class TestDisk final : public ReadWork {
public:
    // Made on the walk's thread.
    explicit TestDisk(Tree tree) : tree_(std::move(tree)), walk_(std::this_thread::get_id()) {}

    ReadWait ReadImage(const ImagePlace& place, ImageFields& fields) override {
        const Behaviour behaviour = Begin(place.path, tree_.images);
        fields.length = 100;
        fields.filled = behaviour.failure.empty() ? 5 : 2;
        fields.failure = behaviour.failure;
        fields.info.Bootloader = place.path;
        fields.info.Maincode = "read";
        return End(place.path, behaviour);
    }

    ReadWait ListFolder(const FolderPlace& place, FolderListing& listing) override {
        const Behaviour behaviour = Begin(place.path, tree_.folders);
        listing.path = place.path;
        listing.folder.reset();
        listing.failure = behaviour.failure;
        if (behaviour.failure.empty()) {
            listing.entries = tree_.folders.at(place.path).entries;
            std::sort(listing.entries.begin(), listing.entries.end(),
                      [](const WalkEntry& a, const WalkEntry& b) { return a.name < b.name; });
        } else {
            listing.entries.clear();
        }
        return End(place.path, behaviour);
    }

    // The threads that read or listed anything.
    std::size_t Threads() const {
        const std::lock_guard lock(mutex_);
        return threads_.size();
    }

private:
    template <typename Things>
    Behaviour Begin(const std::string& path, Things& things) {
        std::unique_lock lock(mutex_);
        threads_.insert(std::this_thread::get_id());
        Behaviour& behaviour = things.at(path).behaviour;
        if (behaviour.neverEnoughMemory) throw std::bad_alloc();
        if (behaviour.runsOutOfMemory > 0 && std::this_thread::get_id() != walk_) {
            --behaviour.runsOutOfMemory;
            throw std::bad_alloc();
        }
        const Behaviour copy = behaviour;
        // Long enough for any thread to get there, short enough to fail a test that waits
        // forever.
        const bool reached = changed_.wait_for(lock, 30s, [&] {
            return std::all_of(copy.after.begin(), copy.after.end(), [&](const std::string& other) {
                return std::find(done_.begin(), done_.end(), other) != done_.end();
            });
        });
        EXPECT_TRUE(reached) << path << " waited in vain";
        lock.unlock();
        std::this_thread::sleep_for(copy.takes);
        return copy;
    }

    ReadWait End(const std::string& path, const Behaviour& behaviour) {
        const std::lock_guard lock(mutex_);
        done_.push_back(path);
        changed_.notify_all();
        return behaviour.wait;
    }

    Tree tree_;
    const std::thread::id walk_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> done_;
    std::set<std::thread::id> threads_;
};

// std::thread, counted; refuses every start from `refuseFrom` on, as a system out of threads.
class CountedThreads final : public ThreadStarter {
public:
    explicit CountedThreads(std::size_t refuseFrom = SIZE_MAX) : refuseFrom_(refuseFrom) {}
    ~CountedThreads() { JoinAll(); }

    bool Start(std::function<void()> body) override {
        if (started_ >= refuseFrom_) return false;
        ++started_;
        ++running_;
        threads_.emplace_back([this, body = std::move(body)] {
            body();
            --running_;
        });
        return true;
    }
    void JoinAll() override {
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
    }

    std::size_t Started() const { return started_; }
    std::size_t Running() const { return running_; }

private:
    const std::size_t refuseFrom_;
    std::size_t started_ = 0;
    std::atomic<std::size_t> running_ = 0;
    std::vector<std::thread> threads_;
};

// Both streams in one, as a terminal shows them; the write numbered `lostAt` (from 1) and
// every later one is lost, as a full disk (with a description) or a closed pipe (without).
class OneStream final : public Output {
public:
    OneStream(std::size_t lostAt = SIZE_MAX, std::string loss = {})
        : lostAt_(lostAt), loss_(std::move(loss)) {}

    bool Result(std::string_view utf8) override {
        if (++writes_ >= lostAt_) lost_ = true;
        if (lost_) return false;
        text += utf8;
        return true;
    }
    void Failure(std::string_view utf8) override { text += "(stderr) " + std::string(utf8); }
    bool Flush() override { return !lost_; }
    std::string LossDescription() const override { return loss_; }

    std::string text;

private:
    const std::size_t lostAt_;
    const std::string loss_;
    std::size_t writes_ = 0;
    bool lost_ = false;
};

// The reference: one image after another on the calling thread, as --jobs 1 reads; where
// memory cannot be had, the record says so.
class OneAfterAnother final : public ImagePathVisitor {
public:
    OneAfterAnother(ReadWork& work, RecordPrinter& printer) : work_(work), printer_(printer) {}
    bool Image(const ImagePlace& place) override {
        ImageFields fields;
        try {
            work_.ReadImage(place, fields);
        } catch (const std::bad_alloc&) {
            fields.failure = NotEnoughMemoryText();
        }
        return printer_.Print(place.path, fields);
    }
    bool Failure(const std::string& path, const std::string& description) override {
        ImageFields fields;
        fields.failure = description;
        return printer_.Print(path, fields);
    }
    std::unique_ptr<FolderListing> Enter(FolderListing*, std::size_t,
                                         const FolderPlace& place) override {
        auto listing = std::make_unique<FolderListing>();
        try {
            work_.ListFolder(place, *listing);
        } catch (const std::bad_alloc&) {
            listing->failure = NotEnoughMemoryText();
        }
        return listing;
    }

private:
    ReadWork& work_;
    RecordPrinter& printer_;
};

struct ScheduleCase {
    const char* what;
    ReadPlan plan;
    // Shapes the disk's tree and behaviours.
    std::function<void(Tree&)> make;
    std::size_t refuseThreadsFrom = SIZE_MAX;
    std::size_t lostAt = SIZE_MAX;
    std::string loss;
    // What the run must show besides its bytes: threads started at least and at most.
    std::size_t leastThreads = 0;
    std::size_t mostThreads = SIZE_MAX;
};

void PrintTo(const ScheduleCase& c, std::ostream* out) { *out << c.what; }

ReadPlan Plan(unsigned readers, unsigned mostReaders) {
    ReadPlan plan;
    plan.readers = readers;
    plan.mostReaders = mostReaders;
    plan.waiting = 4 * static_cast<std::size_t>(mostReaders);
    return plan;
}

// A tree with a little of everything: images that fail, a folder that cannot be listed, an
// entry that cannot be examined, folders in folders.
void Mixed(Tree& tree) {
    const std::string& root = tree.root;
    tree.Add(root, "a.bin");
    tree.Add(root, "b.bin", {ReadWait::None, "Offset 32 is outside the image.", {}, 0});
    const std::string inner = tree.Add(root, "inner");
    for (const char* name : {"c.bin", "d.bin", "e.bin"}) tree.Add(inner, name);
    const std::string deeper = tree.Add(inner, "deeper");
    tree.Add(deeper, "f.bin");
    tree.Add(root, "locked", {ReadWait::None, "Permission denied", {}, 0});
    tree.AddUnexamined(root, "loop.bin", "Too many levels of symbolic links");
    tree.Add(root, "z.bin");
}

// How the reads of a device or a network go: each says it waited, and takes a while.
Behaviour Waiting(ReadWait wait) {
    Behaviour behaviour;
    behaviour.wait = wait;
    if (wait != ReadWait::None) behaviour.takes = 2ms;
    return behaviour;
}

// Many folders of one image each, as a NAS holds them by date.
void ManySmallFolders(Tree& tree, ReadWait wait = ReadWait::None) {
    for (int number = 0; number < 40; ++number) {
        const std::string folder =
            tree.Add(tree.root, "folder-" + std::to_string(100 + number), Waiting(wait));
        tree.Add(folder, "image.bin", Waiting(wait));
    }
}

// Images in one folder.
std::vector<std::string> Images(Tree& tree, int count, ReadWait wait = ReadWait::None) {
    std::vector<std::string> paths;
    for (int number = 0; number < count; ++number)
        paths.push_back(
            tree.Add(tree.root, "image-" + std::to_string(100 + number) + ".bin", Waiting(wait)));
    return paths;
}

class Schedule : public testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, PrintsWhatOneAfterAnotherPrintsAndLeavesNoThread) {
    const ScheduleCase& c = GetParam();
    Tree tree("root");
    c.make(tree);

    OneStream expected(c.lostAt, c.loss);
    {
        TestDisk plain(tree.Plain());
        RecordPrinter printer(expected, false);
        OneAfterAnother serial(plain, printer);
        WalkFolder(tree.root, serial, 16);
    }
    TestDisk disk(tree);

    OneStream output(c.lostAt, c.loss);
    CountedThreads threads(c.refuseThreadsFrom);
    RecordPrinter printer(output, false);
    bool kept = false;
    {
        OrderedReads reads(c.plan, disk, threads, printer);
        WalkFolder(tree.root, reads, 16);
        kept = reads.Finish();
        EXPECT_EQ(threads.Running(), 0u) << "a reader outlived Finish";
    }
    EXPECT_EQ(output.text, expected.text);
    EXPECT_EQ(kept, c.lostAt == SIZE_MAX);
    EXPECT_GE(threads.Started(), c.leastThreads);
    EXPECT_LE(threads.Started(), c.mostThreads);
    if (threads.Started() == 0) {
        EXPECT_EQ(disk.Threads(), 1u) << "read elsewhere than on the walk";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Schedule,
    testing::Values(
        ScheduleCase{"mixed_tree_eight_readers", Plan(8, 8), Mixed, SIZE_MAX, SIZE_MAX, {}, 1},
        ScheduleCase{"mixed_tree_one_reader", Plan(1, 1), Mixed, SIZE_MAX, SIZE_MAX, {}, 1, 1},
        ScheduleCase{
            "jobs_1", PlanReads(1, SIZE_MAX, SIZE_MAX, 1), Mixed, SIZE_MAX, SIZE_MAX, {}, 1, 1},
        // The first image waits for the three after it: the readers finish out of order.
        ScheduleCase{"readers_finish_out_of_order",
                     Plan(4, 4),
                     [](Tree& tree) {
                         const auto paths = Images(tree, 12);
                         tree.Of(paths[0]).after = {paths[1], paths[2], paths[3]};
                         tree.Of(paths[4]).after = {paths[7]};
                     },
                     SIZE_MAX,
                     SIZE_MAX,
                     {},
                     4,
                     4},
        // One read blocks until every other image in the ring's reach (12 records for three
        // readers) has been read: the walk and the readers go on past it as far as that.
        ScheduleCase{"a_read_that_blocks_until_released",
                     Plan(3, 3),
                     [](Tree& tree) {
                         const auto paths = Images(tree, 20);
                         tree.Of(paths[1]).after = {paths.begin() + 2, paths.begin() + 12};
                     },
                     SIZE_MAX,
                     SIZE_MAX,
                     {},
                     3,
                     3},
        // A failure in the middle, whatever finishes first.
        ScheduleCase{"a_failure_in_the_middle",
                     Plan(4, 4),
                     [](Tree& tree) {
                         auto paths = Images(tree, 9);
                         tree.Of(paths[4]).failure = "Input/output error";
                         tree.Of(paths[4]).after = {paths[5], paths[6]};
                         tree.Of(paths[3]).after = {paths[4]};
                     },
                     SIZE_MAX,
                     SIZE_MAX,
                     {},
                     4,
                     4},
        ScheduleCase{"a_write_that_fails", Plan(8, 8), Mixed, SIZE_MAX, 4,
                     "No space left on device", 1},
        ScheduleCase{"a_closed_pipe", Plan(8, 8), [](Tree& tree) { ManySmallFolders(tree); },
                     SIZE_MAX, 7, "", 1},
        ScheduleCase{"no_thread_can_be_created", Plan(8, 8), Mixed, 0, SIZE_MAX, {}, 0, 0},
        ScheduleCase{"only_two_threads_can_be_created",
                     Plan(16, 16),
                     [](Tree& tree) { ManySmallFolders(tree); },
                     2,
                     SIZE_MAX,
                     {},
                     2,
                     2},
        // Memory runs short on a reader, once for an image and once for a listing: done again
        // on fewer threads, the same bytes.
        ScheduleCase{"memory_short_on_a_reader",
                     Plan(4, 4),
                     [](Tree& tree) {
                         ManySmallFolders(tree);
                         tree.Of(Join(Join("root", "folder-105"), "image.bin")).runsOutOfMemory = 1;
                         tree.Of(Join("root", "folder-120")).runsOutOfMemory = 1;
                     },
                     SIZE_MAX,
                     SIZE_MAX,
                     {},
                     4,
                     4},
        // Short everywhere, the walk's own thread too: one failure line for that image.
        ScheduleCase{"memory_short_on_every_thread",
                     Plan(4, 4),
                     [](Tree& tree) {
                         Images(tree, 10);
                         tree.Of(Join("root", "image-103.bin")).neverEnoughMemory = true;
                     },
                     SIZE_MAX,
                     SIZE_MAX,
                     {},
                     4,
                     4},
        // By default no thread while reads are quick, as from a warm page cache.
        ScheduleCase{"quick_reads_start_no_thread",
                     PlanReads(0, SIZE_MAX, SIZE_MAX, 1),
                     [](Tree& tree) {
                         Mixed(tree);
                         ManySmallFolders(tree);
                     },
                     SIZE_MAX,
                     SIZE_MAX,
                     {},
                     0,
                     0},
        // One slow read among quick ones, as a busy machine makes one: one reader, not 64.
        ScheduleCase{"one_slow_read_starts_one_reader",
                     PlanReads(0, SIZE_MAX, SIZE_MAX, 1),
                     [](Tree& tree) {
                         Images(tree, 30);
                         tree.Of(Join("root", "image-105.bin")).wait = ReadWait::Slow;
                     },
                     SIZE_MAX,
                     SIZE_MAX,
                     {},
                     1,
                     1},
        // The system says the first read had to wait for its device: as many readers as
        // there is work, at once.
        ScheduleCase{"a_read_from_the_device_starts_many",
                     PlanReads(0, SIZE_MAX, SIZE_MAX, 1),
                     [](Tree& tree) {
                         const auto paths = Images(tree, 60, ReadWait::Device);
                         // Held until the walk has queued far ahead, so that the work waits.
                         tree.Of(paths[1]).after = {paths[40]};
                     },
                     SIZE_MAX,
                     SIZE_MAX,
                     {},
                     8,
                     64},
        // A network: every listing and read slow. Folders are listed ahead, many at once.
        ScheduleCase{"slow_folders_are_listed_ahead_at_once",
                     PlanReads(0, SIZE_MAX, SIZE_MAX, 1),
                     [](Tree& tree) {
                         ManySmallFolders(tree, ReadWait::Slow);
                         // The first folder's image waits until later folders are listed.
                         tree.Of(Join(Join("root", "folder-100"), "image.bin")).after = {
                             Join("root", "folder-110"), Join("root", "folder-111")};
                     },
                     SIZE_MAX,
                     SIZE_MAX,
                     {},
                     8,
                     64}),
    [](const auto& p) { return std::string(p.param.what); });

TEST(Schedule, AWalkLeftEarlyLeavesNoThreadRunning) {
    Tree tree("root");
    ManySmallFolders(tree, ReadWait::Slow);
    TestDisk disk(tree);
    OneStream output;
    CountedThreads threads;
    RecordPrinter printer(output, true);
    {
        OrderedReads reads(Plan(8, 8), disk, threads, printer);
        const std::shared_ptr<const OpenFolder> none;
        auto listing = reads.Enter(nullptr, 0, {tree.root, none, 0});
        ASSERT_NE(listing, nullptr);
        // The walk goes no further: the readers end with the scheduler.
    }
    EXPECT_EQ(threads.Running(), 0u);
}

struct PlanCase {
    const char* what;
    unsigned jobs;
    std::size_t descriptors;
    std::size_t memory;  // in readers' worth
    unsigned readers;
    unsigned mostReaders;
    std::size_t foldersKeptOpen;
};

void PrintTo(const PlanCase& c, std::ostream* out) { *out << c.what; }

class PlanReadsCase : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanReadsCase, HoldsTheReadsToTheOpenFileLimit) {
    const PlanCase& c = GetParam();
    constexpr std::size_t kReader = 512 << 10;
    const std::size_t memory = c.memory == SIZE_MAX ? SIZE_MAX : c.memory * kReader;
    const ReadPlan plan = PlanReads(c.jobs, c.descriptors, memory, kReader);
    EXPECT_EQ(plan.readers, c.readers);
    EXPECT_EQ(plan.mostReaders, c.mostReaders);
    EXPECT_EQ(plan.waiting, 4u * c.mostReaders);
    EXPECT_EQ(plan.foldersKeptOpen, c.foldersKeptOpen);
    // What the plan may hold open stays inside the limit: the walk's folders, the one it
    // opens next and its own image, then for each reader its records waiting, its image and a
    // folder listed ahead.
    if (plan.mostReaders > 1)
        EXPECT_LE(plan.foldersKeptOpen + 2 + 6 * std::size_t{plan.mostReaders}, c.descriptors);
    else
        EXPECT_LE(plan.foldersKeptOpen + 2, std::max<std::size_t>(c.descriptors, 3));
    // And the readers take half the memory left at most.
    if (plan.mostReaders > 1) {
        EXPECT_LE(plan.mostReaders * kReader, memory / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanReadsCase,
    testing::Values(PlanCase{"default", 0, SIZE_MAX, SIZE_MAX, 0, 64, 16},
                    PlanCase{"one_after_another", 1, SIZE_MAX, SIZE_MAX, 1, 1, 16},
                    PlanCase{"most_jobs", 256, SIZE_MAX, SIZE_MAX, 256, 256, 16},
                    PlanCase{"a_limit_of_1024_files", 0, 1021, SIZE_MAX, 0, 64, 16},
                    PlanCase{"a_limit_of_64_files", 64, 61, SIZE_MAX, 7, 7, 15},
                    PlanCase{"a_limit_of_20_files", 0, 17, SIZE_MAX, 0, 1, 4},
                    PlanCase{"a_limit_of_16_files", 64, 13, SIZE_MAX, 1, 1, 3},
                    PlanCase{"no_file_to_spare", 0, 0, SIZE_MAX, 0, 1, 1},
                    PlanCase{"memory_for_ten_readers", 256, SIZE_MAX, 20, 10, 10, 16},
                    PlanCase{"memory_for_one_reader", 0, SIZE_MAX, 3, 0, 1, 16},
                    PlanCase{"no_memory_to_spare", 64, SIZE_MAX, 0, 1, 1, 16}),
    [](const auto& p) { return std::string(p.param.what); });

}  // namespace
