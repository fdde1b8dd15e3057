// The Linux program on GNOME's compositor, natively and through XWayland, used as a person
// uses it: started, looked at over a black and a white desktop, dragged with each button and
// closed with its close marks. Where the windows are comes from the screen's pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "blending.h"
#include "child_process.h"
#include "desktop_background.h"
#include "mutter_session.h"
#include "screenshot.h"
#include "temp_folder.h"

namespace {

using namespace std::chrono_literals;
using Rgb = Screenshot::Rgb;

// What the user asks for (QT_QPA_PLATFORM), or the program's own choice in the session.
enum class Platform { Native, XWayland, SessionsChoice };
enum class Button { Left = 1, Middle = 2, Right = 3 };

const char* NameOf(Platform platform) {
    switch (platform) {
        case Platform::Native:
            return "Native";
        case Platform::XWayland:
            return "XWayland";
        case Platform::SessionsChoice:
            break;
    }
    return "SessionsChoice";
}

const char* NameOf(Button button) {
    switch (button) {
        case Button::Left:
            return "Left";
        case Button::Middle:
            return "Middle";
        case Button::Right:
            return "Right";
    }
    return "?";
}

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};
Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
std::ostream& operator<<(std::ostream& out, Point p) { return out << p.x << "," << p.y; }

struct Rect {
    Point topLeft;
    int width = 0;
    int height = 0;
};

// In the windows' own logical pixels: the close marks, a point on the drag surface away from
// the commands, and a plain stretch of each picture, away from every text.
constexpr Point kCloseMark{416, 14};
constexpr Point kOnDragSurface{200, 120};
constexpr Point kMainPlain{308, 144};
constexpr Point kAboutPlain{300, 150};
constexpr Point kMainSize{439, 255};
constexpr Point kAboutSize{440, 168};
// Where the desktop shows in every test, in device pixels.
constexpr Point kBackground{5, 5};

// In the settings file's own order, so that a file written again unchanged reads the same.
constexpr const char* kStoredPlaces =
    "[Path]\nopenfile=/nowhere/old.Bin\n\n[formXY]\nx=6000\nx1=3000\ny=3750\ny1=1500\n";

int Scale() { return Session().scale; }
bool OnMutter() { return Session().desktop == "GNOME"; }
Point Device(Point logical) { return {logical.x * Scale(), logical.y * Scale()}; }
Point ScreenSize() { return Device({1024, 768}); }

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Real pointer input on the screen mutter draws into, as a person gives it.
void Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"env", "DISPLAY=" + Session().hostDisplay, "xdotool"});
    RunCommand(arguments);
}

std::optional<Screenshot> TakeScreenshot() {
    return ScreenshotFrom("import -display '" + Session().hostDisplay +
                          "' -window root -depth 8 ppm:- 2>/dev/null");
}

bool Differs(Rgb a, Rgb b) {
    return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) > 24;
}

// The rectangle where the picture differs from the desktop's colour in many pixels of a row and
// of a column: a window, not the pointer.
std::optional<Rect> FindWindow(const Screenshot& shot) {
    const Rgb desktop = shot.At(kBackground.x, kBackground.y);
    const Point screen = ScreenSize();
    std::vector<int> rows(static_cast<size_t>(screen.y)), columns(static_cast<size_t>(screen.x));
    for (int y = 0; y < screen.y; ++y)
        for (int x = 0; x < screen.x; ++x)
            if (Differs(shot.At(x, y), desktop)) {
                ++rows[static_cast<size_t>(y)];
                ++columns[static_cast<size_t>(x)];
            }
    constexpr int kMany = 60;
    auto first = [](const std::vector<int>& counts) {
        for (size_t i = 0; i < counts.size(); ++i)
            if (counts[i] > kMany) return static_cast<int>(i);
        return -1;
    };
    auto last = [](const std::vector<int>& counts) {
        for (size_t i = counts.size(); i-- > 0;)
            if (counts[i] > kMany) return static_cast<int>(i);
        return -1;
    };
    const int top = first(rows), left = first(columns);
    if (top < 0 || left < 0) return std::nullopt;
    return Rect{{left, top}, last(columns) - left + 1, last(rows) - top + 1};
}

