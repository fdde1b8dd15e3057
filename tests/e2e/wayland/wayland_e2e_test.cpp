// The Linux program on a Wayland compositor, used as a person uses it: started, looked at over
// a black and a white desktop, dragged with each button of a pointer and closed with its close
// marks. Where the windows are comes from the compositor; what was stored, from the INI file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "blending.h"
#include "child_process.h"
#include "main_form_points.h"
#include "program_copy.h"
#include "sway_session.h"
#include "temp_folder.h"
#include "virtual_pointer.h"
#include "wayland_session.h"

// How a button shows in the tests' names and messages.
static const char* NameOf(VirtualPointer::Button button) {
    switch (button) {
        case VirtualPointer::Button::Left:
            return "Left";
        case VirtualPointer::Button::Right:
            return "Right";
        case VirtualPointer::Button::Middle:
            return "Middle";
    }
    return "?";
}

static void PrintTo(VirtualPointer::Button button, std::ostream* out) { *out << NameOf(button); }

namespace {

using namespace std::chrono_literals;
using Button = VirtualPointer::Button;
using Rgb = Screenshot::Rgb;

// Offsets in the windows' own pixels: the close marks of both windows, a point on the main
// window's drag surface away from its commands, and a plain stretch of each picture, away
// from every text, where the blend is measured.
SwayPoint Offset(ClientPixel pixel) { return {pixel.x, pixel.y}; }
const SwayPoint kCloseMark = Offset(AreaCentrePixel(main_form::kCloseArea));
const SwayPoint kOnDragSurface = Offset(PicturePixel());
constexpr SwayPoint kMainPlain{308, 144};
constexpr SwayPoint kAboutPlain{300, 150};

// Where the compositor's own background shows in every test.
constexpr SwayPoint kBackground{5, 5};
constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};

constexpr const char* kStoredPlaces =
    "[formXY]\nx=6000\ny=3750\nx1=3000\ny1=1500\n\n[Path]\nopenfile=/nowhere/old.Bin\n";

bool IsMain(const SwayWindow& w) {
    return w.title == "Form1" && w.bounds.width == 439 && w.bounds.height == 255;
}
bool IsAbout(const SwayWindow& w) {
    return w.title == "Form1" && w.bounds.width == 440 && w.bounds.height == 168;
}

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every core kept busy for as long as the object lives, and never beyond two minutes. At the
// lowest priority, so that the rest of the machine is slowed as little as may be: the
// program's threads still wait their turn.
class BusyCores {
public:
    BusyCores() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i)
            hogs_.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
                "nice", "-n", "19", "timeout", "120", "sh", "-c", "while :; do :; done"}));
    }

private:
    std::vector<std::unique_ptr<ChildProcess>> hogs_;
};

class WaylandTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Compositor().Running()) << Compositor().Error();
        pointer = std::make_unique<VirtualPointer>(Compositor().Socket(), SwaySession::kWidth,
                                                   SwaySession::kHeight);
        ASSERT_TRUE(pointer->Ready()) << "the compositor gives no virtual pointer";
        ASSERT_TRUE(ShowBackground("#000000", kBlack));
    }

    void TearDown() override {
        const pid_t program = velmora ? velmora->Id() : 0;
        velmora.reset();  // ends the program if the test did not
        // sway 1.7 loses its way when a virtual pointer goes while an X11 window is open: on a
        // loaded machine no click reached the next tests' windows through XWayland. The
        // pointer goes once sway has let go of every window of the ended program.
        if (program != 0) {
            EXPECT_TRUE(WindowsGone(program)) << "sway still shows the ended program's windows";
        }
        pointer.reset();
        EXPECT_EQ(Contents(StandardError()), "") << "the program wrote on standard error";
    }

    bool WindowsGone(pid_t program) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!Compositor().WindowsOf(program).empty()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    std::filesystem::path Ini() const { return home.Path() / ".config/Velmora/Velmora.ini"; }
    std::filesystem::path StandardError() const { return home.Path() / "stderr.txt"; }

    void StoreSettings(const std::string& ini) {
        std::filesystem::create_directories(Ini().parent_path());
        std::ofstream(Ini()) << ini;
    }

    // As the sway session starts its programs: with what it sets, as the compositor's own user
    // (whose XWayland lets in no other), in the test's home. `choices` are the user's own
    // additions (QT_QPA_PLATFORM=xcb, say).
    void Start(const std::map<std::string, std::string>& choices = {}) {
        std::map<std::string, std::string> variables = Compositor().SessionEnvironment();
        variables["HOME"] = home.Path().string();
        for (const auto& [name, value] : choices) variables[name] = value;
        std::vector<std::string> command{"sh", "-c", "exec \"$0\" 2>>\"$1\"",
                                         VelmoraExecutable().string(), StandardError().string()};
        // As the compositor's own user, whose XWayland lets in no other, running a copy of the
        // program that it can reach.
        if (geteuid() == 0) {
            const std::string user = std::to_string(SwaySession::kUnprivileged);
            ASSERT_EQ(RunCommand({"chown", "-R", user + ":" + user, home.Path().string()}), 0);
            programCopy = std::make_unique<ProgramCopy>(VelmoraExecutable());
            command[3] = programCopy->Path().string();
            command.insert(command.begin(),
                           {"setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups"});
        }
        velmora = std::make_unique<ChildProcess>(command, variables);
        ASSERT_TRUE(velmora->Started());
    }

    // The window once it is on the screen and has stopped moving.
    std::optional<SwayWindow> WaitFor(const std::function<bool(const SwayWindow&)>& matches,
                                      std::chrono::seconds patience = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        std::optional<SwayWindow> last;
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(150ms);
            std::optional<SwayWindow> now;
            for (const SwayWindow& window : Compositor().WindowsOf(velmora->Id()))
                if (matches(window)) now = window;
            if (now && last && now->bounds.TopLeft() == last->bounds.TopLeft()) return now;
            last = now;
        }
        return std::nullopt;
    }

    // The pointer out of the way, in the corner: grim draws it into its pictures.
    void Park() { pointer->MoveTo(SwaySession::kWidth - 1, SwaySession::kHeight - 1); }

    void ClickAt(SwayPoint at) {
        pointer->MoveTo(at.x, at.y);
        std::this_thread::sleep_for(100ms);
        pointer->Press(Button::Left);
        std::this_thread::sleep_for(50ms);
        pointer->Release(Button::Left);
        std::this_thread::sleep_for(100ms);
        Park();
    }

    // Presses `button` on the drag surface of the main window standing at `windowAt`, moves
    // the pointer by `by` in a few steps and, when the window is to go with it, holds the
    // button until it has (as sway reports it); then releases it there. On a loaded machine
    // sway may take its move only after the last step, and a move taken late follows the
    // pointer from its next motion on: a step away and back gives it one, while the window has
    // not moved at all. One on its way follows the motions already given, and gets no more.
    void Drag(SwayPoint windowAt, SwayPoint by, Button button, bool follows = true) {
        const SwayPoint from = windowAt + kOnDragSurface;
        const SwayPoint to = from + by;
        pointer->MoveTo(from.x, from.y);
        std::this_thread::sleep_for(100ms);
        pointer->Press(button);
        std::this_thread::sleep_for(200ms);
        for (int step = 1; step <= 4; ++step) {
            pointer->MoveTo(from.x + by.x * step / 4, from.y + by.y * step / 4);
            std::this_thread::sleep_for(60ms);
        }
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (follows && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(150ms);
            const auto windows = Compositor().WindowsOf(velmora->Id());
            const auto main = std::find_if(windows.begin(), windows.end(), IsMain);
            if (main != windows.end() && main->bounds.TopLeft() == windowAt + by) break;
            if (main != windows.end() && main->bounds.TopLeft() != windowAt) continue;
            pointer->MoveTo(to.x + 1, to.y);
            std::this_thread::sleep_for(50ms);
            pointer->MoveTo(to.x, to.y);
        }
        std::this_thread::sleep_for(150ms);
        pointer->Release(button);
        std::this_thread::sleep_for(150ms);
    }

    // Closes both windows with their close marks; the program's exit status.
    std::optional<int> CloseBoth(SwayPoint mainAt, std::chrono::seconds patience = 10s) {
        ClickAt(mainAt + kCloseMark);
        const std::optional<SwayWindow> about = WaitFor(IsAbout, patience);
        EXPECT_TRUE(about) << "no About window after the main window's close mark";
        if (!about) return std::nullopt;
        ClickAt(about->bounds.TopLeft() + kCloseMark);
        return velmora->WaitForExit(patience);
    }

    // Gives the desktop a plain colour and waits until it shows.
    bool ShowBackground(const std::string& colour, Rgb shows) {
        if (!Compositor().Command("output * bg " + colour + " solid_color")) return false;
        Park();
        return WaitUntilShown([] { return Compositor().TakeScreenshot(); }, kBackground.x,
                              kBackground.y, shows);
    }

    std::optional<Rgb> PixelAt(SwayPoint at) {
        const std::optional<Screenshot> shot = Compositor().TakeScreenshot();
        if (!shot) return std::nullopt;
        return shot->At(at.x, at.y);
    }

    // For a person to look at: the screen over a coloured desktop.
    void SaveScreenshot(const std::string& name) {
        if (ScreenshotFolder().empty()) return;
        ASSERT_TRUE(ShowBackground("#3a6ea5", {0x3a, 0x6e, 0xa5}));
        EXPECT_TRUE(Compositor().SaveScreenshot(ScreenshotFolder() / (name + ".png")));
    }

    // The window at `at` blended once at `alpha`, over black and over white.
    void ExpectBlended(SwayPoint at, int alpha, const char* window) {
        ASSERT_TRUE(ShowBackground("#000000", kBlack));
        const std::optional<Rgb> overBlack = PixelAt(at);
        ASSERT_TRUE(ShowBackground("#ffffff", kWhite));
        const std::optional<Rgb> overWhite = PixelAt(at);
        ASSERT_TRUE(overBlack && overWhite);
        ExpectShowsThrough(*overBlack, *overWhite, 255 - alpha, window);
    }

    TempFolder home;  // the user's home, holding the program's settings
    std::unique_ptr<VirtualPointer> pointer;
    std::unique_ptr<ProgramCopy> programCopy;  // what the compositor's user runs
    std::unique_ptr<ChildProcess> velmora;
};

