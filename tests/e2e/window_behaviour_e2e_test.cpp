// Translucency, dragging, remembered positions and the About window, seen from outside.
#include <gtest/gtest.h>
#include <windows.h>

#include <tuple>

#include "common/scoped_handles_win32.h"
#include "e2e_environment.h"
#include "main_form_points.h"
#include "settings/registry_settings_store_win32.h"
#include "ui/window_opacities.h"
#include "velmora_process.h"
#include "window/opacity.h"

namespace {

// One client pixel serves both windows: the tests click it on the main window and on the About
// window.
const ClientPixel kCloseMark = AreaCentrePixel(main_form::kCloseArea);

// Repacks the ClientPixel as a POINT, the type that DragCase and Drag take.
POINT OnOpen() {
    const ClientPixel open = AreaCentrePixel(main_form::kOpenArea);
    return {open.x, open.y};
}

// Gives the outer corner in screen pixels, not client ones, which is what the stored positions are
// compared with.
POINT TopLeft(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    return {rect.left, rect.top};
}

// Gives 255, fully opaque, when the window has no layered attributes or its alpha is not in use,
// so a plain window fails the checks for 242 and 204.
BYTE LayeredAlpha(HWND window) {
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA))
        return 255;
    return alpha;
}

LONG ExtendedStyle(HWND window) { return GetWindowLongW(window, GWL_EXSTYLE); }

// Whether the shell gives the window a button on the taskbar, by its documented rule: a visible
// window gets one when it is unowned and no tool window, or when it asks (WS_EX_APPWINDOW).
bool HasTaskbarButton(HWND window) {
    if (!IsWindowVisible(window)) return false;
    if (ExtendedStyle(window) & WS_EX_APPWINDOW) return true;
    return !(ExtendedStyle(window) & WS_EX_TOOLWINDOW) && !GetWindow(window, GW_OWNER);
}

// Whether Alt+Tab lists the window, by the shell's rule: from the root of its owners, down the
// chain of last active popups to the first window shown, which must be this one. A tool window
// counts as not shown; one that asks (WS_EX_APPWINDOW) is listed.
bool InAltTabList(HWND window) {
    const auto shown = [](HWND w) {
        return IsWindowVisible(w) && !(ExtendedStyle(w) & WS_EX_TOOLWINDOW);
    };
    if (IsWindowVisible(window) && (ExtendedStyle(window) & WS_EX_APPWINDOW)) return true;
    if (!shown(window)) return false;
    HWND walk = GetAncestor(window, GA_ROOTOWNER);
    while (!shown(walk)) {
        const HWND next = GetLastActivePopup(walk);
        if (next == walk) break;
        walk = next;
    }
    return walk == window;
}

// Whether Wine's own taskbar (explorer's Shell_TrayWnd, on a desktop with its shell) shows a
// button for the window: one owner-drawn button per window, whose id is the window's handle.
bool ShellShowsButtonFor(HWND tray, HWND window) {
    for (HWND button = FindWindowExW(tray, nullptr, L"Button", nullptr); button;
         button = FindWindowExW(tray, button, L"Button", nullptr))
        if (GetWindowLongPtrW(button, GWLP_ID) == reinterpret_cast<LONG_PTR>(window))
            return IsWindowVisible(button);
    return false;
}

// Two clicks with the real pointer at `at` (client pixels), as one double click.
void PointerDoubleClickAt(HWND window, ClientPixel at) {
    POINT onScreen{at.x, at.y};
    ClientToScreen(window, &onScreen);
    SetCursorPos(onScreen.x, onScreen.y);
    mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
    Sleep(200);
    for (int click = 0; click < 2; ++click) {
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        Sleep(30);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        if (click == 0) Sleep(150);
    }
}

enum class Button { Left, Right, Middle };

