// Times a whole inspection against the least any reader of the image must do: open, size,
// one read into an uninitialised buffer, close. Prints the ratio for each image size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "inspection/inspect_firmware_image.h"

namespace {

// Keeps error texts in memory so that Inspect can look at them once its timed loop is over.
class SilentHost final : public InspectionHost {
public:
    void ShowError(const std::string& description) override { failures.push_back(description); }
    void ProcessPendingEvents() override {}
    std::vector<std::string> failures;
};

// Writes the image on the first call for a length and returns the same path afterwards. The
// benchmarks call it before their timed loops, so creating the file is not measured. The reference
// stays valid because map entries do not move.
const std::filesystem::path& ImagePath(std::int64_t length) {
    static std::map<std::int64_t, std::filesystem::path> paths;
    // A new length gets an empty path here, which marks its file as not yet written.
    auto& path = paths[length];
    if (path.empty()) {
        path = std::filesystem::temp_directory_path() /
               ("velmora-bench-" + std::to_string(length) + ".Bin");
        std::vector<char> bytes(static_cast<std::size_t>(length), '\x5A');
        // The temporary stream closes at the end of this statement, so the bytes are flushed
        // before the path is handed out.
        std::ofstream(path, std::ios::binary).write(bytes.data(), length);
    }
    return path;
}

void Floor(benchmark::State& state) {
    const auto& path = ImagePath(state.range(0));
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY);
        struct stat status {};
        fstat(fd, &status);
        const auto length = static_cast<std::size_t>(status.st_size);
        // Plain new leaves the bytes unset; std::make_unique would zero them and add that cost to
        // the floor.
        std::unique_ptr<char[]> buffer(new char[length]);
        benchmark::DoNotOptimize(read(fd, buffer.get(), length));
        close(fd);
        benchmark::DoNotOptimize(buffer.get());
    }
}

void Inspect(benchmark::State& state) {
    const auto& path = ImagePath(state.range(0));
    SilentHost host;
    for (auto _ : state) benchmark::DoNotOptimize(InspectFirmwareImage(path.string(), host));
    // A run marked with an error is left out by ReportRuns, so a failed inspection yields no
    // ratio.
    if (!host.failures.empty()) state.SkipWithError(host.failures.front().c_str());
}

// The argument becomes part of the run's name: 64 << 20 gives "Floor/67108864", the key
// PrintRatios looks up.
BENCHMARK(Floor)->Arg(2'000'000)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(Inspect)->Arg(2'000'000)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration so that the ratios come from this same run.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        for (const char* size : {"2000000", "67108864"}) {
            const auto floor = times_.find(std::string("Floor/") + size);
            const auto inspect = times_.find(std::string("Inspect/") + size);
            // A command-line filter can leave out either benchmark, and a ratio needs both.
            if (floor == times_.end() || inspect == times_.end()) continue;
            std::printf("inspect/floor at %s bytes: %.3f\n", size, inspect->second / floor->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    // These lengths must match the registered arguments. ImagePath first writes the file for a
    // length that no benchmark used, and it is then removed.
    for (const std::int64_t length : {std::int64_t{2'000'000}, std::int64_t{64 << 20}})
        std::filesystem::remove(ImagePath(length));
}
