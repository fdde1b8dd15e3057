#include "inspection/inspect_firmware_image.h"

#include <string>

#include "inspection/field_text.h"
#include "inspection/firmware_image.h"
#include "inspection/read_firmware_image.h"

FirmwareInfo InspectFirmwareImage(const std::string& path, InspectionHost& host) {
    FirmwareInfo info;
    FirmwareImage image;
    const FirmwareImageRead read = ReadFirmwareImage(path, image, host);
    if (!read.Succeeded()) {
        host.ShowError(*read.failure);
        return info;
    }
    // A short image is found by the first window that runs past its end, not by comparing
    // lengths up front.
    try {
        for (const FirmwareField& field : FirmwareFieldTable)
            info.*field.text = ExtractFieldText(image, field.first, field.last);
    } catch (const FieldOutOfRange& outOfRange) {
        image.Release();
        host.ShowError(outOfRange.what());
    }
    return info;
}
