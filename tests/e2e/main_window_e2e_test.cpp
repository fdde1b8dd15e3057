// Velmora.exe under Wine, used from outside as a person would: the real open-file dialog,
// the real error boxes and the real registry.
#include <gtest/gtest.h>
#include <windows.h>

#include <random>

#include "common/wide_text_win32.h"
#include "e2e_environment.h"
#include "inspection/field_text.h"
#include "inspection/firmware_field_table.h"
#include "sample_image.h"
#include "settings/registry_settings_store_win32.h"
#include "temp_folder.h"
#include "ui/main_form.h"
#include "velmora_process.h"

namespace {

// Each test starts with the stored settings forgotten and with a temporary folder of its own, so a
// path or position stored by an earlier test cannot decide what this one sees.
class MainWindowE2E : public testing::Test {
protected:
    void SetUp() override { ForgetSettings(); }

    std::wstring Label1(HWND main) { return ChildText(main, main_form::kLabel1); }
    std::wstring Info(HWND main) { return ChildText(main, main_form::kInfo); }
    std::string Stored(const char* section, const char* key) {
        return RegistrySettingsStore().GetSetting("Velmora", section, key, "<none>");
    }

    TempFolder folder;
};

TEST_F(MainWindowE2E, OpensAnImageThroughTheRealDialogAndShowsItsTexts) {
    const auto image = folder.Write("STARSAT4200.Bin", SampleImage(kWholeImageLength));
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(WindowText(main), L"Form1");
    EXPECT_EQ(Label1(main), L"--");
    EXPECT_EQ(Info(main), L"");

    const HWND dialog = velmora.OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(open_dialog::FilterEntries(dialog),
              (std::vector<std::wstring>{L"Firmware (*.Bin)", L"All Files (*.*)"}));
    EXPECT_EQ(open_dialog::SelectedFilter(dialog), 0);
    // A first start opens in the program's own folder.
    EXPECT_EQ(open_dialog::CurrentFolderName(dialog),
              VelmoraExecutable().parent_path().filename().wstring());
    open_dialog::Choose(dialog, image.wstring());

    // The program fills its window in its own process, so the test has to poll. The report arrives
    // after the name, so once it matches, the name can be checked without another wait.
    ASSERT_TRUE(WaitFor([&] { return Info(main) == Utf8ToWide(SampleReport()); }))
        << WideToUtf8(Info(main));
    EXPECT_EQ(Label1(main), L"STARSAT4200.Bin");
    EXPECT_FALSE(velmora.HasDialog(L"Velmora"));
    EXPECT_EQ(Stored("Path", "openfile"), WideToUtf8(image.wstring()));

    // The next dialog starts where the last choice was; cancelling it changes nothing.
    const HWND again = velmora.OpenDialog();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(open_dialog::CurrentFolderName(again), folder.Path().filename().wstring());
    open_dialog::Cancel(again);
    ASSERT_TRUE(WaitFor([&] { return !velmora.HasDialog(L"Open File"); }));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == main; }))
        << "the main window is not active after the dialog";
    EXPECT_EQ(Label1(main), L"STARSAT4200.Bin");
    EXPECT_EQ(Info(main), Utf8ToWide(SampleReport()));
    EXPECT_EQ(Stored("Path", "openfile"), WideToUtf8(image.wstring()));
}

// One file that cannot be read in full and what must follow: how many report rows are filled
// before the failure, and what the error box says.
struct FailureCase {
    const char* what;
    long length;  // negative: the typed name names no file
    std::size_t filledRows;
    std::wstring message;  // the error box's text; empty where it is the system's own
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.what; }

class MainWindowFailureE2E : public MainWindowE2E,
                             public testing::WithParamInterface<FailureCase> {};

// Follows a failed load in the program's own order: the box holds it between the name and the
// report, so the name is checked before OK is pressed and the report after it.
TEST_P(MainWindowFailureE2E, ShowsTheNameThenOneErrorBoxThenWhatWasFilled) {
    const FailureCase& c = GetParam();
    // A negative length must not reach the cast, where -1 would become a huge size; only the path
    // is built then, and no file is written.
    const auto image =
        c.length < 0 ? folder.Path() / "image.Bin"
                     : folder.Write("image.Bin", SampleImage(static_cast<std::size_t>(c.length)));
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);
    open_dialog::Choose(velmora.OpenDialog(), image.wstring());

    const HWND box = velmora.Dialog(L"Velmora");
    ASSERT_NE(box, nullptr) << "no error box";
    EXPECT_FALSE(message_box::Text(box).empty());
    // The system's own wording can differ between Windows and Wine, so such a row asks only that
    // the box has some text, as checked above.
    if (!c.message.empty()) {
        EXPECT_EQ(message_box::Text(box), c.message);
    }
    EXPECT_TRUE(message_box::ShowsIcon(box));
    EXPECT_EQ(message_box::ButtonCount(box), 1);
    // The name is in place while the box is up; the report comes after it.
    EXPECT_EQ(Label1(main), L"image.Bin");
    message_box::PressOk(box);
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == main; }))
        << "the main window is not active after the error box";

    // Rows read before the failure stay in the report, so the expected text is built for just that
    // many.
    const std::wstring expected = Utf8ToWide(SampleReport(c.filledRows));
    ASSERT_TRUE(WaitFor([&] { return Info(main) == expected; })) << WideToUtf8(Info(main));
    EXPECT_FALSE(velmora.HasDialog(L"Velmora")) << "more than one error box";
    // Choosing a name that does not exist must not create the file.
    if (c.length < 0) {
        EXPECT_FALSE(std::filesystem::exists(image));
    }
}

// In the one_byte row the first field of the table already lies outside the file, so 0 rows are
// filled and the message is built from that field's first and the length 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowFailureE2E,
    testing::Values(
        FailureCase{"empty", 0, 0, L"The file is empty: it holds no firmware image."},
        FailureCase{"missing", -1, 0, L""},
        FailureCase{"short", kShortImageLength, kShortImageFields, Utf8ToWide(ShortImageFailure())},
        FailureCase{"one_byte", 1, 0, Utf8ToWide(OutOfRangeText(FirmwareFieldTable[0].first, 1))}),
    [](const auto& p) { return std::string(p.param.what); });

TEST_F(MainWindowE2E, ASystemCloseEndsTheProgramAndStoresThePosition) {
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);
    // Posted rather than sent, so the test does not wait inside the call while the program closes.
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(velmora.WaitForExit(), 0u);
    EXPECT_FALSE(velmora.HasWindowOfSize(440, 168)) << "the About window appeared";
    // At 15 twips a pixel, 7680 and 5760 stand for 512 and 384 pixels.
    EXPECT_EQ(Stored("formXY", "x"), "7680");
    EXPECT_EQ(Stored("formXY", "y"), "5760");
}

}  // namespace
