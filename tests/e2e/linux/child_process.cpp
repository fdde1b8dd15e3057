/*
 * Starts programs with a merged environment, polls for their end and stops those still running.
 * The process id and the stored exit status carry the state: once a status is stored, the child
 * has been reaped and gets no further signal or wait.
 */
#include "child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace {

// A child killed by SIGKILL, signal 9, gives 128 + 9 = 137, as in a shell.
int Decoded(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command,
                           const std::map<std::string, std::string>& environment) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // Applied after the inherited variables, so the caller's value wins for a name in both.
    for (const auto& [name, value] : environment) merged[name] = value;

    std::vector<std::string> variables;
    for (const auto& [name, value] : merged) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    // These pointers lead into the strings of variables, which must not change before the spawn.
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::vector<std::string> arguments = command;
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
}

ChildProcess::~ChildProcess() {
    if (!Started() || status_) return;
    Terminate();
    if (!WaitForExit(std::chrono::seconds(3))) {
        kill(pid_, SIGKILL);
        WaitForExit(std::chrono::seconds(3));
    }
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (status_ || !Started()) return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Looks at least once, even with a timeout of zero.
    do {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = Decoded(status);
            return status_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

void ChildProcess::Terminate() {
    if (Started() && !status_) kill(pid_, SIGTERM);
}

// Gives -1 if the command cannot start or runs past 30 seconds; in the latter case the destructor
// ends it.
int RunCommand(const std::vector<std::string>& command) {
    ChildProcess process(command);
    if (!process.Started()) return -1;
    return process.WaitForExit(std::chrono::seconds(30)).value_or(-1);
}
