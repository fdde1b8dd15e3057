#include "cli/image_report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

#include "inspection/code_page.h"

namespace {

// Whether the UTF-8 sequence starting at `text[at]` (`length` bytes) is a C0 or C1 control.
bool IsControl(const std::string& text, std::size_t at, std::size_t length) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    if (length == 1) return lead < 0x20 || lead == 0x7F;
    // U+0080 to U+009F encode as C2 80 to C2 9F.
    return length == 2 && lead == 0xC2 && static_cast<std::uint8_t>(text[at + 1]) < 0xA0;
}

std::size_t SequenceLength(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    return 2;
}

std::string WithoutControls(const std::string& text) {
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length =
            std::min(SequenceLength(static_cast<std::uint8_t>(text[at])), text.size() - at);
        if (IsControl(text, at, length)) {
            shown += "\xEF\xBF\xBD";
        } else {
            shown.append(text, at, length);
        }
        at += length;
    }
    return shown;
}

std::size_t LongestName() {
    std::size_t longest = 0;
    for (const FirmwareField& field : FirmwareFieldTable)
        longest = std::max(longest, field.name.size());
    return longest;
}

}  // namespace

std::string FormatTextReport(const std::string& path, const ImageFields& fields) {
    static const std::size_t width = LongestName();
    std::string report = path + '\n';
    for (std::size_t row = 0; row < fields.reached; ++row) {
        const FirmwareField& field = FirmwareFieldTable[row];
        report += field.name;
        report.append(width - field.name.size(), ' ');
        report += " : " + WithoutControls(DecodeCodePageText(fields.info.*field.text)) + '\n';
    }
    return report;
}

std::string FormatJsonReport(const std::string& path, const ImageFields& fields) {
    nlohmann::ordered_json record;
    record["path"] = path;
    record["length"] = nullptr;
    if (fields.length > 0) record["length"] = fields.length;
    for (std::size_t row = 0; row < FirmwareFieldTable.size(); ++row) {
        const FirmwareField& field = FirmwareFieldTable[row];
        record[std::string(field.name)] = nullptr;
        if (row < fields.reached)
            record[std::string(field.name)] = DecodeCodePageText(fields.info.*field.text);
    }
    record["error"] = nullptr;
    if (!fields.failure.empty()) record["error"] = fields.failure;
    // A path that is not UTF-8 (Linux names are bytes) comes out with U+FFFD where it is not,
    // rather than stopping the run.
    return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
}
