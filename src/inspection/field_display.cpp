#include "inspection/field_display.h"

#include "inspection/code_page.h"
#include "inspection/firmware_report.h"

namespace {

bool IsControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 0x01 && byte <= 0x1F) || byte == 0x7F;
}

}  // namespace

std::string DisplayFieldText(std::string_view field) {
    std::string text;
    // The bytes between control bytes are decoded run by run, so that the code page sees
    // them as they stand in the image and nothing of a control byte reaches it.
    std::size_t run = 0;
    for (std::size_t at = 0; at <= field.size(); ++at) {
        if (at < field.size() && !IsControlByte(field[at])) continue;
        text += DecodeCodePageText(field.substr(run, at - run));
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