TEST_F(WaylandTest, BothWindowsShowBlendedWithTheDesktopAtTheirOpacity) {
    Start();
    const std::optional<SwayWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main) << "the main window did not show";
    ExpectBlended(main->bounds.TopLeft() + kMainPlain, kMainAlpha, "main window");
    SaveScreenshot("main");

    ClickAt(main->bounds.TopLeft() + kCloseMark);
    const std::optional<SwayWindow> about = WaitFor(IsAbout);
    ASSERT_TRUE(about) << "no About window after the main window's close mark";
    ExpectBlended(about->bounds.TopLeft() + kAboutPlain, kAboutAlpha, "About window");
    SaveScreenshot("about");

    ClickAt(about->bounds.TopLeft() + kCloseMark);
    EXPECT_EQ(velmora->WaitForExit(10s), 0);
}

class DragTest : public WaylandTest, public testing::WithParamInterface<Button> {};

TEST_P(DragTest, MovesTheWindowWithThePointerUntilTheRelease) {
    Start();
    const std::optional<SwayWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    const SwayPoint start = main->bounds.TopLeft();

    Drag(start, {60, -40}, GetParam());
    // The button is up: moving the pointer on leaves the window where the drag ended.
    pointer->MoveTo(900, 700);
    std::this_thread::sleep_for(200ms);
    Park();
    const std::optional<SwayWindow> moved = WaitFor(IsMain);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->bounds.TopLeft(), (start + SwayPoint{60, -40}));

    // The clicks after it are clicks like any other: the close marks close.
    EXPECT_EQ(CloseBoth(moved->bounds.TopLeft()), 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, DragTest,
                         testing::Values(Button::Left, Button::Right, Button::Middle),
                         [](const testing::TestParamInfo<Button>& row) {
                             return std::string(NameOf(row.param));
                         });