class MutterTest : public testing::Test {
protected:
    void SetUp() override { ShowBackground(0x000000); }

    void TearDown() override {
        velmora.reset();  // ends the program if the test did not
        EXPECT_EQ(Contents(StandardError()), "") << "the program wrote on standard error";
    }

    std::filesystem::path Ini() const { return home.Path() / ".config/Velmora/Velmora.ini"; }
    std::filesystem::path StandardError() const { return home.Path() / "stderr.txt"; }

    void StoreSettings(const std::string& ini) {
        std::filesystem::create_directories(Ini().parent_path());
        std::ofstream(Ini()) << ini;
    }

    // As the session starts it, with what the session sets (this suite is one of its
    // programs), in the test's home, on the platform the user asks for or the program's own
    // choice; `display` for a DISPLAY that is gone.
    void Start(Platform platform, const std::string& display = Session().display) {
        velmora = std::make_unique<ChildProcess>(
            std::vector<std::string>{"sh", "-c", "exec \"$0\" 2>>\"$1\"",
                                     VelmoraExecutable().string(), StandardError().string()},
            std::map<std::string, std::string>{
                {"HOME", home.Path().string()},
                {"DISPLAY", display},
                {"QT_QPA_PLATFORM", platform == Platform::Native     ? "wayland"
                                    : platform == Platform::XWayland ? "xcb"
                                                                     : ""}});
        ASSERT_TRUE(velmora->Started());
    }

    // A window of `size` (logical pixels) once it is on the screen and has stopped moving.
    std::optional<Rect> WaitFor(Point size, std::chrono::seconds patience = 10s) {
        const Point device = Device(size);
        const auto deadline = std::chrono::steady_clock::now() + patience;
        std::optional<Rect> last;
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(150ms);
            const std::optional<Screenshot> shot = TakeScreenshot();
            std::optional<Rect> now = shot ? FindWindow(*shot) : std::nullopt;
            if (now && (now->width != device.x || now->height != device.y)) now.reset();
            if (now && last && now->topLeft == last->topLeft) return now;
            last = now;
        }
        return std::nullopt;
    }

    // The pointer out of the way, in the screen's corner.
    void Park() {
        Xdotool(
            {"mousemove", std::to_string(ScreenSize().x - 1), std::to_string(ScreenSize().y - 1)});
    }

    void ClickAt(Point at) {
        Xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "sleep", "0.1", "click",
                 "1", "sleep", "0.1"});
        Park();
    }

    // Where the window stands once two pictures in a row agree, at the latest in a few
    // seconds; nothing when it cannot be found.
    std::optional<Point> SettledPlace() {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        std::optional<Point> last;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::optional<Screenshot> shot = TakeScreenshot();
            const std::optional<Rect> now = shot ? FindWindow(*shot) : std::nullopt;
            if (now && last && now->topLeft == *last) return last;
            last = now ? std::optional<Point>(now->topLeft) : std::nullopt;
            std::this_thread::sleep_for(100ms);
        }
        return last;
    }

    // Presses `button` at `from` on the window standing at `windowAt` and moves the pointer by
    // `by` in a few steps, each once the window has settled where the last one took it, when
    // it is to go with the pointer; then releases it there. Through XWayland the program moves
    // its window itself, and a motion that comes while the last move is on its way is measured
    // from where the window was: on a loaded machine the window ran ahead of the pointer. When
    // the window stands anywhere but where the pointer took it (mutter took its move late, say,
    // and follows from the next motion on), a step away and back, each settled, gives it another
    // motion.
    void Drag(Point windowAt, Point from, Point by, Button button, bool follows) {
        const std::string b = std::to_string(static_cast<int>(button));
        const auto moveTo = [this, follows](Point at) {
            Xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "sleep", "0.1"});
            if (follows) SettledPlace();
        };
        Xdotool({"mousemove", std::to_string(from.x), std::to_string(from.y), "sleep", "0.1",
                 "mousedown", b, "sleep", "0.3"});
        for (int step = 1; step <= 4; ++step)
            moveTo({from.x + by.x * step / 4, from.y + by.y * step / 4});
        const Point to = from + by;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (follows && std::chrono::steady_clock::now() < deadline &&
               SettledPlace() != windowAt + by) {
            moveTo({to.x + 1, to.y});
            moveTo(to);
        }
        Xdotool({"sleep", "0.2", "mouseup", b, "sleep", "0.2"});
    }

    // Closes both windows with their close marks; the program's exit status.
    std::optional<int> CloseBoth(Point mainAt) {
        ClickAt(mainAt + Device(kCloseMark));
        const std::optional<Rect> about = WaitFor(kAboutSize);
        EXPECT_TRUE(about) << "no About window after the main window's close mark";
        if (!about) return std::nullopt;
        ClickAt(about->topLeft + Device(kCloseMark));
        return velmora->WaitForExit(10s);
    }

    // Gives the desktop a plain colour and waits until it shows.
    bool ShowBackground(std::uint32_t rgb) {
        Background().SetColour(rgb);
        Park();
        return WaitUntilShown(TakeScreenshot, kBackground.x, kBackground.y, RgbOf(rgb));
    }

    std::optional<Rgb> PixelAt(Point at) {
        const std::optional<Screenshot> shot = TakeScreenshot();
        if (!shot) return std::nullopt;
        return shot->At(at.x, at.y);
    }

    // For a person to look at: the screen over a coloured desktop.
    void SaveScreenshot(const std::string& name) {
        if (ScreenshotFolder().empty()) return;
        ASSERT_TRUE(ShowBackground(0x3a6ea5));
        const std::string file = (ScreenshotFolder() / (name + ".png")).string();
        EXPECT_EQ(
            RunCommand({"import", "-display", Session().hostDisplay, "-window", "root", file}), 0);
    }

    // The window at `at` blended once at `alpha`, over black and over white.
    void ExpectBlended(Point at, int alpha, const char* window) {
        ASSERT_TRUE(ShowBackground(0x000000));
        const std::optional<Rgb> overBlack = PixelAt(at);
        ASSERT_TRUE(ShowBackground(0xffffff));
        const std::optional<Rgb> overWhite = PixelAt(at);
        ASSERT_TRUE(overBlack && overWhite);
        ExpectShowsThrough(*overBlack, *overWhite, 255 - alpha, window);
    }

    std::string ShotName(const std::string& what) const {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            std::string(info->name()) + "_" + what + "_scale" + std::to_string(Scale());
        for (char& c : name)
            if (c == '/') c = '_';
        return name;
    }

    TempFolder home;  // the user's home, holding the program's settings
    std::unique_ptr<ChildProcess> velmora;
};