// A person's drag with a real pointer: press at `from` (client pixels), move by `by`,
// release. Returns once the release has been handled.
void Drag(HWND window, POINT from, POINT by, Button button = Button::Left) {
    // SetCursorPos takes screen coordinates. The start is converted once, before the press,
    // because the window may move under the pointer and a later conversion would give another
    // point.
    POINT start = from;
    ClientToScreen(window, &start);
    const DWORD down = button == Button::Right    ? MOUSEEVENTF_RIGHTDOWN
                       : button == Button::Middle ? MOUSEEVENTF_MIDDLEDOWN
                                                  : MOUSEEVENTF_LEFTDOWN;
    const DWORD up = button == Button::Right    ? MOUSEEVENTF_RIGHTUP
                     : button == Button::Middle ? MOUSEEVENTF_MIDDLEUP
                                                : MOUSEEVENTF_LEFTUP;
    SetCursorPos(start.x, start.y);
    Sleep(200);
    mouse_event(down, 0, 0, 0, 0);
    Sleep(300);
    // Multiplying before dividing makes the tenth step land exactly on the target: for -120 the
    // offsets are -12, -24 and so on to -120.
    for (int step = 1; step <= 10; ++step) {
        SetCursorPos(start.x + by.x * step / 10, start.y + by.y * step / 10);
        // A move of zero distance adds mouse input at the new place without shifting the pointer.
        mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
        Sleep(50);
    }
    Sleep(200);
    mouse_event(up, 0, 0, 0, 0);
    Sleep(500);
}

class WindowBehaviourE2E : public testing::Test {
protected:
    void SetUp() override { ForgetSettings(); }
    void Store(const char* key, const std::string& value) {
        RegistrySettingsStore().SaveSetting("Velmora", "formXY", key, value);
    }
    std::string Stored(const char* key) {
        return RegistrySettingsStore().GetSetting("Velmora", "formXY", key, "<none>");
    }
};

TEST_F(WindowBehaviourE2E, FirstStartPutsTheCornerAtTheCentreAndIsTranslucent) {
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);
    const POINT at = TopLeft(main);
    EXPECT_EQ(at.x, 512);
    EXPECT_EQ(at.y, 384);
    EXPECT_TRUE(GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(LayeredAlpha(main), OpacityAlpha(kMainWindowOpacity));
    EXPECT_FALSE(GetWindowLongW(main, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
    EXPECT_FALSE(HasTaskbarButton(main));
}

// What the registry holds before the start, where the main window opens (pixels of the
// 96-dpi screen) and what a close through the system stores.
struct StoredPlaceCase {
    const char* what;
    const char* x;
    const char* y;
    POINT opensAt;
    const char* storedX;
    const char* storedY;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const StoredPlaceCase& c, std::ostream* out) { *out << c.what; }

class StoredPlaceE2E : public WindowBehaviourE2E,
                       public testing::WithParamInterface<StoredPlaceCase> {};

// Stored numbers are twips, 15 to a pixel at 96 dpi: 1500 and 900 open at 100, 60. Both values
// must be in the registry before the program starts.
TEST_P(StoredPlaceE2E, OpensWhereTheStoredTextsSayAndACloseStoresWhereItIs) {
    const StoredPlaceCase& c = GetParam();
    Store("x", c.x);
    Store("y", c.y);
    {
        VelmoraProcess velmora(VelmoraExecutable());
        const HWND main = velmora.MainWindow();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(TopLeft(main).x, c.opensAt.x);
        EXPECT_EQ(TopLeft(main).y, c.opensAt.y);
        PostMessageW(main, WM_CLOSE, 0, 0);
        // PostMessageW returns at once, so the registry is read only after the program has ended
        // and had its chance to store the position.
        velmora.WaitForExit();
    }
    EXPECT_EQ(Stored("x"), c.storedX);
    EXPECT_EQ(Stored("y"), c.storedY);
}

// In the last case 90000 twips would be pixel 6000, far off the screen. The window opens at 512,
// 384 instead, and the close stores that place as 7680 and 5760, replacing the unusable texts.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredPlaceE2E,
    testing::Values(StoredPlaceCase{"restored", "1500", "900", {100, 60}, "1500", "900"},
                    // Letters give a left edge of zero.
                    StoredPlaceCase{"letters", "abc", "300", {0, 20}, "0", "300"},
                    // Nobody could see the window there: the centre.
                    StoredPlaceCase{"unreachable", "90000", "1e999", {512, 384}, "7680", "5760"}),
    [](const auto& p) { return std::string(p.param.what); });

// The flag moves tells whether the window should follow the pointer; when false, it must stay
// exactly where it opened.
struct DragCase {
    const char* what;
    POINT from;  // client pixels
    Button button;
    bool moves;
};

void PrintTo(const DragCase& c, std::ostream* out) { *out << c.what; }

class DragE2E : public WindowBehaviourE2E, public testing::WithParamInterface<DragCase> {};

TEST_P(DragE2E, APressOnThePictureMovesTheWindowWithThePointer) {
    const DragCase& c = GetParam();
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);
    const POINT before = TopLeft(main);

    Drag(main, c.from, {-120, -90}, c.button);

    // The move ended with the release: the pointer moving on leaves the window where it is.
    POINT pointer;
    GetCursorPos(&pointer);
    // No button is down here. The pointer goes on by 80, 60 in five steps, and a window still held
    // by the drag would follow it away from the expected place.
    for (int step = 1; step <= 5; ++step) {
        SetCursorPos(pointer.x + 16 * step, pointer.y + 12 * step);
        mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
        Sleep(50);
    }
    Sleep(300);

    const POINT expected = c.moves ? POINT{before.x - 120, before.y - 90} : before;
    // The position is read afresh on each call, which gives a late move time to arrive. Where no
    // move is expected the condition can hold at once, so the pause above is what lets a wrong
    // move show.
    EXPECT_TRUE(WaitFor([&] {
        const POINT after = TopLeft(main);
        return after.x == expected.x && after.y == expected.y;
    })) << "at "
        << TopLeft(main).x << ", " << TopLeft(main).y;
}

