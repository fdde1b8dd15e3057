#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output.h"
#include "cli/run_info.h"

namespace {

class StandardStreams final : public Output {
public:
    void Result(std::string_view utf8) override {
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    }
    // Results written so far come first, so that a failure follows its file's block.
    void Failure(std::string_view utf8) override {
        std::fflush(stdout);
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Linux hands names over as the bytes they are; they pass through untouched.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    StandardStreams output;
    const int status = RunInfo(arguments, output);
    return std::fflush(stdout) == 0 ? status : kSomeFileFailed;
}
