// The whole inspection of an image file of any length and content. Input: the file's length
// as a little-endian 32-bit value (taken modulo a little more than the largest image the
// field table reaches into), then a pattern repeated to fill it. An input shorter than four
// bytes is written as it is, so empty and tiny files are covered too.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "inspection/firmware_report.h"
#include "inspection/inspect_firmware_image.h"

namespace {

constexpr std::uint32_t kLongestFile = 0xEFFBB + 0x100;

// An inspection's whole view of the user interface: it only counts.
class CountingHost final : public InspectionHost {
public:
    void ShowError(const std::string&) override { ++errorBoxes; }
    void ProcessPendingEvents() override { ++pendingEventPasses; }
    int errorBoxes = 0;
    int pendingEventPasses = 0;
};

std::vector<std::uint8_t> FileBytes(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return {data, data + size};
    const auto length = static_cast<std::uint32_t>(TakeInt32(data, size)) % (kLongestFile + 1);
    std::vector<std::uint8_t> bytes(length, 0x00);
    if (size == 0 || length == 0) return bytes;
    // Copied in doubling runs: a byte-by-byte loop over a megabyte would dominate the run.
    std::size_t filled = std::min<std::size_t>(size, length);
    std::memcpy(bytes.data(), data, filled);
    while (filled < length) {
        const std::size_t run = std::min<std::size_t>(filled, length - filled);
        std::memcpy(bytes.data() + filled, bytes.data(), run);
        filled += run;
    }
    return bytes;
}

// One file for the whole run, rewritten for every input and removed when the run ends. Never
// destroyed, so that the removal at exit still has its name.
const std::filesystem::path& ImagePath() {
    static const auto* const path = [] {
        const auto* chosen =
            new std::filesystem::path(std::filesystem::temp_directory_path() /
                                      ("velmora-fuzz-" + std::to_string(getpid()) + ".Bin"));
        std::atexit([] { std::filesystem::remove(ImagePath()); });
        return chosen;
    }();
    return *path;
}

void WriteImage(const std::vector<std::uint8_t>& bytes) {
    const int file = open(ImagePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Require(file >= 0, "the image file can be written");
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t wrote = write(file, bytes.data() + written, bytes.size() - written);
        Require(wrote > 0, "the image file takes every byte");
        written += static_cast<std::size_t>(wrote);
    }
    close(file);
}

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