// Both texts drag the window just as the picture does; only the press on the open area leaves it
// in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, DragE2E,
    testing::Values(DragCase{"left_on_picture", {60, 220}, Button::Left, true},
                    DragCase{"right_on_picture", {60, 220}, Button::Right, true},
                    DragCase{"middle_on_picture", {60, 220}, Button::Middle, true},
                    DragCase{"right_on_file_name", {40, 66}, Button::Right, true},
                    DragCase{"left_on_info_text", {150, 100}, Button::Left, true},
                    DragCase{"left_on_file_name", {40, 66}, Button::Left, true},
                    DragCase{"left_on_open", OnOpen(), Button::Left, false}),
    [](const auto& p) { return std::string(p.param.what); });

TEST_F(WindowBehaviourE2E, CloseShowsTheAboutWindowAtTheCentreAndItsCloseEndsTheProgram) {
    Store("x", "1500");
    Store("y", "900");
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);
    ClickAt(main, kCloseMark.x, kCloseMark.y);

    const HWND about = velmora.AboutWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(main); })) << "the main window stayed";
    EXPECT_EQ(TopLeft(about).x, 512);
    EXPECT_EQ(TopLeft(about).y, 384);
    EXPECT_EQ(LayeredAlpha(about), OpacityAlpha(kAboutWindowOpacity));
    EXPECT_EQ(WindowText(about), L"Form1");
    EXPECT_EQ(Stored("x"), "1500");
    EXPECT_EQ(Stored("y"), "900");

    // Moved, closed, and reached again after a restart: it is where it was closed.
    Drag(about, {60, 150}, {-200, -100});
    EXPECT_TRUE(WaitFor([&] { return TopLeft(about).x == 312 && TopLeft(about).y == 284; }));
    ClickAt(about, kCloseMark.x, kCloseMark.y);
    EXPECT_EQ(velmora.WaitForExit(), 0u);
    EXPECT_EQ(Stored("x1"), "4680");
    EXPECT_EQ(Stored("y1"), "4260");

    VelmoraProcess again(VelmoraExecutable());
    const HWND secondMain = again.MainWindow();
    ASSERT_NE(secondMain, nullptr);
    EXPECT_EQ(TopLeft(secondMain).x, 100);
    ClickAt(secondMain, kCloseMark.x, kCloseMark.y);
    const HWND secondAbout = again.AboutWindow();
    ASSERT_NE(secondAbout, nullptr);
    EXPECT_EQ(TopLeft(secondAbout).x, 312);
    EXPECT_EQ(TopLeft(secondAbout).y, 284);
}

