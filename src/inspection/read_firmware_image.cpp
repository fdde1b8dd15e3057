#include "inspection/read_firmware_image.h"

#include "inspection/image_file.h"

namespace {

std::int32_t Fail(FirmwareImage& image, std::string& failure, std::string description) {
    image.Release();
    failure = std::move(description);
    return 0;
}

}  // namespace

std::int32_t ReadFirmwareImage(const std::string& path, FirmwareImage& image, InspectionHost& host,
                               std::string& failure) {
    const ImageFile file(path);
    if (!file.IsOpen()) return Fail(image, failure, file.Failure());
    if (!image.Allocate(file.Length())) return Fail(image, failure, NotEnoughMemoryText());
    std::string readFailure;
    if (!file.ReadAt(0, image.Data(), image.Length(), readFailure))
        return Fail(image, failure, std::move(readFailure));
    // The file stays open through the pending events and is closed on the way out.
    host.ProcessPendingEvents();
    return image.Length();
}
