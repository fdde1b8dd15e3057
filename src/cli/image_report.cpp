#include "cli/image_report.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "cli/json_text.h"
#include "common/utf8.h"
#include "inspection/code_page.h"
#include "inspection/field_display.h"

namespace {

constexpr std::size_t kCaptionWidth = [] {
    std::size_t longest = 0;
    for (const FirmwareField& field : FirmwareFieldTable)
        longest = std::max(longest, field.name.size());
    return longest;
}();

void AppendNumber(std::string& out, std::int32_t number) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

// "Bootloader : " and the others, aligned.
const std::array<std::string, FirmwareFieldTable.size()>& Captions() {
    static const auto captions = [] {
        std::array<std::string, FirmwareFieldTable.size()> made;
        for (std::size_t row = 0; row < made.size(); ++row) {
            const std::string_view name = FirmwareFieldTable[row].name;
            made[row] = std::string(name) + std::string(kCaptionWidth - name.size(), ' ') + " : ";
        }
        return made;
    }();
    return captions;
}

// ",\"Bootloader\":" and the others: each key with what comes before and after it.
const std::array<std::string, FirmwareFieldTable.size()>& JsonKeys() {
    static const auto keys = [] {
        std::array<std::string, FirmwareFieldTable.size()> made;
        for (std::size_t row = 0; row < made.size(); ++row)
            made[row] = ",\"" + std::string(FirmwareFieldTable[row].name) + "\":";
        return made;
    }();
    return keys;
}

// A field's text as JSON. Nearly every field is printable ASCII, the same in every code page
// and needing no escape: that goes in as it stands, in one append.
void AppendJsonFieldText(std::string& out, const std::string& text) {
    if (JsonPlainRun(text) == text.size()) {
        out += '"';
        out += text;
        out += '"';
    } else {
        AppendJsonString(out, DecodeCodePageText(text));
    }
}

}  // namespace

void AppendTextReport(std::string& out, std::string_view path, const ImageFields& fields) {
    const auto& captions = Captions();
    AppendDisplayNameText(out, path);
    out += '\n';
    for (std::size_t row = 0; row < fields.filled; ++row) {
        out += captions[row];
        AppendDisplayFieldText(out, fields.info.*FirmwareFieldTable[row].text);
        out += '\n';
    }
}

void AppendJsonReport(std::string& out, std::string_view path, const ImageFields& fields) {
    out += "{\"path\":";
    AppendJsonString(out, path);
    // A name that is not UTF-8 (Linux names are bytes; a Windows name may hold an unpaired
    // surrogate) keeps its exact bytes here, so that a script can open the file again.
    if (!IsValidUtf8(path)) {
        out += ",\"path_bytes\":\"";
        AppendBase64(out, path);
        out += '"';
    }
    out += ",\"length\":";
    if (fields.length > 0) {
        AppendNumber(out, fields.length);
    } else {
        out += "null";
    }
    const auto& keys = JsonKeys();
    for (std::size_t row = 0; row < FirmwareFieldTable.size(); ++row) {
        out += keys[row];
        if (row < fields.filled) {
            AppendJsonFieldText(out, fields.info.*FirmwareFieldTable[row].text);
        } else {
            out += "null";
        }
    }
    out += ",\"error\":";
    if (fields.failure.empty()) {
        out += "null";
    } else {
        AppendJsonString(out, fields.failure);
    }
    out += "}\n";
}