TEST_F(WindowBehaviourE2E, BothWindowsAreInAltTabWithoutATaskbarButton) {
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(HasTaskbarButton(main));
    EXPECT_TRUE(InAltTabList(main));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == main; }));
    // Owned by a window that is never shown, rather than a tool window, which Alt+Tab leaves
    // out as it leaves out the taskbar.
    const HWND owner = GetWindow(main, GW_OWNER);
    ASSERT_NE(owner, nullptr) << "the main window has no owner";
    EXPECT_FALSE(IsWindowVisible(owner));
    EXPECT_EQ(ExtendedStyle(main) & (WS_EX_TOOLWINDOW | WS_EX_APPWINDOW), 0);

    ClickAt(main, kCloseMark.x, kCloseMark.y);
    const HWND about = velmora.AboutWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(main); })) << "the main window stayed";
    EXPECT_FALSE(HasTaskbarButton(about));
    EXPECT_TRUE(InAltTabList(about));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == about; }));
    EXPECT_EQ(GetWindow(about, GW_OWNER), owner);
    EXPECT_FALSE(HasTaskbarButton(owner));
    EXPECT_FALSE(InAltTabList(owner));
}

TEST_F(WindowBehaviourE2E, WinesOwnTaskbarShowsNoButtonForEitherWindow) {
    // Wine's usual desktop keeps the shell's window hidden: there is no taskbar.
    const HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!tray || !IsWindowVisible(tray))
        GTEST_SKIP() << "no taskbar on this desktop (ctest velmora_e2e_shell has one)";
    // A plain window of another program's, this test's, gets its button: the taskbar works.
    const HWND plain =
        CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                        200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(WaitFor([&] { return ShellShowsButtonFor(tray, plain); }));

    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);
    // Given the time the taskbar takes to show a button it would show.
    EXPECT_FALSE(WaitFor([&] { return ShellShowsButtonFor(tray, main); }, std::chrono::seconds(2)));
    ClickAt(main, kCloseMark.x, kCloseMark.y);
    const HWND about = velmora.AboutWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(
        WaitFor([&] { return ShellShowsButtonFor(tray, about); }, std::chrono::seconds(2)));
    EXPECT_TRUE(ShellShowsButtonFor(tray, plain));
    DestroyWindow(plain);
}

TEST_F(WindowBehaviourE2E, ADoubleClickOnTheCloseMarkLeavesAboutUp) {
    VelmoraProcess velmora(VelmoraExecutable());
    const HWND main = velmora.MainWindow();
    ASSERT_NE(main, nullptr);
    // Both windows open at the screen's centre: About's Close comes under the pointer between
    // the two clicks, and the second lands on it.
    PointerDoubleClickAt(main, kCloseMark);
    const HWND about = velmora.AboutWindow();
    ASSERT_NE(about, nullptr) << "the double click's first click brought no About window";
    EXPECT_EQ(TopLeft(about).x, 512);
    EXPECT_EQ(TopLeft(about).y, 384);
    // Under Wine a click on About's Close takes it away within about 4 s.
    EXPECT_FALSE(WaitFor([&] { return !IsWindow(about); }, std::chrono::seconds(6)))
        << "the double click's second click closed About";
    EXPECT_FALSE(velmora.HasExited());
    // A click of its own, later, closes it.
    PointerClickAt(about, kCloseMark.x, kCloseMark.y);
    EXPECT_EQ(velmora.WaitForExit(), 0u);
}

TEST(ExecutableResources, LoadAsTheProgramLoadsThem) {
    const win32::Library exe(
        LoadLibraryExW(VelmoraExecutable().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(exe);
    for (const auto& [id, width, height] :
         {std::tuple{main_form::kLabel1, 440, 254}, std::tuple{main_form::kInfo, 440, 166}}) {
        const win32::Bitmap picture(static_cast<HBITMAP>(
            LoadImageW(exe.Get(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        ASSERT_TRUE(picture) << id;
        BITMAP bitmap{};
        GetObjectW(picture.Get(), sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, width);
        EXPECT_EQ(bitmap.bmHeight, height);
    }
    const win32::Cursor hand(static_cast<HCURSOR>(
        LoadImageW(exe.Get(), MAKEINTRESOURCEW(103), IMAGE_CURSOR, 32, 32, 0)));
    ASSERT_TRUE(hand);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(hand.Get(), &info));
    // GetIconInfo makes the cursor's masks anew for the caller.
    const win32::Bitmap mask(info.hbmMask), colour(info.hbmColor);
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 11u) << "the fingertip";
    EXPECT_EQ(info.yHotspot, 0u);
    EXPECT_TRUE(win32::Icon(
        static_cast<HICON>(LoadImageW(exe.Get(), MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0))));
}

}  // namespace
