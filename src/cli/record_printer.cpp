#include "cli/record_printer.h"

#include "cli/image_report.h"
#include "inspection/field_display.h"

void AppendFailureLine(std::string& out, std::string_view path, std::string_view description) {
    out += "velmora-info: ";
    AppendDisplayNameText(out, path);
    out += ": ";
    AppendDisplayText(out, description);
    out += '\n';
}

bool RecordPrinter::Print(const std::string& path, const ImageFields& fields) {
    // Everything is made before anything is written.
    record_.clear();
    if (json_) {
        AppendJsonReport(record_, path, fields);
    } else {
        // A blank line between blocks, none before the first.
        if (!first_) record_ += '\n';
        AppendTextReport(record_, path, fields);
    }
    failureLine_.clear();
    if (!fields.failure.empty()) AppendFailureLine(failureLine_, path, fields.failure);
    first_ = false;
    if (!output_.Result(record_)) return false;
    if (!failureLine_.empty()) {
        output_.Failure(failureLine_);
        anyFailed_ = true;
    }
    return true;
}
