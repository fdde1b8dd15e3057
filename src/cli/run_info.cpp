#include "cli/run_info.h"

#include <string_view>

#include "cli/arguments.h"
#include "cli/image_paths.h"
#include "cli/image_report.h"
#include "inspection/read_image_fields.h"

namespace {

constexpr std::string_view kHelp =
    "Prints the five identification texts (Bootloader, Maincode, CAS_data, Defaultdb, Userdb)\n"
    "of each STARSAT 4200/4000 firmware image. A PATH that is a folder is searched, with its\n"
    "subfolders, for files whose names end in .bin in any letter case.\n"
    "\n"
    "  --json     one JSON object per file, one per line\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --         take every later argument as a PATH\n"
    "\n"
    "Exit status: 0 when every file gave all five texts, 1 when any did not, 2 for a usage\n"
    "error.\n";

std::string FailureLine(const std::string& path, const std::string& description) {
    return "velmora-info: " + path + ": " + description + '\n';
}

}  // namespace

int RunInfo(const std::vector<std::string>& arguments, Output& output) {
    const Arguments parsed = ParseArguments(arguments);
    switch (parsed.action) {
        case Arguments::Action::UsageError:
            output.Failure("velmora-info: " + parsed.problem + '\n');
            output.Failure(std::string(kUsage) + '\n');
            return kUsageError;
        case Arguments::Action::Help:
            output.Result(std::string(kUsage) + '\n' + std::string(kHelp));
            return kAllFilesRead;
        case Arguments::Action::Version:
            output.Result("velmora-info " VELMORA_VERSION_STRING "\n");
            return kAllFilesRead;
        case Arguments::Action::Inspect:
            break;
    }

    int status = kAllFilesRead;
    bool first = true;
    for (const std::string& argument : parsed.paths) {
        for (const ImagePath& image : ExpandImagePath(argument)) {
            ImageFields fields;
            if (image.failure.empty()) {
                fields = ReadImageFields(image.path);
            } else {
                fields.failure = image.failure;
            }
            if (parsed.json) {
                output.Result(FormatJsonReport(image.path, fields));
            } else {
                // A blank line between blocks, none before the first.
                if (!first) output.Result("\n");
                output.Result(FormatTextReport(image.path, fields));
            }
            first = false;
            if (!fields.failure.empty()) {
                output.Failure(FailureLine(image.path, fields.failure));
                status = kSomeFileFailed;
            }
        }
    }
    return status;
}
