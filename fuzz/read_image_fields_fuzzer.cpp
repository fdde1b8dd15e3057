// The read of an image's length and five field windows against the window's whole-file
// inspection, over image files of any length and content (laid out as image_file_input.h
// describes): both must give the same record and the same failure text.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "image_file_input.h"
#include "inspection/inspect_firmware_image.h"
#include "inspection/read_image_fields.h"

namespace {

// The failures the whole-file inspection would have shown in its error boxes.
class FailureHost final : public InspectionHost {
public:
    void ShowError(const std::string& description) override { failures.push_back(description); }
    void ProcessPendingEvents() override {}
    std::vector<std::string> failures;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes = FileBytes(data, size);
    WriteImage(bytes);

    FailureHost host;
    const FirmwareInfo whole = InspectFirmwareImage(ImagePath().string(), host);
    const ImageFields fields = ReadImageFields(ImagePath().string());

    Require(fields.info == whole, "the same five texts as the whole-file inspection");
    Require(host.failures.size() <= 1, "the whole-file inspection fails at most once");
    const std::string& failure = host.failures.empty() ? std::string() : host.failures[0];
    Require(fields.failure == failure, "the same failure text as the whole-file inspection");
    Require(fields.length == static_cast<std::int32_t>(bytes.size()),
            "the file's length, or 0 for an empty file");
    Require(fields.failure.empty() == (fields.filled == FirmwareFieldTable.size()),
            "a failure exactly when some field was not reached");
    for (std::size_t row = 0; row < FirmwareFieldTable.size(); ++row)
        Require((fields.info.*FirmwareFieldTable[row].text).empty() == (row >= fields.filled),
                "the rows before the failure filled, none after it");
    return 0;
}
