// The open-file dialog's name box and long paths, used as a person would: the real pointer
// and keyboard in the real dialog of Velmora.exe under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <optional>

#include "common/wide_text_win32.h"
#include "e2e_environment.h"
#include "sample_image.h"
#include "settings/registry_settings_store_win32.h"
#include "temp_folder.h"
#include "ui/main_form.h"
#include "velmora_process.h"

namespace {

// The Edit inside the dialog's file-name box.
HWND NameBox(HWND dialog) {
    const HWND box = GetDlgItem(dialog, 0x47C);
    const HWND combo = FindWindowExW(box, nullptr, L"ComboBox", nullptr);
    return FindWindowExW(combo ? combo : box, nullptr, L"Edit", nullptr);
}

void PressKey(WORD key) {
    keybd_event(static_cast<BYTE>(key), 0, 0, 0);
    keybd_event(static_cast<BYTE>(key), 0, KEYEVENTF_KEYUP, 0);
}

// Types `text` on the keyboard, key by key, with Shift where the character needs it.
bool Type(const std::wstring& text) {
    for (const wchar_t c : text) {
        const SHORT scan = VkKeyScanW(c);
        if (scan == -1) return false;
        const bool shift = (HIBYTE(scan) & 1) != 0;
        if (shift) keybd_event(VK_SHIFT, 0, 0, 0);
        PressKey(LOBYTE(scan));
        if (shift) keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
        Sleep(5);
    }
    return true;
}

class OpenDialogE2E : public testing::Test {
protected:
    void SetUp() override { ForgetSettings(); }

    // Where every test here begins: the program started, and its dialog brought by a click on
    // the drawn Open.
    void StartWithDialog() {
        velmora.emplace(VelmoraExecutable());
        main = velmora->MainWindow();
        ASSERT_NE(main, nullptr);
        dialog = velmora->OpenDialog();
        ASSERT_NE(dialog, nullptr);
    }

    std::wstring Label1() { return ChildText(main, main_form::kLabel1); }
    std::wstring Info() { return ChildText(main, main_form::kInfo); }

    TempFolder folder;
    std::optional<VelmoraProcess> velmora;
    HWND main = nullptr;
    HWND dialog = nullptr;
};

TEST_F(OpenDialogE2E, TheNameBoxStartsEmptyAndTakesANameTypedIntoIt) {
    const auto image = folder.Write("typed.Bin", SampleImage(kWholeImageLength));
    ASSERT_NO_FATAL_FAILURE(StartWithDialog());
    const HWND name = NameBox(dialog);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(WindowText(name), L"");

    // Click into the box, type the path, press Enter.
    RECT box;
    GetClientRect(name, &box);
    PointerClickAt(name, box.right / 2, box.bottom / 2);
    Sleep(300);
    ASSERT_TRUE(Type(image.wstring()));
    EXPECT_TRUE(WaitFor([&] { return WindowText(name) == image.wstring(); }))
        << WideToUtf8(WindowText(name));
    PressKey(VK_RETURN);

    ASSERT_TRUE(WaitFor([&] { return Info() == Utf8ToWide(SampleReport()); }))
        << WideToUtf8(Info());
    EXPECT_EQ(Label1(), L"typed.Bin");
    EXPECT_FALSE(velmora->HasExited());
}

TEST_F(OpenDialogE2E, OpenOnTheUntouchedNameBoxLeavesTheDialogUp) {
    ASSERT_NO_FATAL_FAILURE(StartWithDialog());
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    // Nothing was chosen: the dialog stays, and so does the program.
    Sleep(1500);
    EXPECT_FALSE(velmora->HasExited());
    ASSERT_TRUE(velmora->HasDialog(L"Open File"));
    EXPECT_FALSE(velmora->HasDialog(L"Velmora"));

    open_dialog::Cancel(velmora->Dialog(L"Open File"));
    ASSERT_TRUE(WaitFor([&] { return !velmora->HasDialog(L"Open File"); }));
    EXPECT_EQ(Label1(), L"--");
    EXPECT_EQ(Info(), L"");
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(velmora->WaitForExit(), 0u);
}

TEST_F(OpenDialogE2E, APathOfMoreThan254CharactersOpens) {
    // Folders nested until the image's path is 258 characters long, one short of the most
    // a Windows path may have.
    std::filesystem::path place = folder.Path();
    while (place.wstring().size() + 1 + 60 + 1 + 9 < 258) place /= std::wstring(60, L'f');
    const std::size_t nameLength = 258 - place.wstring().size() - 1;
    const std::wstring name = std::wstring(nameLength - 4, L'n') + L".Bin";
    std::filesystem::create_directories(place);
    const std::filesystem::path image = place / name;
    {
        const auto bytes = SampleImage(kWholeImageLength);
        std::ofstream out(image, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_EQ(image.wstring().size(), 258u);
    ASSERT_TRUE(std::filesystem::exists(image));

    ASSERT_NO_FATAL_FAILURE(StartWithDialog());
    open_dialog::Choose(dialog, image.wstring());

    ASSERT_TRUE(WaitFor([&] { return Info() == Utf8ToWide(SampleReport()); }))
        << WideToUtf8(Info());
    EXPECT_EQ(Label1(), name);
    EXPECT_FALSE(velmora->HasDialog(L"Velmora"));
    EXPECT_EQ(RegistrySettingsStore().GetSetting("Velmora", "Path", "openfile", ""),
              WideToUtf8(image.wstring()));
}

}  // namespace