TEST_F(WaylandTest, TheCloseFlowLeavesTheStoredPlacesAsTheyWere) {
    // The compositor places the windows and never says where: nothing true could be stored.
    StoreSettings(kStoredPlaces);
    Start();
    std::optional<SwayWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    Drag(main->bounds.TopLeft(), {-50, 30}, Button::Left);
    main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    EXPECT_EQ(CloseBoth(main->bounds.TopLeft()), 0);
    EXPECT_EQ(Contents(Ini()), kStoredPlaces);
}

TEST_F(WaylandTest, AFirstStartStoresNoPlaces) {
    Start();
    const std::optional<SwayWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    EXPECT_EQ(CloseBoth(main->bounds.TopLeft()), 0);
    EXPECT_EQ(Contents(Ini()).find("formXY"), std::string::npos) << Contents(Ini());
}

TEST_F(WaylandTest, TheCloseFlowEndsTheProgramOnABusyMachine) {
    // Every core busy: the program's threads wait their turn, as on a loaded desktop.
    const BusyCores busy;
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Start();
        const std::optional<SwayWindow> main = WaitFor(IsMain, 20s);
        ASSERT_TRUE(main);
        EXPECT_EQ(CloseBoth(main->bounds.TopLeft(), 20s), 0);
        velmora.reset();
    }
}

// Through sway's XWayland, as a user who asks for X11 gets it, and as a sway session starts
// the program: both displays set.
class SwayXWaylandTest : public WaylandTest {
protected:
    void SetUp() override {
        WaylandTest::SetUp();
        ASSERT_FALSE(Compositor().X11Display().empty()) << "sway runs no XWayland";
    }

    // A user who asks for X11.
    static std::map<std::string, std::string> ThroughX11() { return {{"QT_QPA_PLATFORM", "xcb"}}; }

    static bool IsMainThroughX11(const SwayWindow& w) { return IsMain(w) && w.shell == "xwayland"; }
};

// sway 1.7 names no desktop: the program knows it by what it does set.
TEST_F(SwayXWaylandTest, ASwaySessionGetsTheWindowsNatively) {
    ASSERT_FALSE(Compositor().SessionEnvironment().count("XDG_CURRENT_DESKTOP"));
    ASSERT_TRUE(Compositor().SessionEnvironment().count("DISPLAY"));
    Start();
    const std::optional<SwayWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->shell, "xdg_shell");
    EXPECT_EQ(CloseBoth(main->bounds.TopLeft()), 0);
}

TEST_F(SwayXWaylandTest, BothWindowsShowBlendedWithTheDesktopAtTheirOpacity) {
    Start(ThroughX11());
    const std::optional<SwayWindow> main = WaitFor(IsMainThroughX11);
    ASSERT_TRUE(main) << "the main window did not show through X11";
    ExpectBlended(main->bounds.TopLeft() + kMainPlain, kMainAlpha, "main window");
    SaveScreenshot("xwayland_main");

    ClickAt(main->bounds.TopLeft() + kCloseMark);
    const std::optional<SwayWindow> about = WaitFor(IsAbout);
    ASSERT_TRUE(about) << "no About window after the main window's close mark";
    ExpectBlended(about->bounds.TopLeft() + kAboutPlain, kAboutAlpha, "About window");
    SaveScreenshot("xwayland_about");

    ClickAt(about->bounds.TopLeft() + kCloseMark);
    EXPECT_EQ(velmora->WaitForExit(10s), 0);
}

