// The Linux program used as a person uses it on a desktop: started, looked at, dragged with a
// real pointer and closed with its close marks, under the window manager the suite runs with.
// Positions come from the X server, settings from the program's INI file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "child_process.h"
#include "desktop_session.h"
#include "main_form_points.h"
#include "temp_folder.h"
#include "x_display.h"

namespace {

using namespace std::chrono_literals;

constexpr int kLeft = 1, kMiddle = 2, kRight = 3;

ScreenPoint OnArea(int area) {
    const ClientPixel centre = AreaCentrePixel(area);
    return {centre.x, centre.y};
}

// Offsets in the windows' own pixels: the close marks of both windows, Open of the main window,
// and a point on the drag surface of both windows, away from their commands.
const ScreenPoint kCloseMark = OnArea(main_form::kCloseArea);
const ScreenPoint kOpen = OnArea(main_form::kOpenArea);
constexpr ScreenPoint kOnDragSurface{200, 120};

bool IsMain(const ShownWindow& w) {
    return w.title == "Form1" && w.bounds.width == 439 && w.bounds.height == 255;
}
bool IsAbout(const ShownWindow& w) {
    return w.title == "Form1" && w.bounds.width == 440 && w.bounds.height == 168;
}
std::function<bool(const ShownWindow&)> Titled(std::string title) {
    return [title](const ShownWindow& w) { return w.title == title; };
}

class DesktopTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.Connected()) << "xcb error " << display.ConnectionError();
        // The pointer starts away from where the windows appear.
        MovePointer({1010, 750});
    }

    // Qt wants the session's runtime folder to be the user's alone.
    std::filesystem::path RuntimeFolder() const {
        const std::filesystem::path folder = home.Path() / "runtime";
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        return folder;
    }

    std::filesystem::path Ini() const { return home.Path() / ".config/Velmora/Velmora.ini"; }

    void StoreSettings(const std::string& ini) {
        std::filesystem::create_directories(Ini().parent_path());
        std::ofstream(Ini()) << ini;
    }

    // The stored settings as "section/key" to value, read from the file itself.
    std::map<std::string, std::string> Stored() const {
        std::map<std::string, std::string> values;
        std::ifstream in(Ini());
        std::string line, section;
        while (std::getline(in, line)) {
            if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
                section = line.substr(1, line.size() - 2);
            } else if (const auto equals = line.find('='); equals != std::string::npos) {
                values[section + "/" + line.substr(0, equals)] = line.substr(equals + 1);
            }
        }
        return values;
    }

    void Start() {
        velmora = std::make_unique<ChildProcess>(
            std::vector<std::string>{VelmoraExecutable().string()},
            std::map<std::string, std::string>{
                {"HOME", home.Path().string()},
                {"XDG_CONFIG_HOME", (home.Path() / ".config").string()},
                {"XDG_RUNTIME_DIR", RuntimeFolder().string()},
                {"QT_QPA_PLATFORM", "xcb"}});
        ASSERT_TRUE(velmora->Started());
    }

    std::optional<ShownWindow> Find(const std::function<bool(const ShownWindow&)>& matches) {
        for (const ShownWindow& window : display.WindowsOf(velmora->Id()))
            if (matches(window)) return window;
        return std::nullopt;
    }

    // The window once it is on the screen and has stopped moving.
    std::optional<ShownWindow> WaitFor(const std::function<bool(const ShownWindow&)>& matches) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        std::optional<ShownWindow> last;
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(150ms);
            const std::optional<ShownWindow> now = Find(matches);
            if (now && last && now->bounds.TopLeft() == last->bounds.TopLeft()) return now;
            last = now;
        }
        return std::nullopt;
    }

    bool WaitUntilGone(const std::function<bool(const ShownWindow&)>& matches) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!Find(matches)) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    void ClickAt(ScreenPoint at) {
        MovePointer(at);
        std::this_thread::sleep_for(100ms);
        ClickButton(kLeft);
    }

    // Presses `button` at `from`, moves the pointer by `by` in a few steps, releases it there.
    void Drag(ScreenPoint from, ScreenPoint by, int button) {
        MovePointer(from);
        std::this_thread::sleep_for(100ms);
        PressButton(button);
        std::this_thread::sleep_for(200ms);
        for (int step = 1; step <= 4; ++step) {
            MovePointer({from.x + by.x * step / 4, from.y + by.y * step / 4});
            std::this_thread::sleep_for(60ms);
        }
        std::this_thread::sleep_for(150ms);
        ReleaseButton(button);
        std::this_thread::sleep_for(150ms);
    }

    // Closes both windows with their close marks and waits for the program to end.
    void CloseBoth(ScreenPoint mainAt) {
        ClickAt(mainAt + kCloseMark);
        const std::optional<ShownWindow> about = WaitFor(IsAbout);
        ASSERT_TRUE(about) << "no About window after the main window's close mark";
        ClickAt(about->bounds.TopLeft() + kCloseMark);
        EXPECT_EQ(velmora->WaitForExit(10s), 0);
    }

    TempFolder home;  // the user's home, holding the program's settings
    XDisplay display;
    std::unique_ptr<ChildProcess> velmora;
};