void PrintTo(Platform platform, std::ostream* out) { *out << NameOf(platform); }

class PlatformTest : public MutterTest, public testing::WithParamInterface<Platform> {};

TEST_P(PlatformTest, BothWindowsShowBlendedWithTheDesktopAtTheirOpacity) {
    Start(GetParam());
    const std::optional<Rect> main = WaitFor(kMainSize);
    ASSERT_TRUE(main) << "the main window did not show";
    ExpectBlended(main->topLeft + Device(kMainPlain), kMainAlpha, "main window");
    SaveScreenshot(ShotName("main"));

    ClickAt(main->topLeft + Device(kCloseMark));
    const std::optional<Rect> about = WaitFor(kAboutSize);
    ASSERT_TRUE(about) << "no About window after the main window's close mark";
    ExpectBlended(about->topLeft + Device(kAboutPlain), kAboutAlpha, "About window");
    SaveScreenshot(ShotName("about"));

    ClickAt(about->topLeft + Device(kCloseMark));
    EXPECT_EQ(velmora->WaitForExit(10s), 0);
}

INSTANTIATE_TEST_SUITE_P(Platforms, PlatformTest,
                         testing::Values(Platform::Native, Platform::XWayland),
                         [](const testing::TestParamInfo<Platform>& row) {
                             return std::string(NameOf(row.param));
                         });

struct DragCase {
    Platform platform;
    Button button;
    // Whether the window goes with the pointer under mutter and under KWin; where it cannot
    // also stop at the release, it stays.
    bool movesOnMutter;
    bool movesOnKWin;
};

void PrintTo(const DragCase& row, std::ostream* out) {
    *out << NameOf(row.platform) << " " << NameOf(row.button);
}

class DragTest : public MutterTest, public testing::WithParamInterface<DragCase> {};