TEST_F(SwayXWaylandTest, SwayPlacesTheWindowWhateverWasStored) {
    // sway centres a floating X11 window that places itself: the stored place cannot show.
    StoreSettings(kStoredPlaces);
    Start(ThroughX11());
    const std::optional<SwayWindow> main = WaitFor(IsMainThroughX11);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->bounds.TopLeft(),
              (SwayPoint{(SwaySession::kWidth - 439) / 2, (SwaySession::kHeight - 255) / 2}));
    EXPECT_EQ(CloseBoth(main->bounds.TopLeft()), 0);
    // Nobody chose sway's place: the places stored stay as they were.
    EXPECT_EQ(Contents(Ini()), kStoredPlaces);
}

TEST_F(SwayXWaylandTest, AfterADragTheNewPlaceIsStored) {
    StoreSettings(kStoredPlaces);
    Start(ThroughX11());
    const std::optional<SwayWindow> main = WaitFor(IsMainThroughX11);
    ASSERT_TRUE(main);
    Drag(main->bounds.TopLeft(), {60, -40}, Button::Left);
    const std::optional<SwayWindow> moved = WaitFor(IsMainThroughX11);
    ASSERT_TRUE(moved);
    const SwayPoint at = main->bounds.TopLeft() + SwayPoint{60, -40};
    ASSERT_EQ(moved->bounds.TopLeft(), at);
    // After a drag no click of this pointer reaches the window (below): sway closes it, as its
    // kill binding does.
    ASSERT_TRUE(Compositor().Command("[pid=" + std::to_string(velmora->Id()) + "] kill"));
    EXPECT_EQ(velmora->WaitForExit(10s), 0);
    const std::string ini = Contents(Ini());
    EXPECT_NE(ini.find("x=" + std::to_string(at.x * 15) + "\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("y=" + std::to_string(at.y * 15) + "\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("x1=3000\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("y1=1500\n"), std::string::npos) << ini;
}

struct XWaylandDragCase {
    Button button;
    // sway moves an X11 window with its own move, begun by the left button. A right or middle
    // press from this pointer never reaches an X11 window through sway 1.7's XWayland (the
    // program's press handler does not run), so the window stays.
    bool moves;
};

void PrintTo(const XWaylandDragCase& row, std::ostream* out) { *out << NameOf(row.button); }

class SwayXWaylandDragTest : public SwayXWaylandTest,
                             public testing::WithParamInterface<XWaylandDragCase> {};

// Only the drag itself: after one, sway 1.7's XWayland lets no click from this pointer reach
// the window, whichever button dragged (a sway session runs the program natively, above).
TEST_P(SwayXWaylandDragTest, MovesTheWindowAsSwayAllowsAndStopsAtTheRelease) {
    Start(ThroughX11());
    const std::optional<SwayWindow> main = WaitFor(IsMainThroughX11);
    ASSERT_TRUE(main);
    const SwayPoint start = main->bounds.TopLeft();

    Drag(start, {60, -40}, GetParam().button, GetParam().moves);
    // The button is up: moving the pointer on leaves the window where the drag ended.
    pointer->MoveTo(900, 700);
    std::this_thread::sleep_for(200ms);
    Park();
    const std::optional<SwayWindow> moved = WaitFor(IsMain);
    ASSERT_TRUE(moved);
    const SwayPoint expected = GetParam().moves ? start + SwayPoint{60, -40} : start;
    EXPECT_EQ(moved->bounds.TopLeft(), expected);
}

INSTANTIATE_TEST_SUITE_P(Buttons, SwayXWaylandDragTest,
                         testing::Values(XWaylandDragCase{Button::Left, true},
                                         XWaylandDragCase{Button::Right, false},
                                         XWaylandDragCase{Button::Middle, false}),
                         [](const testing::TestParamInfo<XWaylandDragCase>& row) {
                             return std::string(NameOf(row.param.button));
                         });

}  // namespace
