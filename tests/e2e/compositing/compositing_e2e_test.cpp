// The Linux program under an X11 window manager, with and without a compositing manager that
// blends windows both by their opacity property and by their alpha (xcompmgr): translucent
// once where one runs, opaque where none does. Measured in the screen's pixels over a black
// and a white desktop.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "blending.h"
#include "child_process.h"
#include "desktop_background.h"
#include "screenshot.h"
#include "suite_main.h"
#include "temp_folder.h"
#include "x_display.h"

namespace {

using namespace std::chrono_literals;
using Rgb = Screenshot::Rgb;

// Where the stored places put both windows (6000, 3750 and 3000, 1500 twips, at 15 a pixel),
// their close marks, and a plain stretch of each picture, away from every text.
constexpr const char* kStoredPlaces = "[formXY]\nx=6000\ny=3750\nx1=3000\ny1=1500\n";
// Pixels on the screen: 6000 / 15 = 400 and 3750 / 15 = 250. Change these two together with
// kStoredPlaces.
constexpr ScreenPoint kMainAt{400, 250};
constexpr ScreenPoint kAboutAt{200, 100};
// Counted from a window's top left corner, as are the two plain points, so the tests add the
// window's place: the main window's mark is at 816, 264.
constexpr ScreenPoint kCloseMark{416, 14};
constexpr ScreenPoint kMainPlain{308, 144};
constexpr ScreenPoint kAboutPlain{300, 150};
// A point on the screen, left of and above both windows, where the bare desktop shows.
constexpr ScreenPoint kBackground{5, 5};

std::optional<Screenshot> TakeScreenshot() {
    return ScreenshotFrom("import -window root -depth 8 ppm:- 2>/dev/null");
}

struct CompositingCase {
    const char* name;
    std::vector<std::string> compositor;  // none: nothing blends
    // How much of a white desktop shows through each window: 255 minus its alpha, or nothing
    // for an opaque window. A window blended twice would let through more.
    int mainThrough;
    int aboutThrough;
};

void PrintTo(const CompositingCase& row, std::ostream* out) { *out << row.name; }

class CompositingTest : public testing::TestWithParam<CompositingCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.Connected());
        // Near the bottom right corner: on a screen of 1024 by 768 this is 1010, 750.
        MovePointer(display.ScreenSize() + ScreenPoint{-14, -18});
        if (!GetParam().compositor.empty()) {
            compositor = std::make_unique<ChildProcess>(GetParam().compositor);
            ASSERT_TRUE(compositor->Started());
            // It blends once it has said so on the screen.
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (!CompositingManagerRuns() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(50ms);
            // The loop also ends at its deadline, so the answer is asked for once more.
            ASSERT_TRUE(CompositingManagerRuns());
        }
    }

    // Whether screen 0's _NET_WM_CM_S0 selection is owned, as a compositing manager owns it.
    static bool CompositingManagerRuns() {
        // xcb_connect never returns null. On a failed connection the replies are null, and the
        // answer is false.
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        const std::string name = "_NET_WM_CM_S0";
        // xcb leaves the freeing of a reply to its caller, hence std::free. The 0 in the request
        // creates the atom if nobody has yet, so a missing manager shows as a selection without an
        // owner.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(
                connection,
                xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()),
                                name.data()),
                nullptr),
            &std::free);
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            atom ? xcb_get_selection_owner_reply(
                       connection, xcb_get_selection_owner(connection, atom->atom), nullptr)
                 : nullptr,
            &std::free);
        // The replies are separate memory and can still be read after the connection is closed.
        xcb_disconnect(connection);
        return owner && owner->owner != XCB_WINDOW_NONE;
    }

    static void ClickAt(ScreenPoint at) {
        MovePointer(at);
        // Time for the pointer's move to be handled before the button goes down.
        std::this_thread::sleep_for(100ms);
        ClickButton(1);
        std::this_thread::sleep_for(100ms);
    }

    // Both windows are titled "Form1", so the width tells them apart: 439 for the main window, 440
    // for About. Gives nothing after ten seconds.
    std::optional<ShownWindow> WaitFor(int width) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        std::optional<ShownWindow> last;
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(150ms);
            std::optional<ShownWindow> now;
            for (const ShownWindow& w : display.WindowsOf(program->Id()))
                if (w.title == "Form1" && w.bounds.width == width) now = w;
            // Two looks in a row must find the same corner, so a window still being placed is not
            // returned: seen at 0, 0, then twice at 400, 250, it is returned on the third look.
            if (now && last && now->bounds.TopLeft() == last->bounds.TopLeft()) return now;
            // A look that finds no window clears this too, and the count of two starts again.
            last = now;
        }
        return std::nullopt;
    }

    // Returns once the colour can be seen in a screenshot, not merely once it is set; false if it
    // does not appear.
    bool ShowBackground(std::uint32_t rgb) {
        background.SetColour(rgb);
        return WaitUntilShown(TakeScreenshot, kBackground.x, kBackground.y, RgbOf(rgb));
    }

    // Measures the same point over black and over white. The window's own colour adds equally to
    // both, so the difference is the desktop's share: at an alpha of 200, white adds 255 - 200 =
    // 55 to each channel.
    void ExpectThrough(ScreenPoint at, int through, const char* window) {
        ASSERT_TRUE(ShowBackground(0x000000));
        // ShowBackground has seen only the bare desktop change; the blended window above it may be
        // redrawn a little later.
        std::this_thread::sleep_for(300ms);
        const std::optional<Screenshot> overBlack = TakeScreenshot();
        ASSERT_TRUE(ShowBackground(0xffffff));
        std::this_thread::sleep_for(300ms);
        const std::optional<Screenshot> overWhite = TakeScreenshot();
        ASSERT_TRUE(overBlack && overWhite);
        ExpectShowsThrough(overBlack->At(at.x, at.y), overWhite->At(at.x, at.y), through, window);
    }

    // Destroyed from the last to the first: the program goes before its home folder, and the
    // display connection goes last.
    XDisplay display;
    DesktopBackground background;
    std::unique_ptr<ChildProcess> compositor;
    TempFolder home;
    std::unique_ptr<ChildProcess> program;
};

