// Velmora.exe as a screen reader meets it: through MSAA, the way NVDA reads a window, with
// oleacc in this separate process. Nothing here clicks: every command goes through the
// buttons' default actions.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <fstream>
#include <string>
#include <vector>

#include "accessible_probe.h"
#include "common/scoped_handles_win32.h"
#include "common/wide_text_win32.h"
#include "e2e_environment.h"
#include "main_form_points.h"
#include "sample_image.h"
#include "temp_folder.h"
#include "velmora_process.h"

namespace {

constexpr long kFirmwareImage = 1, kOpen = 2, kBootloader = 3, kClose = 8;

std::vector<std::wstring> Names(const AccessibleProbe& probe) {
    std::vector<std::wstring> names;
    for (long child : probe.Children()) names.push_back(probe.Name(child));
    return names;
}

std::vector<std::wstring> MainNames(const std::wstring& image,
                                    const std::vector<std::wstring>& fields) {
    std::vector<std::wstring> names{L"Firmware image: " + image, L"Open"};
    for (std::size_t at = 0; at < FirmwareFieldTable.size(); ++at)
        names.push_back(Utf8ToWide(std::string(FirmwareFieldTable[at].name)) + L": " + fields[at]);
    names.push_back(L"Close");
    return names;
}

// A rectangle of the window's client area, on the screen.
RECT OnScreen(HWND window, ClientPixelRect client) {
    RECT rect{client.left, client.top, client.right, client.bottom};
    MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

POINT OnScreen(HWND window, ClientPixel client) {
    POINT at{client.x, client.y};
    ClientToScreen(window, &at);
    return at;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether the process has loaded a module of that file name.
bool HasLoaded(DWORD process, const wchar_t* name) {
    const win32::KernelHandle handle(
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, process));
    if (!handle) return false;
    HMODULE modules[512];
    DWORD bytes = 0;
    bool found = false;
    if (EnumProcessModules(handle.Get(), modules, sizeof modules, &bytes)) {
        for (DWORD at = 0; at < bytes / sizeof(HMODULE) && !found; ++at) {
            wchar_t file[MAX_PATH];
            if (GetModuleBaseNameW(handle.Get(), modules[at], file, MAX_PATH))
                found = lstrcmpiW(file, name) == 0;
        }
    }
    return found;
}

// Name changes the program announces, as a reader's out-of-context hook receives them.
class NameChanges {
public:
    explicit NameChanges(DWORD process) {
        hook_ = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
                                &NameChanges::Received, process, 0, WINEVENT_OUTOFCONTEXT);
        seen().clear();
    }
    ~NameChanges() {
        if (hook_) UnhookWinEvent(hook_);
    }
    // The client children named so far, by id; the hook's calls arrive as messages.
    const std::vector<long>& Children() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        return seen();
    }

private:
    static std::vector<long>& seen() {
        static std::vector<long> children;  // the hook's callback takes no context
        return children;
    }
    static void CALLBACK Received(HWINEVENTHOOK, DWORD, HWND, LONG object, LONG child, DWORD,
                                  DWORD) {
        if (object == OBJID_CLIENT) seen().push_back(child);
    }

    HWINEVENTHOOK hook_ = nullptr;
};

class ScreenReaderE2E : public testing::Test {
protected:
    void SetUp() override {
        ForgetSettings();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
    void TearDown() override { CoUninitialize(); }

    std::filesystem::path WriteImage(const std::wstring& name) {
        const std::filesystem::path path = folder.Path() / name;
        const std::vector<std::uint8_t> bytes = SampleImage(kWholeImageLength);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    TempFolder folder;
};

TEST_F(ScreenReaderE2E, TheMainWindowReadsAsItsPictureShows) {
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);
    // A start without a reader pays nothing for one.
    EXPECT_TRUE(HasLoaded(velmora.Id(), L"user32.dll")) << "the module list cannot be read";
    EXPECT_FALSE(HasLoaded(velmora.Id(), L"oleacc.dll"));
    const AccessibleProbe probe(main);
    ASSERT_TRUE(probe.Found()) << "no object for the client area";
    EXPECT_TRUE(HasLoaded(velmora.Id(), L"oleacc.dll"));

    EXPECT_EQ(probe.Name(), L"Velmora");
    EXPECT_EQ(probe.Role(), ROLE_SYSTEM_WINDOW);
    EXPECT_TRUE(WaitFor([&] { return probe.State() & STATE_SYSTEM_FOCUSED; }))
        << "the main window is not the active window after the start";
    EXPECT_EQ(probe.Children(), (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8}));
    const std::wstring empty = L"empty";
    EXPECT_EQ(Names(probe), MainNames(L"--", {empty, empty, empty, empty, empty}));
    for (long child : probe.Children()) {
        const bool button = child == kOpen || child == kClose;
        EXPECT_EQ(probe.Role(child), button ? ROLE_SYSTEM_PUSHBUTTON : ROLE_SYSTEM_STATICTEXT)
            << child;
        EXPECT_EQ(probe.DefaultAction(child), button ? L"Press" : L"") << child;
        EXPECT_EQ(probe.State(child) & STATE_SYSTEM_FOCUSABLE, 0) << child;
    }
    // Open and Close lie where the picture draws them, and a hit test there finds them.
    EXPECT_TRUE(SameRect(probe.Location(kOpen),
                         OnScreen(main, PicturePixels(AreaBounds(main_form::kOpenArea)))));
    EXPECT_TRUE(SameRect(probe.Location(kClose),
                         OnScreen(main, PicturePixels(AreaBounds(main_form::kCloseArea)))));
    EXPECT_TRUE(SameRect(probe.Location(kBootloader), OnScreen(main, ReportLinePixels(0))));
    EXPECT_EQ(probe.HitTest(OnScreen(main, AreaCentrePixel(main_form::kOpenArea))), kOpen);

