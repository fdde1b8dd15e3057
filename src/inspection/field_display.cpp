#include "inspection/field_display.h"

#include "common/utf8.h"
#include "inspection/code_page.h"
#include "inspection/firmware_report.h"

namespace {

bool IsControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x1F || byte == 0x7F;
}

bool IsControl(char32_t value) { return value <= 0x1F || (value >= 0x7F && value <= 0x9F); }

}  // namespace

std::string DisplayText(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const Utf8Character character = Utf8CharacterAt(utf8, at);
        if (!character.valid) {
            text += "\uFFFD";
        } else if (IsControl(character.value)) {
            text += kControlBytePlaceholder;
        } else {
            text.append(utf8, at, character.length);
        }
        at += character.length;
    }
    return text;
}

std::string DisplayFieldText(std::string_view field) {
    std::string text;
    // The bytes between control bytes are decoded run by run, so that the code page sees
    // them as they stand in the image and nothing of a control byte reaches it (in a
    // double-byte code page it could be taken as the second half of a character).
    std::size_t run = 0;
    for (std::size_t at = 0; at <= field.size(); ++at) {
        if (at < field.size() && !IsControlByte(field[at])) continue;
        text += DisplayText(DecodeCodePageText(field.substr(run, at - run)));
        if (at < field.size()) text += kControlBytePlaceholder;
        run = at + 1;
    }
    return text;
}

std::string DisplayReportText(const FirmwareInfo& info) {
    FirmwareInfo shown;
    for (const FirmwareField& field : FirmwareFieldTable)
        shown.*field.text = DisplayFieldText(info.*field.text);
    return FormatFirmwareInfo(shown);
}
