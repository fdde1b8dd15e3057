// Files dropped on Velmora.exe from outside, as a Unix file manager drops them: through the X
// drag-and-drop protocol, which Wine turns into WM_DROPFILES.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>

#include "common/wide_text_win32.h"
#include "e2e_environment.h"
#include "main_form_points.h"
#include "sample_image.h"
#include "settings/registry_settings_store_win32.h"
#include "temp_folder.h"
#include "velmora_process.h"

namespace {

// In client pixels of the main window; a click there opens the About window.
const ClientPixel kCloseMark = AreaCentrePixel(main_form::kCloseArea);

// The tables hold client pixels, while a drop is aimed at a point on the screen.
POINT OnScreen(HWND window, ClientPixel client) {
    POINT at{client.x, client.y};
    ClientToScreen(window, &at);
    return at;
}

class DropE2E : public testing::Test {
protected:
    void SetUp() override { ForgetSettings(); }

    std::wstring Label1(HWND main) { return ChildText(main, main_form::kLabel1); }
    std::wstring Info(HWND main) { return ChildText(main, main_form::kInfo); }
    std::string StoredFile() {
        return RegistrySettingsStore().GetSetting("Velmora", "Path", "openfile", "<none>");
    }
    std::filesystem::path Write(const std::wstring& name, std::size_t length) {
        const std::filesystem::path path = folder.Path() / name;
        const std::vector<std::uint8_t> bytes = SampleImage(length);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    TempFolder folder;
};

// One spot in the main window to drop on, and the name of the file dropped there.
struct DropPlace {
    const char* what;
    ClientPixel at;
    const wchar_t* name;
    const wchar_t* shown = nullptr;  // Label1's text, where it is not the name itself
};

void PrintTo(const DropPlace& c, std::ostream* out) { *out << c.what; }

// WithParamInterface adds the parameter alone; TestWithParam would bring a second testing::Test
// base beside the one from DropE2E.
class DropPlaceE2E : public DropE2E, public testing::WithParamInterface<DropPlace> {};

TEST_P(DropPlaceE2E, TheFirstDroppedFileOpensAsIfChosenInTheDialog) {
    const DropPlace& c = GetParam();
    // The first file is a whole image and the second a short one, so the report shows which of the
    // two was opened.
    const auto image = Write(c.name, kWholeImageLength);
    const auto other = Write(L"other.Bin", kShortImageLength);
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);

    // The result is compared with true because the drop must be accepted, not merely sent.
    EXPECT_EQ(DropThroughX(OnScreen(main, c.at), {FileUri(image), FileUri(other)}), true);

    // The program reads the file in its own process after the drop, so the report is waited for.
    // The checks below rely on it having arrived.
    ASSERT_TRUE(WaitFor([&] { return Info(main) == Utf8ToWide(SampleReport()); }))
        << WideToUtf8(Info(main));
    EXPECT_EQ(Label1(main), c.shown ? c.shown : c.name);
    EXPECT_FALSE(velmora.HasDialog(L"Velmora")) << "an error box for a whole image";
    EXPECT_EQ(StoredFile(), WideToUtf8(image.wstring()));

    // The dropped file is remembered: the next dialog opens in its folder.
    const HWND dialog = velmora.OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(open_dialog::CurrentFolderName(dialog), folder.Path().filename().wstring());
    open_dialog::Cancel(dialog);
}

INSTANTIATE_TEST_SUITE_P(
    Places, DropPlaceE2E,
    testing::Values(DropPlace{"on_picture", PicturePixel(), L"STARSAT4200.Bin"},
                    DropPlace{"on_file_name", LabelCentrePixel(main_form::kLabel1),
                              L"STARSAT4200.Bin"},
                    DropPlace{"on_report", LabelCentrePixel(main_form::kInfo), L"STARSAT4200.Bin"},
                    DropPlace{"name_with_blanks", PicturePixel(), L"STARSAT 4200 (copy).Bin"},
                    // The override would show the name as "rtlniB.exe" reversed from it on.
                    DropPlace{"name_with_a_right_to_left_override", PicturePixel(),
                              L"rtl\u202Eexe.Bin", L"rtl\u2591exe.Bin"}),
    [](const auto& p) { return std::string(p.param.what); });

// A dropped item that cannot be read as a whole image, with the error text and the number of
// report rows that are filled all the same.
struct DroppedFailure {
    const char* what;
    long length;  // negative: a folder
    std::wstring message;
    // A short image still fills the rows its bytes reach; a folder and an empty file fill none.
    std::size_t filledRows;
};

void PrintTo(const DroppedFailure& c, std::ostream* out) { *out << c.what; }

class DroppedFailureE2E : public DropE2E, public testing::WithParamInterface<DroppedFailure> {};

// Follows the order the user sees: the name is already in Label1 while the error box is up, and
// the report is checked after OK. The failed file's path is stored just as a good one's would be.
TEST_P(DroppedFailureE2E, ShowsItsNameThenOneErrorBoxThatSaysWhy) {
    const DroppedFailure& c = GetParam();
    std::filesystem::path image = folder.Path() / L"image.Bin";
    // A negative length makes a folder under the same name, so Label1 and the stored path are
    // checked alike in all the cases.
    if (c.length < 0) {
        std::filesystem::create_directory(image);
    } else {
        image = Write(L"image.Bin", static_cast<std::size_t>(c.length));
    }
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);

