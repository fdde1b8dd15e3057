#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// Storage that never answers, as a network share whose server went away: the FUSE stand-in
// for a NAS (bench/slow_fs.c) mounted at `mount`, waiting an hour in every request that
// would cross the network. Its own mount point answers nothing either, so nothing here asks it:
// the mount table says when it is there. Needs root and /dev/fuse (`Possible`). When it goes,
// the stand-in is killed, which fails every request still waiting, and the mount is taken away.
class StalledMount {
public:
    // Makes the mounts this process and its children make from now on theirs alone: another
    // program on the machine (another suite's Wine, which looks at every mount, say) never waits
    // on a stalled share, and the kernel takes the share away with the test's last process,
    // however it ends. The copies of other programs' FUSE mounts that the new namespace starts
    // with are let go: each would keep its file system's server serving after its own unmount,
    // and a test of that server waits for it to end. To be called first in main, before any
    // thread is made.
    static void KeepToThisTest() {
        if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0) return;
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
        // The table writes a blank, tab, newline or backslash of a path as \ooo.
        const auto unescaped = [](const std::string& written) {
            std::string path;
            for (std::size_t i = 0; i < written.size(); ++i) {
                if (written[i] == '\\' && i + 3 < written.size() &&
                    written.find_first_not_of("01234567", i + 1) >= i + 4) {
                    path += static_cast<char>(std::stoi(written.substr(i + 1, 3), nullptr, 8));
                    i += 3;
                } else {
                    path += written[i];
                }
            }
            return path;
        };
        std::vector<std::string> fuse;
        std::ifstream table("/proc/self/mounts");
        std::string device, place, type, rest;
        while (table >> device >> place >> type && std::getline(table, rest))
            if (type == "fuse" || type == "fuseblk" || type.rfind("fuse.", 0) == 0)
                fuse.push_back(unescaped(place));
        // The innermost first, as they were mounted last.
        for (auto at = fuse.rbegin(); at != fuse.rend(); ++at) umount2(at->c_str(), MNT_DETACH);
    }

    static bool Possible(const std::string& slowFs) {
        return !slowFs.empty() && geteuid() == 0 && access("/dev/fuse", R_OK | W_OK) == 0;
    }

    StalledMount(const std::string& slowFs, const std::filesystem::path& source,
                 const std::filesystem::path& mount)
        : mount_(mount) {
        std::filesystem::create_directories(source);
        std::filesystem::create_directories(mount);
        const std::string delay = "3600000000";
        const char* argv[] = {slowFs.c_str(), "--delay-us",  delay.c_str(), "--threads", "4",
                              source.c_str(), mount.c_str(), nullptr};
        if (posix_spawn(&server_, slowFs.c_str(), nullptr, nullptr, const_cast<char**>(argv),
                        environ) != 0)
            server_ = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server_ > 0 && !Mounted() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    StalledMount(const StalledMount&) = delete;
    StalledMount& operator=(const StalledMount&) = delete;
    ~StalledMount() {
        if (server_ > 0) {
            kill(server_, SIGKILL);
            waitpid(server_, nullptr, 0);
        }
        const std::string mount = mount_.string();
        const char* argv[] = {"fusermount3", "-u", "-z", mount.c_str(), nullptr};
        pid_t unmount = -1;
        if (posix_spawnp(&unmount, "fusermount3", nullptr, nullptr, const_cast<char**>(argv),
                         environ) == 0)
            waitpid(unmount, nullptr, 0);
    }

    // Whether the mount table holds the mount.
    bool Mounted() const {
        std::string field = " ";
        field.append(mount_.string()).append(" ");
        std::ifstream table("/proc/self/mountinfo");
        for (std::string line; std::getline(table, line);)
            if (line.find(field) != std::string::npos) return true;
        return false;
    }

private:
    std::filesystem::path mount_;
    pid_t server_ = -1;
};
