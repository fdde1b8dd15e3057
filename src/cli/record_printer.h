#pragma once

#include <string>
#include <string_view>

#include "cli/output.h"
#include "inspection/read_image_fields.h"

// A failure as standard error shows it, appended to `out`: "velmora-info: PATH: DESCRIPTION",
// each shown as text that cannot command a terminal.
void AppendFailureLine(std::string& out, std::string_view path, std::string_view description);

// Writes each file's record through `output`, in the order given, and its failure line after
// it. Called from one thread at a time.
class RecordPrinter {
public:
    RecordPrinter(Output& output, bool json) : output_(output), json_(json) {}

    // False once the output is lost; the failure line of a record that could not be written
    // is left out, as every later word would be lost too. Memory running short throws
    // std::bad_alloc before anything of the record is written, so it can be printed again.
    bool Print(const std::string& path, const ImageFields& fields);

    bool AnyFailed() const { return anyFailed_; }

private:
    Output& output_;
    const bool json_;
    bool first_ = true;
    bool anyFailed_ = false;
    // Kept from record to record, with their capacity, so that a record costs no allocation.
    std::string record_;
    std::string failureLine_;
};
