#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "inspection/inspect_firmware_image.h"
#include "recording_host.h"
#include "sample_image.h"
#include "temp_folder.h"

namespace {

// One version of an image: `length` bytes whose fields read "<row name> V<version>".
struct Contents {
    std::size_t length;
    char version;
};

std::vector<std::uint8_t> ImageOf(Contents contents) {
    std::vector<std::uint8_t> bytes = SampleImage(contents.length);
    for (const FirmwareField& field : FirmwareFieldTable) {
        const auto at = static_cast<std::size_t>(field.first) + field.name.size() + 2;
        if (at < bytes.size()) bytes[at] = static_cast<std::uint8_t>(contents.version);
    }
    return bytes;
}

// The record an inspection of these contents gives, and whether it shows an error box.
std::pair<FirmwareInfo, bool> Expected(Contents contents) {
    FirmwareInfo info;
    for (const FirmwareField& field : FirmwareFieldTable) {
        if (static_cast<std::size_t>(field.last) >= contents.length) return {info, true};
        std::string text = SampleFieldText(field);
        text[field.name.size() + 2] = contents.version;
        info.*field.text = text;
    }
    return {info, false};
}

using Change = std::function<void(const std::filesystem::path&)>;

// Changes go through the file system as another program's would, and may be refused:
// Windows lets nobody write to or delete a file while it is read here.
Change Delete() {
    return [](const std::filesystem::path& path) {
        std::error_code refused;
        std::filesystem::remove(path, refused);
    };
}
Change TruncateTo(std::uintmax_t length) {
    return [length](const std::filesystem::path& path) {
        std::error_code refused;
        std::filesystem::resize_file(path, length, refused);
    };
}
Change Rewrite(Contents contents) {
    return [contents](const std::filesystem::path& path) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::vector<std::uint8_t> bytes = ImageOf(contents);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    };
}
Change ReplaceWithFolder() {
    return [](const std::filesystem::path& path) {
        std::error_code refused;
        if (std::filesystem::remove(path, refused)) std::filesystem::create_directory(path);
    };
}

enum class When {
    AfterTheChoice,  // between the dialog and the read
    WhileOpen,       // in the read's pass of pending events, the one moment others run
};

struct ChangeCase {
    const char* what;
    Contents chosen;  // what the file held when the user chose it
    When when;
    Change change;
    // What the record must describe: the file as it was read. Nothing: the read failed, so
    // one error box and an empty record.
    std::optional<Contents> read;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.what; }

constexpr Contents kWhole{kWholeImageLength, '1'};
constexpr Contents kShort{kShortImageLength, '1'};

std::vector<ChangeCase> Cases() {
    return {
        {"deleted", kWhole, When::AfterTheChoice, Delete(), std::nullopt},
        {"emptied", kWhole, When::AfterTheChoice, TruncateTo(0), std::nullopt},
        {"truncated", kWhole, When::AfterTheChoice, TruncateTo(kShortImageLength), kShort},
        {"grown", kShort, When::AfterTheChoice, Rewrite({kWholeImageLength, '2'}),
         Contents{kWholeImageLength, '2'}},
        {"rewritten", kWhole, When::AfterTheChoice, Rewrite({kWholeImageLength, '2'}),
         Contents{kWholeImageLength, '2'}},
        {"replaced_by_folder", kWhole, When::AfterTheChoice, ReplaceWithFolder(), std::nullopt},
        // Once read, the bytes in memory are the image, whatever happens to the file.
        {"deleted_while_open", kWhole, When::WhileOpen, Delete(), kWhole},
        {"emptied_while_open", kWhole, When::WhileOpen, TruncateTo(0), kWhole},
        {"grown_while_open", kShort, When::WhileOpen, Rewrite({kWholeImageLength, '2'}), kShort},
        {"rewritten_while_open", kWhole, When::WhileOpen, Rewrite({kWholeImageLength, '2'}),
         kWhole},
    };
}

class ChangingImage : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangingImage, ReportsWhatWasReadOrShowsOneErrorBox) {
    const ChangeCase& c = GetParam();
    TempFolder folder;
    const auto path = folder.Write("image.Bin", ImageOf(c.chosen));
    RecordingHost host;
    if (c.when == When::AfterTheChoice) c.change(path);
    if (c.when == When::WhileOpen) host.onPendingEvents = [&] { c.change(path); };

    const FirmwareInfo info = InspectFirmwareImage(Utf8FromPath(path), host);

    if (!c.read) {
        EXPECT_EQ(info, FirmwareInfo{});
        ASSERT_EQ(host.errors.size(), 1u);
        EXPECT_FALSE(host.errors[0].empty());
        return;
    }
    const auto [expected, fails] = Expected(*c.read);
    EXPECT_EQ(info, expected);
    EXPECT_EQ(host.errors.size(), fails ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangingImage, testing::ValuesIn(Cases()),
                         [](const auto& p) { return std::string(p.param.what); });

}  // namespace
