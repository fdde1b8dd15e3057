// The whole inspection of an image file of any length and content; the input is laid out as
// image_file_input.h describes.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "image_file_input.h"
#include "inspection/firmware_report.h"
#include "inspection/inspect_firmware_image.h"

namespace {

// An inspection's whole view of the user interface: it only counts.
class CountingHost final : public InspectionHost {
public:
    void ShowError(const std::string&) override { ++errorBoxes; }
    void ProcessPendingEvents() override { ++pendingEventPasses; }
    int errorBoxes = 0;
    int pendingEventPasses = 0;
};

std::string WindowText(const std::vector<std::uint8_t>& bytes, const FirmwareField& field) {
    std::string text;
    for (auto offset = static_cast<std::size_t>(field.first);
         offset <= static_cast<std::size_t>(field.last); ++offset)
        text += (bytes[offset] == 0x00 || bytes[offset] == 0xFF) ? ' '
                                                                 : static_cast<char>(bytes[offset]);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes = FileBytes(data, size);
    WriteImage(bytes);

    CountingHost host;
    const FirmwareInfo info = InspectFirmwareImage(ImagePath().string(), host);

    // The rows that lie inside the file are filled, in table order; the first that does not
    // ends the inspection with one error box. An empty file fills nothing.
    std::size_t fitting = 0;
    while (fitting < FirmwareFieldTable.size() && !bytes.empty() &&
           static_cast<std::size_t>(FirmwareFieldTable[fitting].last) < bytes.size())
        ++fitting;
    const bool fails = bytes.empty() || fitting < FirmwareFieldTable.size();
    Require(host.errorBoxes == (fails ? 1 : 0), "one error box for a failure, none otherwise");
    Require(host.pendingEventPasses == (bytes.empty() ? 0 : 1),
            "pending events run once after a successful read");
    for (std::size_t row = 0; row < FirmwareFieldTable.size(); ++row) {
        const FirmwareField& field = FirmwareFieldTable[row];
        const std::string& text = info.*field.text;
        Require(row < fitting ? text == WindowText(bytes, field) : text.empty(),
                "each field holds its window's text, or nothing past the failure");
    }

    // Five lines, whatever was filled: every field in its place, four CR LF between them.
    const std::string report = FormatFirmwareInfo(info);
    std::size_t at = 0;
    for (const FirmwareField& field : FirmwareFieldTable) {
        const std::string& text = info.*field.text;
        if (&field != &FirmwareFieldTable.front()) {
            Require(report.compare(at, 2, "\r\n") == 0, "fields are separated by CR LF");
            at += 2;
        }
        Require(report.compare(at, text.size(), text) == 0, "each field is on its own line");
        at += text.size();
    }
    Require(at == report.size(), "nothing follows the last field");
    return 0;
}
