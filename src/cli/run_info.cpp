#include "cli/run_info.h"

#include <new>
#include <string_view>

#include "cli/arguments.h"
#include "cli/image_paths.h"
#include "cli/ordered_reads.h"
#include "cli/read_work.h"
#include "cli/record_printer.h"
#include "inspection/field_display.h"
#include "inspection/read_image_fields.h"

namespace {

// --help: the usage, this, the options (kOptionsHelp), and the statuses.
constexpr std::string_view kHelpAbout =
    "Prints the five identification texts (Bootloader, Maincode, CAS_data, Defaultdb, Userdb)\n"
    "of each STARSAT 4200/4000 firmware image. A PATH that is a folder is searched, with its\n"
    "subfolders, for files whose names end in .bin in any letter case.\n";
constexpr std::string_view kHelpStatus =
    "Exit status: 0 when every file gave all five texts, 1 when any did not or a folder's\n"
    "entry could not be examined, 2 for a usage error, 3 when the output could not be written.\n";

// One image after another, each read on the walk's thread as soon as it is found.
class ReadEachInTurn final : public ImagePathVisitor {
public:
    explicit ReadEachInTurn(RecordPrinter& printer) : printer_(printer) {}

    bool Image(const ImagePlace& place) override {
        try {
            ReadImageFields(OpenImage(place), fields_);
        } catch (const std::bad_alloc&) {
            fields_.length = 0;
            fields_.filled = 0;
            fields_.failure = NotEnoughMemoryText();
        }
        return printer_.Print(place.path, fields_);
    }

    // A path the walk reports as failed becomes a record with nothing but its failure set. The
    // fresh ImageFields keeps the texts of the image read before it out of that record.
    bool Failure(const std::string& path, const std::string& description) override {
        ImageFields fields;
        fields.failure = description;
        return printer_.Print(path, fields);
    }

private:
    RecordPrinter& printer_;
    // Kept from file to file, with their capacity, so that a record costs no allocation.
    ImageFields fields_;
};

ExitStatus Inspect(const Arguments& parsed, Output& output) {
    RecordPrinter printer(output, parsed.json);
    const ReadPlan plan =
        PlanReads(parsed.jobs, DescriptorsToSpare(), MemoryToSpare(), ReaderMemory());
    try {
        if (plan.mostReaders > 1) {
            ReadInOrder(parsed.paths, plan, printer);
        } else {
            ReadEachInTurn report(printer);
            for (const std::string& argument : parsed.paths) {
                if (!VisitImagePaths(argument, report, plan.foldersKeptOpen)) break;
            }
        }
    } catch (const std::bad_alloc&) {
        // Not even the walk's own thread could go on: said in words that need no memory.
        output.Failure("velmora-info: out of memory\n");
        return ExitStatus::SomeFileFailed;
    }
    return printer.AnyFailed() ? ExitStatus::SomeFileFailed : ExitStatus::AllFilesRead;
}

}  // namespace

ExitStatus RunInfo(const std::vector<std::string>& arguments, Output& output) {
    const Arguments parsed = ParseArguments(arguments);
    ExitStatus status = ExitStatus::AllFilesRead;
    switch (parsed.action) {
        case Arguments::Action::UsageError:
            output.Failure("velmora-info: " + DisplayNameText(parsed.problem) + '\n');
            output.Failure(std::string(kUsage) + '\n');
            return ExitStatus::UsageError;
        case Arguments::Action::Help:
            output.Result(std::string(kUsage) + '\n' + std::string(kHelpAbout) + '\n' +
                          std::string(kOptionsHelp) + '\n' + std::string(kHelpStatus));
            break;
        case Arguments::Action::Version:
            output.Result("velmora-info " VELMORA_VERSION_STRING "\n");
            break;
        case Arguments::Action::Inspect:
            status = Inspect(parsed, output);
            break;
    }
    if (output.Flush()) return status;
    // Said once, however much was lost; nothing when the pipe's reader simply went away.
    const std::string loss = output.LossDescription();
    if (!loss.empty()) output.Failure("velmora-info: write error: " + DisplayText(loss) + '\n');
    return ExitStatus::OutputLost;
}