struct PlacementCase {
    const char* name;
    const char* ini;  // the settings file before the start; empty for none
    ScreenPoint mainAt;
    ScreenPoint aboutAt;
    bool waitBeforeClosing;
    std::map<std::string, std::string> storedAfter;
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class PlacementTest : public DesktopTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, WindowsOpenWhereStoredAndAStartThenCloseStoresTheSamePlaces) {
    const PlacementCase& c = GetParam();
    if (*c.ini) StoreSettings(c.ini);
    Start();
    const std::optional<ShownWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main) << "the main window did not show";
    EXPECT_EQ(main->bounds.TopLeft(), c.mainAt);
    if (c.waitBeforeClosing) std::this_thread::sleep_for(1500ms);

    ClickAt(main->bounds.TopLeft() + kCloseMark);
    const std::optional<ShownWindow> about = WaitFor(IsAbout);
    ASSERT_TRUE(about) << "no About window after the main window's close mark";
    EXPECT_EQ(about->bounds.TopLeft(), c.aboutAt);
    EXPECT_TRUE(WaitUntilGone(IsMain));
    if (c.waitBeforeClosing) std::this_thread::sleep_for(1500ms);
    ClickAt(about->bounds.TopLeft() + kCloseMark);
    EXPECT_EQ(velmora->WaitForExit(10s), 0);

    const std::map<std::string, std::string> stored = Stored();
    for (const auto& [key, value] : c.storedAfter) {
        const auto found = stored.find(key);
        EXPECT_TRUE(found != stored.end() && found->second == value)
            << key << " should be " << value << ", is "
            << (found == stored.end() ? std::string("missing") : found->second);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, PlacementTest,
    testing::Values(PlacementCase{"Stored",
                                  "[formXY]\nx=6000\ny=3750\nx1=3000\ny1=1500\n",
                                  {400, 250},
                                  {200, 100},
                                  false,
                                  {{"formXY/x", "6000"},
                                   {"formXY/y", "3750"},
                                   {"formXY/x1", "3000"},
                                   {"formXY/y1", "1500"}}},
                    PlacementCase{"StoredClosedAfterWaiting",
                                  "[formXY]\nx=6000\ny=3750\nx1=3000\ny1=1500\n",
                                  {400, 250},
                                  {200, 100},
                                  true,
                                  {{"formXY/x", "6000"},
                                   {"formXY/y", "3750"},
                                   {"formXY/x1", "3000"},
                                   {"formXY/y1", "1500"}}},
                    PlacementCase{"FirstStart",
                                  "",
                                  {512, 384},
                                  {512, 384},
                                  false,
                                  {{"formXY/x", "7680"},
                                   {"formXY/y", "5760"},
                                   {"formXY/x1", "7680"},
                                   {"formXY/y1", "5760"}}}),
    [](const testing::TestParamInfo<PlacementCase>& row) { return row.param.name; });

