#include "inspection/field_display.h"

#include "common/utf8.h"
#include "inspection/code_page.h"
#include "inspection/firmware_report.h"

namespace {

// A control byte before decoding: the ASCII ones, the same in every code page.
bool IsControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && IsControlCharacter(byte);
}

void AppendShown(std::string& out, std::string_view utf8, bool isName) {
    for (std::size_t at = 0; at < utf8.size();) {
        // Printable ASCII, nearly all a name or a field holds, goes in runs.
        const std::size_t plain = PrintableAsciiRun(utf8.substr(at));
        out.append(utf8, at, plain);
        at += plain;
        if (at == utf8.size()) break;
        const Utf8Character character = Utf8CharacterAt(utf8, at);
        if (!character.valid) {
            out += "\uFFFD";
        } else if (IsControlCharacter(character.value) ||
                   (isName && IsBidirectionalControl(character.value))) {
            out += kControlBytePlaceholder;
        } else {
            out.append(utf8, at, character.length);
        }
        at += character.length;
    }
}

}  // namespace

void AppendDisplayText(std::string& out, std::string_view utf8) { AppendShown(out, utf8, false); }

std::string DisplayText(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    AppendDisplayText(text, utf8);
    return text;
}

void AppendDisplayNameText(std::string& out, std::string_view utf8) {
    AppendShown(out, utf8, true);
}

std::string DisplayNameText(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    AppendDisplayNameText(text, utf8);
    return text;
}

void AppendDisplayFieldText(std::string& out, std::string_view field) {
    // Printable ASCII is itself in every code page: most fields need no decoding.
    if (PrintableAsciiRun(field) == field.size()) {
        out += field;
        return;
    }
    // The bytes between control bytes are decoded run by run, so that the code page sees
    // them as they stand in the image and nothing of a control byte reaches it (in a
    // double-byte code page it could be taken as the second half of a character).
    std::size_t run = 0;
    for (std::size_t at = 0; at <= field.size(); ++at) {
        if (at < field.size() && !IsControlByte(field[at])) continue;
        AppendDisplayText(out, DecodeCodePageText(field.substr(run, at - run)));
        if (at < field.size()) out += kControlBytePlaceholder;
        run = at + 1;
    }
}

std::string DisplayFieldText(std::string_view field) {
    std::string text;
    AppendDisplayFieldText(text, field);
    return text;
}

std::string DisplayReportText(const FirmwareInfo& info) {
    FirmwareInfo shown;
    for (const FirmwareField& field : FirmwareFieldTable)
        shown.*field.text = DisplayFieldText(info.*field.text);
    return FormatFirmwareInfo(shown);
}
