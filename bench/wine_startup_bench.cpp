// Times the start of a Windows program under Wine, as a whole process, to its first pixels on
// the screen, and notes the process's peak memory; the same for a bare borderless window of
// the same size, with and without the common controls library loaded; prints every run, the
// medians and both ratios.
//
//   velmora_wine_startup_bench [--runs N] [--settle-ms MS] PROGRAM.exe BARE.exe
//
// Runs inside an X server with nothing else on it (bench/wine_startup.sh provides one, a Wine
// prefix and a persistent wineserver). Each run clears the root window to a colour neither
// program paints, starts `wine EXE` in a process group of its own and polls one pixel inside
// where the window appears until it leaves that colour: that is the start-up time. It then
// waits MS milliseconds for the start to settle, sums the peak resident set (VmHWM) of the
// group's processes that run the program (the program's own process, however Wine execs its
// way there), and ends the group. The shared wineserver and Wine's desktop process serve
// every program alike and are counted for none; the script keeps the desktop up throughout.
// The programs take turns, after one uncounted start of each, so that a drift of the machine
// falls on all of them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Where both windows first appear: their top-left corner at the centre of the screen, 439 x 255
// pixels. The pixel watched lies well inside.
constexpr int kWindowWidth = 439;
constexpr int kWindowHeight = 255;
// A colour that neither window paints anywhere.
constexpr unsigned long kBackground = 0xff00ff;

struct Options {
    int runs = 10;
    int settleMs = 1500;
    std::string program;
    std::string bare;
};

struct Sample {
    double seconds = 0;
    long peakKiB = 0;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "velmora_wine_startup_bench: %s\n", message.c_str());
    std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--runs" || argument == "--settle-ms") && i + 1 < argc) {
            const int value = std::atoi(argv[++i]);
            if (value <= 0) Fail(argument + " needs a positive number");
            (argument == "--runs" ? options.runs : options.settleMs) = value;
        } else {
            files.push_back(argument);
        }
    }
    if (files.size() != 2)
        Fail("usage: velmora_wine_startup_bench [--runs N] [--settle-ms MS] PROGRAM.exe BARE.exe");
    options.program = files[0];
    options.bare = files[1];
    return options;
}

class WatchedScreen {
public:
    WatchedScreen() : display_(XOpenDisplay(nullptr)) {
        if (!display_) Fail("cannot open the X display");
        root_ = DefaultRootWindow(display_);
        const int screen = DefaultScreen(display_);
        x_ = DisplayWidth(display_, screen) / 2 + kWindowWidth / 2;
        y_ = DisplayHeight(display_, screen) / 2 + kWindowHeight / 2;
    }
    ~WatchedScreen() { XCloseDisplay(display_); }
    WatchedScreen(const WatchedScreen&) = delete;
    WatchedScreen& operator=(const WatchedScreen&) = delete;

    // A bare X server keeps the pixels of a window that has gone; painting the root over
    // them gives every run the same empty screen. False if the pixel does not take the colour.
    bool Clear() {
        XSetWindowBackground(display_, root_, kBackground);
        XClearWindow(display_, root_);
        XSync(display_, False);
        return Watched() == kBackground;
    }

    unsigned long Watched() {
        XImage* image = XGetImage(display_, root_, x_, y_, 1, 1, AllPlanes, ZPixmap);
        if (!image) Fail("cannot read the root window");
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return pixel;
    }

private:
    Display* display_;
    Window root_;
    int x_ = 0;
    int y_ = 0;
};

// The processes of a process group that run `exe`, found through /proc. Wine puts the
// program's path on its command line, whichever loader it exec'd on the way; a helper Wine
// might start in the same group, such as its desktop process, runs something else.
std::vector<pid_t> ProgramProcesses(pid_t group, const std::string& exe) {
    const std::string name = exe.substr(exe.find_last_of("/\\") + 1);
    std::vector<pid_t> members;
    DIR* proc = opendir("/proc");
    if (!proc) return members;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) continue;
        const std::string folder = "/proc/" + std::to_string(pid);
        std::ifstream stat(folder + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // Fields after the command name, which sits in parentheses and may hold blanks:
        // state, parent, process group.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(line.substr(close + 1));
        char state = 0;
        long parent = 0;
        long pgrp = 0;
        fields >> state >> parent >> pgrp;
        if (pgrp != group || state == 'Z') continue;
        std::ifstream cmdline(folder + "/cmdline");
        const std::string arguments((std::istreambuf_iterator<char>(cmdline)),
                                    std::istreambuf_iterator<char>());
        if (arguments.find(name) != std::string::npos) members.push_back(pid);
    }
    closedir(proc);
    return members;
}