    EXPECT_EQ(DropThroughX(OnScreen(main, PicturePixel()), {FileUri(image)}), true);

    const HWND box = velmora.Dialog(L"Velmora");
    ASSERT_NE(box, nullptr) << "no error box";
    EXPECT_EQ(message_box::Text(box), c.message);
    EXPECT_EQ(message_box::ButtonCount(box), 1);
    EXPECT_EQ(Label1(main), L"image.Bin");
    message_box::PressOk(box);

    const std::wstring expected = Utf8ToWide(SampleReport(c.filledRows));
    ASSERT_TRUE(WaitFor([&] { return Info(main) == expected; })) << WideToUtf8(Info(main));
    // Looked for after the report has settled, when a second box would have had its chance to
    // appear.
    EXPECT_FALSE(velmora.HasDialog(L"Velmora")) << "more than one error box";
    EXPECT_EQ(StoredFile(), WideToUtf8(image.wstring()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DroppedFailureE2E,
    testing::Values(DroppedFailure{"short", static_cast<long>(kShortImageLength),
                                   Utf8ToWide(ShortImageFailure()), kShortImageFields},
                    DroppedFailure{"folder", -1, L"This is a folder, not a file.", 0},
                    DroppedFailure{"empty", 0, L"The file is empty: it holds no firmware image.",
                                   0}),
    [](const auto& p) { return std::string(p.param.what); });

// Drops a short image to bring up the error box, then a whole one while the box is open. The
// second must leave no trace, neither at once nor after the box is closed.
TEST_F(DropE2E, WhileAnErrorBoxIsUpTheWindowTakesNoDrop) {
    const auto shortImage = Write(L"short.Bin", kShortImageLength);
    const auto whole = Write(L"STARSAT4200.Bin", kWholeImageLength);
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(DropThroughX(OnScreen(main, PicturePixel()), {FileUri(shortImage)}), true);
    const HWND box = velmora.Dialog(L"Velmora");
    ASSERT_NE(box, nullptr);

    // The window takes no click while the box is up, and no drop either.
    DropThroughX(OnScreen(main, PicturePixel()), {FileUri(whole)});
    // There is no event to wait for when nothing should happen, so a fixed pause gives an accepted
    // drop time to show.
    Sleep(500);
    EXPECT_EQ(Label1(main), L"short.Bin");
    message_box::PressOk(box);
    const std::wstring expected = Utf8ToWide(SampleReport(kShortImageFields));
    ASSERT_TRUE(WaitFor([&] { return Info(main) == expected; })) << WideToUtf8(Info(main));
    // A second pause, now with the box closed, would reveal a drop that had been held back until
    // then.
    Sleep(500);
    EXPECT_EQ(Label1(main), L"short.Bin");
    EXPECT_EQ(Info(main), expected);
    EXPECT_EQ(StoredFile(), WideToUtf8(shortImage.wstring()));
}

TEST_F(DropE2E, OnlyLocalFilesAreTakenAndTheAboutWindowTakesNone) {
    const auto image = Write(L"STARSAT4200.Bin", kWholeImageLength);
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);

    // A drag of text is refused: the drag shows the no-drop pointer.
    EXPECT_EQ(DropThroughX(OnScreen(main, PicturePixel()), {image.string()}, true), false);
    // Wine offers a drag of remote addresses to the window as a drop of files, with names
    // that are no paths (the system's own shell never offers them): nothing is opened.
    DropThroughX(OnScreen(main, PicturePixel()), {"https://example.com/STARSAT4200.Bin"});
    Sleep(500);
    // Label1 still reads "--", its text while no file has been opened.
    EXPECT_EQ(Label1(main), L"--");
    EXPECT_FALSE(velmora.HasDialog(L"Velmora"));
    EXPECT_EQ(StoredFile(), "<none>");

    ClickAt(main, kCloseMark.x, kCloseMark.y);
    const HWND about = velmora.AboutWindow();
    ASSERT_NE(about, nullptr);
    // The same kind of local file that the main window accepts, so the refusal comes from the
    // window and not from the file.
    EXPECT_EQ(DropThroughX(OnScreen(about, AboutPicturePixel()), {FileUri(image)}), false);
    EXPECT_EQ(StoredFile(), "<none>");
}

}  // namespace