TEST_F(DesktopTest, TheFirstLeftDragMovesByExactlyThePointersDistance) {
    StoreSettings("[formXY]\nx=6000\ny=3750\n");
    Start();
    const std::optional<ShownWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    ASSERT_EQ(main->bounds.TopLeft(), (ScreenPoint{400, 250}));

    Drag(main->bounds.TopLeft() + kOnDragSurface, {100, 50}, kLeft);
    const std::optional<ShownWindow> moved = WaitFor(IsMain);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->bounds.TopLeft(), (ScreenPoint{500, 300}));

    CloseBoth(moved->bounds.TopLeft());
    EXPECT_EQ(Stored()["formXY/x"], "7500");
    EXPECT_EQ(Stored()["formXY/y"], "4500");
}

class OtherButtonDragTest : public DesktopTest, public testing::WithParamInterface<int> {};

TEST_P(OtherButtonDragTest, EndsAtTheReleaseAndSwallowsNoLaterPress) {
    StoreSettings("[formXY]\nx=6000\ny=3750\n");
    Start();
    const std::optional<ShownWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    ASSERT_EQ(main->bounds.TopLeft(), (ScreenPoint{400, 250}));

    Drag(main->bounds.TopLeft() + kOnDragSurface, {-60, -40}, GetParam());
    // The button is up: moving the pointer on leaves the window where the drag ended.
    MovePointer({900, 700});
    std::this_thread::sleep_for(200ms);
    MovePointer({950, 720});
    std::optional<ShownWindow> moved = WaitFor(IsMain);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->bounds.TopLeft(), (ScreenPoint{340, 210}));

    // The next press is a click like any other: Open brings up the dialog.
    ClickAt(moved->bounds.TopLeft() + kOpen);
    const std::optional<ShownWindow> dialog = WaitFor(Titled("Open File"));
    EXPECT_TRUE(dialog) << "the click on Open after the drag did nothing";
    if (dialog) {
        PressKey("Escape");
        EXPECT_TRUE(WaitUntilGone(Titled("Open File")));
    }

    // And a left drag after it still moves the window by the pointer's distance.
    Drag(moved->bounds.TopLeft() + kOnDragSurface, {30, 20}, kLeft);
    moved = WaitFor(IsMain);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->bounds.TopLeft(), (ScreenPoint{370, 230}));

    CloseBoth(moved->bounds.TopLeft());
    EXPECT_EQ(Stored()["formXY/x"], "5550");
    EXPECT_EQ(Stored()["formXY/y"], "3450");
}

INSTANTIATE_TEST_SUITE_P(Buttons, OtherButtonDragTest, testing::Values(kRight, kMiddle),
                         [](const testing::TestParamInfo<int>& row) {
                             return row.param == kRight ? "Right" : "Middle";
                         });

TEST_F(DesktopTest, AQuickClickOnTheDragSurfaceMovesNothingAndSwallowsNoLaterClick) {
    StoreSettings("[formXY]\nx=6000\ny=3750\n");
    Start();
    const std::optional<ShownWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    ASSERT_EQ(main->bounds.TopLeft(), (ScreenPoint{400, 250}));

    // Press and release at once, before a window manager can take the pointer for its move.
    MovePointer(main->bounds.TopLeft() + kOnDragSurface);
    std::this_thread::sleep_for(100ms);
    ClickButton(kLeft);
    std::this_thread::sleep_for(300ms);
    MovePointer({900, 700});
    std::this_thread::sleep_for(200ms);
    MovePointer({950, 720});
    const std::optional<ShownWindow> after = WaitFor(IsMain);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->bounds.TopLeft(), (ScreenPoint{400, 250}));

    ClickAt(after->bounds.TopLeft() + kOpen);
    const std::optional<ShownWindow> dialog = WaitFor(Titled("Open File"));
    EXPECT_TRUE(dialog) << "the click on Open after the click did nothing";
    if (dialog) {
        PressKey("Escape");
        EXPECT_TRUE(WaitUntilGone(Titled("Open File")));
    }
    CloseBoth(after->bounds.TopLeft());
}