    // What a mouse user and the test drivers see stays as it was.
    EXPECT_EQ(WindowText(main), L"Form1");
    EXPECT_EQ(ChildText(main, main_form::kLabel1), L"--");
    EXPECT_EQ(ChildText(main, main_form::kInfo), L"");
}

TEST_F(ScreenReaderE2E, ADroppedImageRenamesTheFieldsAndOpenOpensTheDialog) {
    const auto image = WriteImage(L"SR4200.Bin");
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);
    const AccessibleProbe probe(main);
    ASSERT_TRUE(probe.Found());
    NameChanges changes(velmora.Id());

    ASSERT_EQ(DropThroughX(OnScreen(main, PicturePixel()), {FileUri(image)}), true);
    const std::vector<std::wstring> expected = MainNames(
        L"SR4200.Bin",
        {L"Bootloader V1", L"Maincode V1", L"CAS_data V1", L"Defaultdb V1", L"Userdb V1"});
    EXPECT_TRUE(WaitFor([&] { return Names(probe) == expected; }))
        << WideToUtf8(probe.Name(kBootloader));
    EXPECT_EQ(probe.Value(kBootloader), L"Bootloader V1");
    // The reader heard of each change: the file's name and the five fields.
    EXPECT_TRUE(WaitFor([&] { return changes.Children().size() >= 6; }));
    EXPECT_EQ(changes.Children(), (std::vector<long>{kFirmwareImage, 3, 4, 5, 6, 7}));

    ASSERT_EQ(probe.DoDefaultAction(kOpen), S_OK);
    const HWND dialog = velmora.Dialog(L"Open File");
    ASSERT_NE(dialog, nullptr) << "Open's default action opened no dialog";
    // Under the modal dialog the buttons are unavailable, and a press does nothing.
    EXPECT_NE(probe.State(kOpen) & STATE_SYSTEM_UNAVAILABLE, 0);
    open_dialog::Cancel(dialog);
    EXPECT_TRUE(WaitFor([&] { return !velmora.HasDialog(L"Open File"); }));
    EXPECT_EQ(Names(probe), expected);
}

TEST_F(ScreenReaderE2E, CloseShowsAboutWhoseCloseEndsTheProgram) {
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);
    const AccessibleProbe mainProbe(main);
    ASSERT_EQ(mainProbe.DoDefaultAction(kClose), S_OK);

    const HWND about = velmora.AboutWindow();
    ASSERT_NE(about, nullptr) << "Close's default action showed no About window";
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(main); })) << "the main window stayed";
    // A reader still holding the main window's object is told that it is gone.
    EXPECT_EQ(mainProbe.NameResult(), CO_E_OBJNOTCONNECTED);

    const AccessibleProbe probe(about);
    ASSERT_TRUE(probe.Found());
    EXPECT_EQ(probe.Name(), L"About Velmora");
    EXPECT_EQ(probe.Role(), ROLE_SYSTEM_DIALOG);
    EXPECT_TRUE(WaitFor([&] { return probe.State() & STATE_SYSTEM_FOCUSED; }))
        << "About is not the active window when it appears";
    EXPECT_NE(probe.Description().find(
                  L"shows the identification texts of STARSAT 4200 and 4000 firmware images"),
              std::wstring::npos)
        << WideToUtf8(probe.Description());
    EXPECT_EQ(Names(probe), std::vector<std::wstring>{L"Close"});
    EXPECT_EQ(probe.DefaultAction(1), L"Press");
    EXPECT_EQ(WindowText(about), L"Form1");

    ASSERT_EQ(probe.DoDefaultAction(1), S_OK);
    EXPECT_EQ(velmora.WaitForExit(), 0u);
}

}  // namespace