bool GroupAlive(pid_t group) { return kill(-group, 0) == 0; }

long PeakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// One program to start: its file and the one argument it may take.
struct Contestant {
    std::string label;
    std::string exe;
    std::string argument;
};

Sample Run(WatchedScreen& screen, const Contestant& contestant, int settleMs) {
    const std::string& exe = contestant.exe;
    for (int attempt = 0; !screen.Clear(); ++attempt) {
        if (attempt == 100) Fail("the screen does not clear: is another window on it?");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0) Fail("fork failed");
    if (child == 0) {
        setpgid(0, 0);
        if (contestant.argument.empty())
            execlp("wine", "wine", exe.c_str(), static_cast<char*>(nullptr));
        else
            execlp("wine", "wine", exe.c_str(), contestant.argument.c_str(),
                   static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(child, child);

    Sample sample;
    while (screen.Watched() == kBackground) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) Fail(exe + " ended before it showed");
        if (Clock::now() - start > std::chrono::seconds(60)) Fail(exe + " showed nothing in 60 s");
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    sample.seconds = std::chrono::duration<double>(Clock::now() - start).count();

    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const std::vector<pid_t> processes = ProgramProcesses(child, exe);
    if (processes.empty()) Fail("no process of " + exe + " found");
    for (const pid_t pid : processes) sample.peakKiB += PeakKiB(pid);

    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
    for (int wait = 0; GroupAlive(child) && wait < 250; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return sample;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Series {
    std::vector<double> seconds;
    std::vector<double> peakMiB;
    void Add(const Sample& sample) {
        seconds.push_back(sample.seconds);
        peakMiB.push_back(static_cast<double>(sample.peakKiB) / 1024.0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    WatchedScreen screen;

    // The program, the floor the goals are set against, and that floor plus the one library
    // the program must load before its window shows (its common controls): the last shows how
    // much of the distance to the floor the program cannot help.
    const std::vector<Contestant> contestants = {
        {"program", options.program, ""},
        {"bare", options.bare, ""},
        {"bare+comctl", options.bare, "--common-controls"},
    };
    std::vector<Series> series(contestants.size());

    // One start of each that is not counted: the first start after the prefix came up reads
    // files the later ones find cached.
    for (const Contestant& contestant : contestants) Run(screen, contestant, options.settleMs);

    std::printf("%-4s %-12s %12s %12s\n", "run", "program", "first pixel", "peak memory");
    for (int run = 1; run <= options.runs; ++run) {
        // Take turns, each run starting with the next one, so that none is always first.
        for (std::size_t turn = 0; turn < contestants.size(); ++turn) {
            const std::size_t which = (static_cast<std::size_t>(run) + turn) % contestants.size();
            const Sample sample = Run(screen, contestants[which], options.settleMs);
            series[which].Add(sample);
            std::printf("%-4d %-12s %9.1f ms %8.1f MiB\n", run, contestants[which].label.c_str(),
                        sample.seconds * 1000, static_cast<double>(sample.peakKiB) / 1024.0);
            std::fflush(stdout);
        }
    }

    std::printf("\nmedians of %d runs each\n", options.runs);
    std::vector<double> seconds;
    std::vector<double> mebibytes;
    for (std::size_t i = 0; i < contestants.size(); ++i) {
        seconds.push_back(Median(series[i].seconds));
        mebibytes.push_back(Median(series[i].peakMiB));
        std::printf("  %-12s %9.1f ms %8.1f MiB  %s %s\n", contestants[i].label.c_str(),
                    seconds[i] * 1000, mebibytes[i], contestants[i].exe.c_str(),
                    contestants[i].argument.c_str());
    }
    std::printf(
        "time to first pixels: %.2fx the bare window (goal: at most 1.10x); "
        "bare+comctl %.2fx\n",
        seconds[0] / seconds[1], seconds[2] / seconds[1]);
    // Memory is held to the bare window that loads the same common controls under the same
    // manifest: the library alone takes some 3 MiB of a start under Wine.
    std::printf(
        "peak memory:          %.3fx the bare window with the common controls (goal: at most "
        "1.05x); %.2fx the bare window, bare+comctl %.2fx\n",
        mebibytes[0] / mebibytes[2], mebibytes[0] / mebibytes[1], mebibytes[2] / mebibytes[1]);
    return 0;
}
