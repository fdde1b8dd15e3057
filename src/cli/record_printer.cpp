/*
 * Builds each file's record in one reused string and hands it to the output before the file's
 * failure line, so that the two keep that order.
 */
#include "cli/record_printer.h"

#include "cli/image_report.h"
#include "inspection/field_display.h"

std::string FailureLine(std::string_view path, std::string_view description) {
    return "velmora-info: " + DisplayNameText(path) + ": " + DisplayText(description) + '\n';
}

bool RecordPrinter::Print(const std::string& path, const ImageFields& fields) {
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
        // Reached only after the output took the record, so a failure whose record was lost is not
        // counted.
        anyFailed_ = true;
    }
    return true;
}
