#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output.h"
#include "cli/run_info.h"

namespace {

// A standard stream the program was started without is held by /dev/null, so that no file
// the walk opens takes its number. Standard output is held read-only: writing to it then fails
// and is reported, as a closed one should be.
void HoldClosedStandardStreams() {
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
        const int standIn = open("/dev/null", stream == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        if (standIn != stream && standIn >= 0) close(standIn);
    }
}

// Whether standard output and standard error reach the same file or terminal, so that the
// order between them is what a person reading them sees.
bool ShareOnePlace() {
    struct stat out {
    }, err{};
    if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0) return false;
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

class StandardStreams final : public BufferedOutput {
public:
    StandardStreams() : shareOnePlace_(ShareOnePlace()) {}

    void Failure(std::string_view utf8) override {
        // The results before a failure come first, so that it follows its file's block.
        if (shareOnePlace_) Flush();
        WriteAll(STDERR_FILENO, utf8);  // nowhere to report a failure of this
    }

private:
    // (Unless SIGPIPE is ignored, a closed pipe ends the program at the write, as it does
    // other tools.)
    Written WriteResults(std::string_view utf8) override {
        const int error = WriteAll(STDOUT_FILENO, utf8);
        if (error == 0) return {};
        if (error == EPIPE) return {false, true, {}};
        return {false, false, std::strerror(error)};
    }

    // 0, or the error that stopped the write.
    static int WriteAll(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = write(fd, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) return errno;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return 0;
    }

    const bool shareOnePlace_;
};

}  // namespace

int main(int argc, char** argv) {
    // One heap for every thread: glibc would give each reader thread a heap of its own, which
    // takes 64 MiB of address space at once (a few under `ulimit -v` leave no room for the
    // rest), while a reader thread allocates next to nothing once its first record is made.
    mallopt(M_ARENA_MAX, 1);
    HoldClosedStandardStreams();
    // Linux hands names over as the bytes they are; they pass through untouched.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    StandardStreams output;
    return static_cast<int>(RunInfo(arguments, output));
}