TEST_F(DesktopTest, BothWindowsAreKeptOffTheTaskbarAndThePagerYetReachable) {
    Start();
    const std::optional<ShownWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    // A window manager keeps in _NET_WM_STATE only the states it has taken on.
    const auto offTaskbar = [this](const ShownWindow& window) {
        const std::vector<std::string> state = display.StateOf(window.id);
        const auto has = [&state](const char* name) {
            return std::find(state.begin(), state.end(), name) != state.end();
        };
        EXPECT_TRUE(has("_NET_WM_STATE_SKIP_TASKBAR"));
        EXPECT_TRUE(has("_NET_WM_STATE_SKIP_PAGER"));
    };
    // Without a taskbar entry a click is the way to a window: it must make it the active one.
    const auto reachable = [this](const ShownWindow& window) {
        if (WindowManagerName() == "none") return;
        // At a person's pace: the press is held while the window manager's move takes over.
        MovePointer(window.bounds.TopLeft() + kOnDragSurface);
        std::this_thread::sleep_for(100ms);
        PressButton(kLeft);
        std::this_thread::sleep_for(150ms);
        ReleaseButton(kLeft);
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (display.ActiveWindow() != window.id && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        EXPECT_EQ(display.ActiveWindow(), window.id);
    };
    offTaskbar(*main);
    reachable(*main);

    ClickAt(main->bounds.TopLeft() + kCloseMark);
    const std::optional<ShownWindow> about = WaitFor(IsAbout);
    ASSERT_TRUE(about);
    offTaskbar(*about);
    reachable(*about);
    ClickAt(about->bounds.TopLeft() + kCloseMark);
    EXPECT_EQ(velmora->WaitForExit(10s), 0);
}

// How far the main window is dragged before Open; none keeps it where it opened.
class DialogPlacementTest : public DesktopTest, public testing::WithParamInterface<ScreenPoint> {};

TEST_P(DialogPlacementTest,
       TheFirstDialogStartsAtHomeAndBothItAndTheErrorBoxOpenOverTheMainWindow) {
    home.Write("empty.Bin", {});
    StoreSettings("[formXY]\nx=6000\ny=3750\n");
    Start();
    std::optional<ShownWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    const ScreenPoint by = GetParam();
    if (by.x != 0 || by.y != 0) {
        Drag(main->bounds.TopLeft() + kOnDragSurface, by, kLeft);
        main = WaitFor(IsMain);
        ASSERT_TRUE(main);
    }
    ASSERT_EQ(main->bounds.TopLeft(), (ScreenPoint{400, 250} + by));

    ClickAt(main->bounds.TopLeft() + kOpen);
    const std::optional<ShownWindow> dialog = WaitFor(Titled("Open File"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(main->bounds.Contains(dialog->bounds.Centre()))
        << "dialog centred at " << dialog->bounds.Centre();
    // A bare name is looked up in the folder the dialog shows: the home folder.
    TypeText("empty.Bin");
    PressKey("Return");

    const std::optional<ShownWindow> box = WaitFor(Titled("Velmora"));
    ASSERT_TRUE(box) << "no error box";
    EXPECT_TRUE(main->bounds.Contains(box->bounds.Centre()))
        << "error box centred at " << box->bounds.Centre();
    PressKey("Return");
    EXPECT_TRUE(WaitUntilGone(Titled("Velmora")));
    EXPECT_EQ(Stored()["Path/openfile"], (home.Path() / "empty.Bin").string());

    CloseBoth(main->bounds.TopLeft());
}

INSTANTIATE_TEST_SUITE_P(MainWindow, DialogPlacementTest,
                         testing::Values(ScreenPoint{0, 0}, ScreenPoint{-150, 100}),
                         [](const testing::TestParamInfo<ScreenPoint>& row) {
                             return row.param.x == 0 ? "WhereItOpened" : "AfterADrag";
                         });

}  // namespace
