#include "cli/run_info.h"

#include <string_view>

#include "cli/arguments.h"
#include "cli/image_paths.h"
#include "cli/image_report.h"
#include "inspection/field_display.h"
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
    "Exit status: 0 when every file gave all five texts, 1 when any did not or a folder's\n"
    "entry could not be examined, 2 for a usage error, 3 when the output could not be written.\n";

// Names and descriptions reach a terminal only as text that cannot command it.
std::string FailureLine(std::string_view path, std::string_view description) {
    return "velmora-info: " + DisplayNameText(path) + ": " + DisplayText(description) + '\n';
}

// Reports each file the walk meets as soon as it is read.
class Report final : public ImagePathVisitor {
public:
    Report(Output& output, bool json) : output_(output), json_(json) {}

    bool Image(const std::string& path, const ImageFile& file) override {
        ReadImageFields(file, fields_);
        return Record(path, fields_);
    }

    bool Failure(const std::string& path, const std::string& description) override {
        ImageFields fields;
        fields.failure = description;
        return Record(path, fields);
    }

    bool AnyFailed() const { return anyFailed_; }

private:
    bool Record(const std::string& path, const ImageFields& fields) {
        record_.clear();
        if (json_) {
            AppendJsonReport(record_, path, fields);
        } else {
            // A blank line between blocks, none before the first.
            if (!first_) record_ += '\n';
            AppendTextReport(record_, path, fields);
        }
        first_ = false;
        if (!output_.Result(record_)) return false;
        if (!fields.failure.empty()) {
            output_.Failure(FailureLine(path, fields.failure));
            anyFailed_ = true;
        }
        return true;
    }

    Output& output_;
    const bool json_;
    bool first_ = true;
    bool anyFailed_ = false;
    // Kept from file to file, with their room, so that a record costs no allocation.
    ImageFields fields_;
    std::string record_;
};

int Inspect(const Arguments& parsed, Output& output) {
    Report report(output, parsed.json);
    for (const std::string& argument : parsed.paths) {
        if (!VisitImagePaths(argument, report)) break;
    }
    return report.AnyFailed() ? kSomeFileFailed : kAllFilesRead;
}

}  // namespace

int RunInfo(const std::vector<std::string>& arguments, Output& output) {
    const Arguments parsed = ParseArguments(arguments);
    int status = kAllFilesRead;
    switch (parsed.action) {
        case Arguments::Action::UsageError:
            output.Failure("velmora-info: " + DisplayNameText(parsed.problem) + '\n');
            output.Failure(std::string(kUsage) + '\n');
            return kUsageError;
        case Arguments::Action::Help:
            output.Result(std::string(kUsage) + '\n' + std::string(kHelp));
            break;
        case Arguments::Action::Version:
            output.Result("velmora-info " VELMORA_VERSION_STRING "\n");
            break;
        case Arguments::Action::Inspect:
            status = Inspect(parsed, output);
            break;
    }
    if (output.Flush()) return status;
    // Said once, however much was lost; nothing when the reader simply went away.
    const std::string loss = output.LossDescription();
    if (!loss.empty()) output.Failure("velmora-info: write error: " + DisplayText(loss) + '\n');
    return kOutputLost;
}
