#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "cli/image_paths.h"
#include "common/scoped_handles_win32.h"
#include "common/utf8.h"
#include "inspection/read_image_fields.h"
#include "sample_image.h"
#include "temp_folder.h"

namespace {

class Recorder final : public ImagePathVisitor {
public:
    bool Image(const ImagePlace& place) override {
        paths.push_back(place.path);
        fields.push_back(ReadImageFields(OpenImage(place)));
        return true;
    }
    bool Failure(const std::string& path, const std::string& description) override {
        paths.push_back(path + ": " + description);
        return true;
    }
    std::vector<std::string> paths;
    std::vector<ImageFields> fields;
};

// A Windows name is any run of UTF-16 units, so one may hold an unpaired surrogate: the walk
// carries it as WTF-8 and opens the file by it. (Wine's file systems take no such name, so
// there this shows only on Windows; the WTF-8 itself and its JSON are tested everywhere.)
TEST(VisitImagePaths, ANameWithAnUnpairedSurrogateIsFoundOpenedAndNamedExactly) {
    TempFolder folder;
    const std::wstring name = L"a\xD800.bin";
    const std::wstring path = folder.Path().wstring() + L"\\" + name;
    win32::FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) GTEST_SKIP() << "this file system takes no such name";
    const std::vector<std::uint8_t> image = SampleImage(kWholeImageLength);
    DWORD written = 0;
    WriteFile(file.Get(), image.data(), static_cast<DWORD>(image.size()), &written, nullptr);
    file.Reset();

    const std::string root = Utf16ToWtf8(std::wstring_view(folder.Path().wstring()));
    Recorder recorder;
    ASSERT_TRUE(VisitImagePaths(root, recorder, 16));
    ASSERT_EQ(recorder.paths, std::vector<std::string>{root + "\\a\xED\xA0\x80.bin"});
    EXPECT_EQ(recorder.fields[0].failure, "");
    EXPECT_EQ(recorder.fields[0].filled, 5u);
}

}  // namespace
