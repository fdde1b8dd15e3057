#include <fcntl.h>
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
        const int held = open("/dev/null", stream == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        if (held != stream && held >= 0) close(held);
    }
}

// Whether standard output and standard error reach the same file or terminal, so that the
// order between them is what a reader sees.
bool ShareOnePlace() {
    struct stat out {}, err {};
    if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0) return false;
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

class StandardStreams final : public Output {
public:
    StandardStreams() : shareOnePlace_(ShareOnePlace()) { held_.reserve(kHeldBytes); }

    bool Result(std::string_view utf8) override {
        // Written out before it would outgrow its room, so the room is never moved.
        if (held_.size() + utf8.size() > kHeldBytes && !Flush()) return false;
        if (lost_) return false;
        held_ += utf8;
        return true;
    }

    void Failure(std::string_view utf8) override {
        // The results before a failure come first, so that it follows its file's block.
        if (shareOnePlace_) Flush();
        WriteAll(STDERR_FILENO, utf8);  // nowhere to report a failure of this
    }

    bool Flush() override {
        if (lost_) return false;
        const int error = WriteAll(STDOUT_FILENO, held_);
        held_.clear();
        if (error == 0) return true;
        lost_ = true;
        // A reader that closed its pipe early wants no more; that is no fault to report.
        // (Unless SIGPIPE is ignored, the program ends at the write, as other tools do.)
        if (error != EPIPE) loss_ = std::strerror(error);
        return false;
    }

    std::string LossDescription() const override { return loss_; }

private:
    static constexpr std::size_t kHeldBytes = 64 * 1024;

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
    std::string held_;
    bool lost_ = false;
    std::string loss_;
};

}  // namespace

int main(int argc, char** argv) {
    HoldClosedStandardStreams();
    // Linux hands names over as the bytes they are; they pass through untouched.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    StandardStreams output;
    return RunInfo(arguments, output);
}
