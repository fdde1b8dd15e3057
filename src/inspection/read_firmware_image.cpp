#include "inspection/read_firmware_image.h"

#include "inspection/image_file.h"

namespace {

FirmwareImageRead Fail(FirmwareImage& image, std::string description) {
    image.Release();
    return FirmwareImageRead::Failed(std::move(description));
}

}  // namespace

FirmwareImageRead ReadFirmwareImage(const std::string& path, FirmwareImage& image,
                                    InspectionHost& host) {
    const ImageFile file(path);
    if (!file.IsOpen()) return Fail(image, file.Failure());
    if (!image.Allocate(file.Length())) return Fail(image, NotEnoughMemoryText());
    std::string readFailure;
    if (!file.ReadAt(0, image.Data(), image.Length(), readFailure))
        return Fail(image, std::move(readFailure));
    // The file stays open through the pending events and is closed on the way out.
    host.ProcessPendingEvents();
    return FirmwareImageRead::Read(image.Length());
}