TEST_P(DragTest, MovesTheWindowByThePointersDistanceAndStopsAtTheRelease) {
    Start(GetParam().platform);
    const std::optional<Rect> main = WaitFor(kMainSize);
    ASSERT_TRUE(main);
    const Point start = main->topLeft;
    // Down and to the right: mutter keeps a window's top below the screen's top edge.
    const Point by = Device({60, 40});

    const bool moves = OnMutter() ? GetParam().movesOnMutter : GetParam().movesOnKWin;
    Drag(start, start + Device(kOnDragSurface), by, GetParam().button, moves);
    // The button is up: moving the pointer on leaves the window where the drag ended.
    Xdotool({"mousemove", std::to_string(Device({900, 700}).x),
             std::to_string(Device({900, 700}).y), "sleep", "0.3"});
    Park();
    const std::optional<Rect> moved = WaitFor(kMainSize);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->topLeft, moves ? start + by : start);

    // The clicks after it are clicks like any other: the close marks close.
    EXPECT_EQ(CloseBoth(moved->topLeft), 0);
}

// mutter ends its move only at the left and the middle (its resize) button's release: with the
// right one natively nothing can move the window and stop at the release.
INSTANTIATE_TEST_SUITE_P(Buttons, DragTest,
                         testing::Values(DragCase{Platform::Native, Button::Left, true, true},
                                         DragCase{Platform::Native, Button::Middle, true, true},
                                         DragCase{Platform::Native, Button::Right, false, true},
                                         DragCase{Platform::XWayland, Button::Left, true, true},
                                         DragCase{Platform::XWayland, Button::Middle, true, true},
                                         DragCase{Platform::XWayland, Button::Right, true, true}),
                         [](const testing::TestParamInfo<DragCase>& row) {
                             return std::string(NameOf(row.param.platform)) +
                                    NameOf(row.param.button);
                         });

TEST_F(MutterTest, ThroughXWaylandTheStoredPlacesAreRestoredAndKept) {
    StoreSettings(kStoredPlaces);
    Start(Platform::XWayland);
    const std::optional<Rect> main = WaitFor(kMainSize);
    ASSERT_TRUE(main);
    // 6000 and 3750 twips, at 15 twips a pixel.
    EXPECT_EQ(main->topLeft, Device({400, 250}));
    ClickAt(main->topLeft + Device(kCloseMark));
    const std::optional<Rect> about = WaitFor(kAboutSize);
    ASSERT_TRUE(about);
    EXPECT_EQ(about->topLeft, Device({200, 100}));
    ClickAt(about->topLeft + Device(kCloseMark));
    EXPECT_EQ(velmora->WaitForExit(10s), 0);
    EXPECT_EQ(Contents(Ini()), kStoredPlaces);
}

// XWayland keeps the places, unless the compositor would enlarge X11 windows: KWin does above
// 100 % (unless Plasma's "Apply scaling themselves" is chosen), mutter at whole scales does
// not (its XWayland screen has the monitor's device pixels, and X11 programs scale
// themselves).
TEST_F(MutterTest, TheSessionGetsXWaylandUnlessItWouldEnlargeTheWindows) {
    Start(Platform::SessionsChoice);
    const std::optional<Rect> main = WaitFor(kMainSize);
    ASSERT_TRUE(main);
    const bool enlarged = !OnMutter() && Scale() > 1;
    ChildProcess tree({"sh", "-c", "xwininfo -root -tree | grep -q '\"Form1\"'"});
    EXPECT_EQ(tree.WaitForExit(10s), enlarged ? 1 : 0)
        << (enlarged ? "through XWayland, enlarged by the compositor" : "not through XWayland");
    SaveScreenshot(ShotName("main"));
    EXPECT_EQ(CloseBoth(main->topLeft), 0);
}

TEST_F(MutterTest, AnUnreachableDisplayGivesWayToWaylandWithoutAWord) {
    // A fallback that works is no news: nothing on standard error, which TearDown checks.
    Start(Platform::XWayland, ":987");
    const std::optional<Rect> main = WaitFor(kMainSize);
    ASSERT_TRUE(main) << "no main window: " << Contents(StandardError());
    EXPECT_EQ(CloseBoth(main->topLeft), 0);
}

}  // namespace
