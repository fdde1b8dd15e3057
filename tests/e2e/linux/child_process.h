#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A program the tests start, with its own additions to the environment. The destructor ends it
// (SIGTERM, then SIGKILL) if it is still running, so a failed test leaves nothing behind.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& command,
                 const std::map<std::string, std::string>& environment = {});
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t Id() const { return pid_; }
    bool Started() const { return pid_ > 0; }

    // The exit status once the program has ended within `timeout`; nothing while it runs on.
    // A program killed by a signal reports 128 plus the signal's number.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    void Terminate();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a command to its end and returns its exit status.
int RunCommand(const std::vector<std::string>& command);