TEST_P(CompositingTest, BothWindowsAreBlendedOnceWhereACompositingManagerRuns) {
    std::filesystem::create_directories(home.Path() / ".config/Velmora");
    // The temporary stream is closed at the end of this statement, so the places are complete on
    // disk before the program starts.
    std::ofstream(home.Path() / ".config/Velmora/Velmora.ini") << kStoredPlaces;
    const std::filesystem::path runtime = home.Path() / "runtime";
    std::filesystem::create_directories(runtime);
    // The XDG rules want the runtime folder open to its owner alone.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    // HOME and the XDG folders all lie in the temporary home, so the program reads the places
    // written above.
    program = std::make_unique<ChildProcess>(
        std::vector<std::string>{VelmoraExecutable().string()},
        std::map<std::string, std::string>{{"HOME", home.Path().string()},
                                           {"XDG_CONFIG_HOME", (home.Path() / ".config").string()},
                                           {"XDG_RUNTIME_DIR", runtime.string()}});
    ASSERT_TRUE(program->Started());

    const std::optional<ShownWindow> main = WaitFor(439);
    ASSERT_TRUE(main);
    // The measured points are fixed on the screen, so a window placed elsewhere would have the
    // wrong pixels compared.
    ASSERT_EQ(main->bounds.TopLeft(), kMainAt);
    ExpectThrough(kMainAt + kMainPlain, GetParam().mainThrough, "main window");

    // The main window's close mark leads to the About window; closing that one ends the program,
    // with exit code 0.
    ClickAt(kMainAt + kCloseMark);
    const std::optional<ShownWindow> about = WaitFor(440);
    ASSERT_TRUE(about);
    ASSERT_EQ(about->bounds.TopLeft(), kAboutAt);
    ExpectThrough(kAboutAt + kAboutPlain, GetParam().aboutThrough, "About window");

    ClickAt(kAboutAt + kCloseMark);
    EXPECT_EQ(program->WaitForExit(10s), 0);
}

// Without a compositor nothing of the desktop may show, so both values are 0. The row's name
// becomes part of the test's name, which allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Desktops, CompositingTest,
    testing::Values(CompositingCase{"openbox", {}, 0, 0},
                    CompositingCase{
                        "openbox_xcompmgr", {"xcompmgr"}, 255 - kMainAlpha, 255 - kAboutAlpha}),
    [](const testing::TestParamInfo<CompositingCase>& row) { return std::string(row.param.name); });

// The window manager for the whole run, as a desktop session has it.
class Openbox final : public testing::Environment {
public:
    void SetUp() override {
        display_ = std::make_unique<XDisplay>();
        ASSERT_TRUE(display_->Connected()) << "no X display";
        openbox_ =
            std::make_unique<ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"});
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        // Tests must not start before the window manager runs, since it takes part in placing
        // their windows.
        while (!display_->WindowManagerRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(display_->WindowManagerRunning()) << "openbox did not start";
    }
    void TearDown() override {
        // The window manager goes while the display connection is still open.
        openbox_.reset();
        display_.reset();
    }

private:
    std::unique_ptr<XDisplay> display_;
    std::unique_ptr<ChildProcess> openbox_;
};

}  // namespace

SuiteDefinition DesktopSuite() {
    return {"velmora_compositing_e2e --velmora=PATH",
            {},
            [] {
                // GoogleTest takes ownership of the environment and deletes it, so it must come
                // from new and is not deleted here.
                testing::AddGlobalTestEnvironment(new Openbox);
                return 0;
            },
            {}};
}
