// The Linux program used as a person uses it on a desktop: started, looked at, dragged with a
// real pointer and closed with its close marks, under the window manager the suite runs with.
// Positions come from the X server, settings from the program's INI file. On a scaled screen
// the program places its windows in logical pixels while the X server and the pointer count
// device pixels: the expectations are written in logical pixels and scaled where they meet
// the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "child_process.h"
#include "desktop_session.h"
#include "main_form_points.h"
#include "program_copy.h"
#include "stalled_mount.h"
#include "temp_folder.h"
#include "x_display.h"

namespace {

using namespace std::chrono_literals;

constexpr int kLeft = 1, kMiddle = 2, kRight = 3;

// Device pixels for logical ones, rounded as the toolkit rounds them.
int Device(int logical) { return static_cast<int>(std::lround(logical * Scaling().factor)); }
ScreenPoint Device(ScreenPoint logical) { return {Device(logical.x), Device(logical.y)}; }

// What a window whose corner the X server has at `device` stores: 15 twips a logical pixel.
std::string Twips(int device) {
    return std::to_string(std::lround(device / Scaling().factor) * 15);
}

// Offsets from a window's corner, scaled from its own logical pixels once the scale is known:
// the close marks of both windows, Open of the main window, and a point on the drag surface
// of each window, away from its commands.
ScreenPoint Offset(ClientPixel logical) { return Device({logical.x, logical.y}); }
ScreenPoint CloseMark() { return Offset(AreaCentrePixel(main_form::kCloseArea)); }
ScreenPoint OpenCommand() { return Offset(AreaCentrePixel(main_form::kOpenArea)); }
ScreenPoint OnDragSurface() { return Offset(PicturePixel()); }
ScreenPoint OnAboutDragSurface() { return Offset(AboutPicturePixel()); }

// Pointer distances in device pixels that are whole logical pixels at every scale tested
// (1, 1.25, 1.5, 2): multiples of 30.
constexpr ScreenPoint kLeftDrag{120, 60};
constexpr ScreenPoint kOtherDrag{-60, -30};
constexpr ScreenPoint kLaterDrag{30, 30};
constexpr ScreenPoint kDragBeforeOpen{-150, 90};

bool IsMain(const ShownWindow& w) {
    return w.title == "Form1" && w.bounds.width == Device(439) && w.bounds.height == Device(255);
}
bool IsAbout(const ShownWindow& w) {
    return w.title == "Form1" && w.bounds.width == Device(440) && w.bounds.height == Device(168);
}
std::function<bool(const ShownWindow&)> Titled(std::string title) {
    return [title](const ShownWindow& w) { return w.title == title; };
}

// The window managers that place a new window only some time after it is mapped.
bool PlacesLate() {
    return WindowManagerName() == "late-placing" || WindowManagerName() == "centring";
}

class DesktopTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.Connected()) << "xcb error " << display.ConnectionError();
        // The pointer starts in a corner, away from where the windows appear.
        MovePointer(display.ScreenSize() + ScreenPoint{-14, -18});
    }

    // The next test starts on a desktop as this one found it. Once the window manager has let
    // go of every window the program showed, it has dealt with all the program asked of it
    // before they went; then no client may hold the pointer. On a loaded machine xfwm4 takes
    // a move that the program asks for at a press on the drag surface only once the button is
    // up, ignores the program's cancel and holds the pointer on, past the window's end, until a
    // press and a release, which would take the next test's first click: a person ends it so,
    // and nothing of the program is left to move. Any other window manager must let go itself.
    void TearDown() override {
        velmora.reset();
        if (WindowManagerName() == "none") return;
        EXPECT_TRUE(WindowManagerLetGoOfTheWindows())
            << "the window manager still manages a window of the ended program";
        for (int click = 0; click < 3 && WindowManagerName() == "xfwm4" && !PointerLetGo(1s);
             ++click) {
            std::fprintf(stderr,
                         "xfwm4 still holds the pointer for a move it took after the "
                         "button was up: a click ends it\n");
            PressButton(kLeft);
            std::this_thread::sleep_for(100ms);
            ReleaseButton(kLeft);
        }
        EXPECT_TRUE(PointerLetGo()) << "the window manager still holds the pointer after the test";
    }

    bool WindowManagerLetGoOfTheWindows() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            const std::vector<xcb_window_t> managed = display.ClientList();
            if (std::none_of(managed.begin(), managed.end(),
                             [this](xcb_window_t window) { return shown.count(window) > 0; }))
                return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(50ms);
        }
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

    // `unprivileged`: as the user nobody, for whom a read-only folder is read-only, running a
    // copy of the program that it can reach. In the home folder, with what it writes on
    // standard error kept in StandardError(); `changes` add to the environment or replace what
    // it holds.
    void Start(bool unprivileged = false, const std::map<std::string, std::string>& changes = {}) {
        std::filesystem::path program = VelmoraExecutable();
        if (unprivileged) {
            programCopy = std::make_unique<ProgramCopy>(VelmoraExecutable());
            program = programCopy->Path();
        }
        std::vector<std::string> command{"sh",
                                         "-c",
                                         "cd \"$1\" && exec \"$0\" 2>>\"$2\"",
                                         program.string(),
                                         home.Path().string(),
                                         StandardErrorFile().string()};
        if (unprivileged)
            command.insert(command.begin(),
                           {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
        std::map<std::string, std::string> environment{
            {"HOME", home.Path().string()},
            {"XDG_CONFIG_HOME", (home.Path() / ".config").string()},
            {"XDG_RUNTIME_DIR", RuntimeFolder().string()},
            {"QT_QPA_PLATFORM", "xcb"},
            // The program's own dialog, as a user asks for it: these suites drive that one
            // (the xfwm4 suite's D-Bus session could reach the desktop's, where installed).
            {"VELMORA_FILE_DIALOG", "own"}};
        environment.merge(Scaling().environment);
        for (const auto& [name, value] : changes) environment[name] = value;
        velmora = std::make_unique<ChildProcess>(command, environment);
        ASSERT_TRUE(velmora->Started());
    }

    std::filesystem::path StandardErrorFile() const { return home.Path() / "stderr.txt"; }
    std::string StandardError() const {
        std::ifstream in(StandardErrorFile());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::optional<ShownWindow> Find(const std::function<bool(const ShownWindow&)>& matches) {
        std::optional<ShownWindow> found;
        for (const ShownWindow& window : display.WindowsOf(velmora->Id())) {
            shown.insert(window.id);
            if (!found && matches(window)) found = window;
        }
        return found;
    }

    // The window once it is on the screen and has stopped moving.
    std::optional<ShownWindow> WaitFor(const std::function<bool(const ShownWindow&)>& matches) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        std::optional<ShownWindow> last;
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(150ms);
            std::optional<ShownWindow> now = Find(matches);
            // A window manager that places late keeps a new window still in the corner at
            // first; it marks the window once it has placed it.
            if (now && PlacesLate() && !display.HasProperty(now->id, "_VELMORA_LATE_PLACED"))
                now.reset();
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

    // Presses `button` on the drag surface of the main window standing at `topLeft`, moves the
    // pointer by `by` in a few steps and holds the button, as a person does, until the window
    // has followed; then releases it there. On a loaded machine the window manager may take its
    // move only after the last step, and a move taken late follows the pointer from its next
    // motion on: a step away and back gives it one.
    void DragMain(ScreenPoint topLeft, ScreenPoint by, int button) {
        const ScreenPoint from = topLeft + OnDragSurface();
        const ScreenPoint to = from + by;
        MovePointer(from);
        std::this_thread::sleep_for(100ms);
        PressButton(button);
        std::this_thread::sleep_for(200ms);
        for (int step = 1; step <= 4; ++step) {
            MovePointer({from.x + by.x * step / 4, from.y + by.y * step / 4});
            std::this_thread::sleep_for(60ms);
        }
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            std::this_thread::sleep_for(150ms);
            const std::optional<ShownWindow> main = Find(IsMain);
            if (main && main->bounds.TopLeft() == topLeft + by) break;
            // Past this the caller's checks say where the window is.
            if (std::chrono::steady_clock::now() > deadline) break;
            MovePointer({to.x + 1, to.y});
            std::this_thread::sleep_for(50ms);
            MovePointer(to);
        }
        ReleaseButton(button);
        // A window manager that took the move ends it at the release, when it comes to it: on
        // a loaded machine later, and until then its hold on the pointer would take the next
        // click for itself.
        EXPECT_TRUE(PointerLetGo()) << "the window manager still holds the pointer after the drag";
    }

    // Whether the pointer is free of any other client's hold, at the latest in `patience`.
    bool PointerLetGo(std::chrono::milliseconds patience = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (display.PointerHeldByAnother()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    // Whether `window` becomes the one with the keyboard focus: the window manager's active
    // window, or with none the X server's focus.
    bool BecomesActive(xcb_window_t window) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            const std::optional<xcb_window_t> active =
                WindowManagerName() == "none" ? display.InputFocus() : display.ActiveWindow();
            if (active == window) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(50ms);
        }
    }

    // The window managers whose own key (Alt+F4) closes the active window.
    static bool HasCloseKey() {
        return WindowManagerName() == "openbox" || WindowManagerName() == "xfwm4";
    }

    // The centre of the screen, where a first start puts both windows' top-left corners.
    ScreenPoint ScreenCentre() const {
        return {display.ScreenSize().x / 2, display.ScreenSize().y / 2};
    }

    // Where a window of `size` shows centred on the screen.
    ScreenPoint Centred(ScreenPoint size) const {
        return {(display.ScreenSize().x - size.x) / 2, (display.ScreenSize().y - size.y) / 2};
    }

    // Closes both windows with their close marks and waits for the program to end.
    void CloseBoth(ScreenPoint mainAt) {
        ClickAt(mainAt + CloseMark());
        const std::optional<ShownWindow> about = WaitFor(IsAbout);
        ASSERT_TRUE(about) << "no About window after the main window's close mark";
        ClickAt(about->bounds.TopLeft() + CloseMark());
        EXPECT_EQ(velmora->WaitForExit(10s), 0);
    }

    TempFolder home;  // the user's home, holding the program's settings
    XDisplay display;
    std::unique_ptr<ProgramCopy> programCopy;  // what another user runs
    std::unique_ptr<ChildProcess> velmora;
    std::set<xcb_window_t> shown;  // every window of the program seen
};

// How the main window is closed: with its close mark, which brings up About, closed in turn
// with its own; or through the window manager (its Alt+F4 key, or a pager's or taskbar's
// close, as `wmctrl -c` sends it), which ends the program without About.
enum class Closing { CloseMark, AltF4, Wmctrl };

// What the user does before the close: nothing (the close comes as soon as the window shows,
// or once it is active for a key), a wait, a hover over the window, a click on its picture,
// a drag.
enum class Before { Nothing, Waiting, Hover, Press, Drag };

// A case with no settings file expects both windows at the screen's centre, and that stored;
// a drag stores where it left the main window. Under a window manager that centres new
// windows, whatever they ask, each window shows centred, and that place nobody chose is never
// stored: the stored places stay as they were (none on a first start) unless dragged.
struct PlacementCase {
    const char* name;
    const char* ini;     // the settings file before the start; empty for none
    ScreenPoint mainAt;  // logical pixels
    ScreenPoint aboutAt;
    Closing closing;
    Before before;
    std::map<std::string, std::string> storedAfter;
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class PlacementTest : public DesktopTest, public testing::WithParamInterface<PlacementCase> {
protected:
    // The main window as soon as the X server has it mapped, wherever that is.
    std::optional<ShownWindow> WaitShown() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (const std::optional<ShownWindow> main = Find(IsMain)) return main;
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    void CloseThroughTheWindowManager(Closing closing, const ShownWindow& main) {
        if (closing == Closing::Wmctrl) {
            EXPECT_EQ(RunCommand({"wmctrl", "-i", "-c", std::to_string(main.id)}), 0);
            return;
        }
        // A person presses the key once the window shows as the active one.
        EXPECT_TRUE(BecomesActive(main.id)) << "the main window is not active";
        PressKey("alt+F4");
    }
};

TEST_P(PlacementTest, WindowsOpenWhereStoredAndAStartThenCloseStoresTheSamePlaces) {
    const PlacementCase& c = GetParam();
    if (c.closing == Closing::AltF4 && !HasCloseKey())
        GTEST_SKIP() << WindowManagerName() << " has no key that closes a window";
    if (c.closing == Closing::Wmctrl && WindowManagerName() == "none")
        GTEST_SKIP() << "without a window manager nothing closes a window from outside";
    const bool firstStart = *c.ini == '\0';
    const bool centring = WindowManagerName() == "centring";
    if (!firstStart) StoreSettings(c.ini);
    ScreenPoint mainAt = centring     ? Centred(Device({439, 255}))
                         : firstStart ? ScreenCentre()
                                      : Device(c.mainAt);
    const ScreenPoint aboutAt = centring     ? Centred(Device({440, 168}))
                                : firstStart ? ScreenCentre()
                                             : Device(c.aboutAt);
    std::map<std::string, std::string> storedAfter = c.storedAfter;
    if (firstStart)
        storedAfter = {{"formXY/x", Twips(mainAt.x)},
                       {"formXY/y", Twips(mainAt.y)},
                       {"formXY/x1", Twips(aboutAt.x)},
                       {"formXY/y1", Twips(aboutAt.y)}};
    // Nothing: the key is missing.
    if (firstStart && centring)
        storedAfter = {{"formXY/x", ""}, {"formXY/y", ""}, {"formXY/x1", ""}, {"formXY/y1", ""}};
    Start();
    // At once: a window manager that places late may not have placed it yet.
    const bool atOnce = c.closing == Closing::Wmctrl && c.before == Before::Nothing;
    std::optional<ShownWindow> main = atOnce ? WaitShown() : WaitFor(IsMain);
    ASSERT_TRUE(main) << "the main window did not show";
    if (!atOnce) {
        EXPECT_EQ(main->bounds.TopLeft(), mainAt);
    }

    switch (c.before) {
        case Before::Nothing:
            break;
        case Before::Waiting:
            std::this_thread::sleep_for(2s);
            break;
        case Before::Hover:
            MovePointer(main->bounds.TopLeft() + OnDragSurface());
            std::this_thread::sleep_for(200ms);
            MovePointer(main->bounds.TopLeft() + OnDragSurface() + ScreenPoint{30, 30});
            std::this_thread::sleep_for(500ms);
            break;
        case Before::Press:
            ClickAt(main->bounds.TopLeft() + OnDragSurface());
            std::this_thread::sleep_for(500ms);
            break;
        case Before::Drag:
            DragMain(main->bounds.TopLeft(), kLeftDrag, kLeft);
            mainAt = mainAt + kLeftDrag;
            main = WaitFor(IsMain);
            ASSERT_TRUE(main);
            EXPECT_EQ(main->bounds.TopLeft(), mainAt);
            storedAfter["formXY/x"] = Twips(mainAt.x);
            storedAfter["formXY/y"] = Twips(mainAt.y);
            break;
    }

    if (c.closing == Closing::CloseMark) {
        ClickAt(main->bounds.TopLeft() + CloseMark());
        const std::optional<ShownWindow> about = WaitFor(IsAbout);
        ASSERT_TRUE(about) << "no About window after the main window's close mark";
        EXPECT_EQ(about->bounds.TopLeft(), aboutAt);
        EXPECT_TRUE(WaitUntilGone(IsMain));
        if (c.before == Before::Waiting) std::this_thread::sleep_for(1500ms);
        ClickAt(about->bounds.TopLeft() + CloseMark());
    } else {
        CloseThroughTheWindowManager(c.closing, *main);
    }
    EXPECT_EQ(velmora->WaitForExit(10s), 0);

    const std::map<std::string, std::string> stored = Stored();
    for (const auto& [key, value] : storedAfter) {
        const auto found = stored.find(key);
        const std::string is = found == stored.end() ? std::string() : found->second;
        EXPECT_EQ(is, value) << key << " should be " << (value.empty() ? "missing" : value)
                             << ", is " << (found == stored.end() ? "missing" : is);
    }
}

constexpr const char* kBothStored = "[formXY]\nx=6000\ny=3750\nx1=3000\ny1=1500\n";

// Both places as stored, unchanged by the start and the close.
PlacementCase Kept(const char* name, Closing closing, Before before) {
    return {
        name,
        kBothStored,
        {400, 250},
        {200, 100},
        closing,
        before,
        {{"formXY/x", "6000"}, {"formXY/y", "3750"}, {"formXY/x1", "3000"}, {"formXY/y1", "1500"}}};
}

INSTANTIATE_TEST_SUITE_P(
    Starts, PlacementTest,
    testing::Values(Kept("Stored", Closing::CloseMark, Before::Nothing),
                    Kept("StoredClosedAfterWaiting", Closing::CloseMark, Before::Waiting),
                    PlacementCase{
                        "FirstStart", "", {}, {}, Closing::CloseMark, Before::Nothing, {}},
                    Kept("WmctrlAtOnce", Closing::Wmctrl, Before::Nothing),
                    Kept("WmctrlAfterWaiting", Closing::Wmctrl, Before::Waiting),
                    Kept("WmctrlAfterAHover", Closing::Wmctrl, Before::Hover),
                    Kept("WmctrlAfterAPress", Closing::Wmctrl, Before::Press),
                    Kept("WmctrlAfterADrag", Closing::Wmctrl, Before::Drag),
                    Kept("AltF4AtOnce", Closing::AltF4, Before::Nothing),
                    Kept("AltF4AfterWaiting", Closing::AltF4, Before::Waiting),
                    Kept("AltF4AfterAHover", Closing::AltF4, Before::Hover),
                    Kept("AltF4AfterAPress", Closing::AltF4, Before::Press),
                    Kept("AltF4AfterADrag", Closing::AltF4, Before::Drag)),
    [](const testing::TestParamInfo<PlacementCase>& row) { return row.param.name; });

TEST_F(DesktopTest, ThreeStartsAndClosesInARowKeepBothPlacesUnchanged) {
    const std::string ini = "[formXY]\nx=6000\ny=3750\nx1=3000\ny1=1500\n";
    StoreSettings(ini);
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Start();
        const std::optional<ShownWindow> main = WaitFor(IsMain);
        ASSERT_TRUE(main);
        EXPECT_EQ(main->bounds.TopLeft(), Device({400, 250}));
        ClickAt(main->bounds.TopLeft() + CloseMark());
        const std::optional<ShownWindow> about = WaitFor(IsAbout);
        ASSERT_TRUE(about);
        EXPECT_EQ(about->bounds.TopLeft(), Device({200, 100}));
        ClickAt(about->bounds.TopLeft() + CloseMark());
        ASSERT_EQ(velmora->WaitForExit(10s), 0);
        const std::map<std::string, std::string> stored = Stored();
        EXPECT_EQ(stored.at("formXY/x"), "6000");
        EXPECT_EQ(stored.at("formXY/y"), "3750");
        EXPECT_EQ(stored.at("formXY/x1"), "3000");
        EXPECT_EQ(stored.at("formXY/y1"), "1500");
    }
}

// Settings files that cannot be read or written, or only through a link: the program starts,
// closes with both close marks at once and harms nothing. Each row sets up the settings
// folder and checks what is on disk afterwards.
struct SettingsFileCase {
    const char* name;
    bool unprivileged;
    std::function<void(const std::filesystem::path& ini)> prepare;
    std::function<void(const std::filesystem::path& ini)> check;
};

void PrintTo(const SettingsFileCase& c, std::ostream* out) { *out << c.name; }

class SettingsFileTest : public DesktopTest,
                         public testing::WithParamInterface<SettingsFileCase> {};

constexpr const char* kStoredPlaces = "[formXY]\nx=6000\ny=3750\nx1=3000\ny1=1500\n";

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::filesystem::file_type TypeOf(const std::filesystem::path& path) {
    return std::filesystem::symlink_status(path).type();
}

// A lock as a run killed during its save leaves it: the id of a process that has ended.
void WriteStaleLock(const std::filesystem::path& ini) {
    ChildProcess ended({"true"});
    ended.WaitForExit(10s);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    std::ofstream(ini.string() + ".lock") << ended.Id() << "\nvelmora\n" << host << "\n";
}

TEST_P(SettingsFileTest, StartsAndClosesAtOnceAndHarmsNothing) {
    const SettingsFileCase& c = GetParam();
    if (!c.unprivileged && geteuid() != 0 && std::string(c.name) == "LinkToADeviceNode")
        GTEST_SKIP() << "making a device node needs root";
    std::filesystem::create_directories(Ini().parent_path());
    c.prepare(Ini());
    if (c.unprivileged) RunCommand({"chown", "-R", "65534:65534", home.Path().string()});
    // Read-only once owned, so that the row can make it so.
    if (std::string(c.name) == "StaleLockInAReadOnlyFolder")
        std::filesystem::permissions(Ini().parent_path(), std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_exec);
    Start(c.unprivileged);
    const std::optional<ShownWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main) << "the main window did not show";
    ClickAt(main->bounds.TopLeft() + CloseMark());
    const std::optional<ShownWindow> about = WaitFor(IsAbout);
    ASSERT_TRUE(about) << "no About window after the main window's close mark";
    ClickAt(about->bounds.TopLeft() + CloseMark());
    EXPECT_EQ(velmora->WaitForExit(10s), 0) << "still running 10 s after the last close";
    std::filesystem::permissions(Ini().parent_path(), std::filesystem::perms::owner_all);
    c.check(Ini());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingsFileTest,
    testing::Values(
        SettingsFileCase{"StaleLockInAReadOnlyFolder", true,
                         [](const auto& ini) {
                             std::ofstream(ini) << kStoredPlaces;
                             WriteStaleLock(ini);
                         },
                         [](const auto& ini) { EXPECT_EQ(FileText(ini), kStoredPlaces); }},
        SettingsFileCase{"LockThatIsAFolder", true,
                         [](const auto& ini) {
                             std::ofstream(ini) << kStoredPlaces;
                             std::filesystem::create_directory(ini.string() + ".lock");
                         },
                         [](const auto& ini) { EXPECT_EQ(FileText(ini), kStoredPlaces); }},
        SettingsFileCase{
            "Fifo", true, [](const auto& ini) { ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0); },
            [](const auto& ini) { EXPECT_EQ(TypeOf(ini), std::filesystem::file_type::fifo); }},
        SettingsFileCase{"LinkToADeviceNode", false,
                         [](const auto& ini) {
                             // The device of /dev/null, in the test's own folder.
                             const auto node = ini.parent_path() / "device";
                             ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
                             std::filesystem::create_symlink(node, ini);
                         },
                         [](const auto& ini) {
                             EXPECT_EQ(TypeOf(ini), std::filesystem::file_type::symlink);
                             EXPECT_EQ(TypeOf(ini.parent_path() / "device"),
                                       std::filesystem::file_type::character);
                         }},
        SettingsFileCase{"LinkToAFile", false,
                         [](const auto& ini) {
                             std::ofstream(ini.parent_path() / "elsewhere.ini")
                                 << "[formXY]\nx=6000\ny=3750\n";
                             std::filesystem::create_symlink("elsewhere.ini", ini);
                         },
                         [](const auto& ini) {
                             EXPECT_EQ(TypeOf(ini), std::filesystem::file_type::symlink);
                             // The About window's first place reached the file.
                             const std::string text = FileText(ini.parent_path() / "elsewhere.ini");
                             EXPECT_NE(text.find("x=6000\n"), std::string::npos) << text;
                             EXPECT_NE(text.find("x1="), std::string::npos) << text;
                         }}),
    [](const testing::TestParamInfo<SettingsFileCase>& row) { return row.param.name; });

// Run as root with another user's home (sudo -E), the program must not hand that user's
// settings to root: every later save of theirs would fail without a word.
TEST_F(DesktopTest, ARunAsRootLeavesAnotherUsersSettingsTheirsAndSaysSoOnce) {
    if (geteuid() != 0) GTEST_SKIP() << "only root runs on another user's settings";
    StoreSettings(kStoredPlaces);
    ASSERT_EQ(RunCommand({"chown", "-R", "65534:65534", home.Path().string()}), 0);
    Start();
    std::optional<ShownWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    DragMain(main->bounds.TopLeft(), kLeftDrag, kLeft);
    main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    CloseBoth(main->bounds.TopLeft());

    struct stat status {};
    ASSERT_EQ(stat(Ini().c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u) << "the settings changed hands";
    EXPECT_EQ(FileText(Ini()), kStoredPlaces);
    const std::string said = StandardError();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(Ini().string()), std::string::npos) << said;
}

TEST_F(DesktopTest, ARelativeConfigFolderIsIgnoredAsTheBaseDirectoryRulesSay) {
    Start(false, {{"XDG_CONFIG_HOME", "relative-config"}});
    const std::optional<ShownWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    CloseBoth(main->bounds.TopLeft());
    EXPECT_TRUE(std::filesystem::is_regular_file(home.Path() / ".config/Velmora/Velmora.ini"));
    EXPECT_FALSE(std::filesystem::exists(home.Path() / "relative-config"));
}

// A platform behind the first that comes up is no news: Qt's lines on the one it could not
// reach would only mislead.
TEST_F(DesktopTest, AnUnreachableWaylandDisplayGivesWayToX11WithoutAWord) {
    Start(false, {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-987"}});
    const std::optional<ShownWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main) << StandardError();
    CloseBoth(main->bounds.TopLeft());
    EXPECT_EQ(StandardError(), "");
}

TEST_F(DesktopTest, TheFirstLeftDragMovesByExactlyThePointersDistance) {
    StoreSettings("[formXY]\nx=6000\ny=3750\n");
    Start();
    const std::optional<ShownWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    ASSERT_EQ(main->bounds.TopLeft(), Device({400, 250}));

    DragMain(main->bounds.TopLeft(), kLeftDrag, kLeft);
    const std::optional<ShownWindow> moved = WaitFor(IsMain);
    ASSERT_TRUE(moved);
    const ScreenPoint expected = Device({400, 250}) + kLeftDrag;
    EXPECT_EQ(moved->bounds.TopLeft(), expected);

    CloseBoth(moved->bounds.TopLeft());
    EXPECT_EQ(Stored()["formXY/x"], Twips(expected.x));
    EXPECT_EQ(Stored()["formXY/y"], Twips(expected.y));
}

// The session ends the program (a logout's SIGTERM, a hangup, Ctrl+C): the places are saved
// as a close saves them, and the program ends by that signal.
struct SessionEndCase {
    const char* name;
    int signal;
    bool aboutShown;  // the About window, not the main one, is up when the session ends
};

void PrintTo(const SessionEndCase& c, std::ostream* out) { *out << c.name; }

class SessionEndTest : public DesktopTest, public testing::WithParamInterface<SessionEndCase> {};

TEST_P(SessionEndTest, StoresTheDraggedPlaceAsACloseWould) {
    // The About window's place not yet stored: only its save can put one there.
    StoreSettings("[formXY]\nx=6000\ny=3750\n");
    Start();
    std::optional<ShownWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    DragMain(main->bounds.TopLeft(), kLeftDrag, kLeft);
    main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    const ScreenPoint dragged = main->bounds.TopLeft();
    ASSERT_EQ(dragged, Device({400, 250}) + kLeftDrag);
    std::optional<ShownWindow> about;
    if (GetParam().aboutShown) {
        ClickAt(dragged + CloseMark());
        about = WaitFor(IsAbout);
        ASSERT_TRUE(about);
    }
    ASSERT_EQ(kill(velmora->Id(), GetParam().signal), 0);
    EXPECT_EQ(velmora->WaitForExit(10s), 128 + GetParam().signal);
    std::map<std::string, std::string> stored = Stored();
    EXPECT_EQ(stored["formXY/x"], Twips(dragged.x));
    EXPECT_EQ(stored["formXY/y"], Twips(dragged.y));
    EXPECT_EQ(stored["formXY/x1"], about ? Twips(about->bounds.x) : "");
    EXPECT_EQ(stored["formXY/y1"], about ? Twips(about->bounds.y) : "");
}

// The X server ends under the program, as at a logout from a session whose X server (or
// XWayland) goes with it: the places are stored before the program ends. On a server of its
// own, with no window manager: the program's own move follows the pointer.
TEST_F(DesktopTest, WhenTheXServerGoesThePlacesAreStored) {
    if (!Scaling().environment.empty()) GTEST_SKIP() << "one unscaled run is enough";
    TempFolder scratch;
    const std::filesystem::path displayFile = scratch.Path() / "display";
    ChildProcess server({VELMORA_X_SERVER_SCRIPT, "1024x768", displayFile.string()});
    std::string x;
    for (int i = 0; i < 400 && x.empty(); ++i) {
        std::this_thread::sleep_for(50ms);
        std::ifstream(displayFile) >> x;
    }
    ASSERT_FALSE(x.empty()) << "Xvfb gave no display";
    const std::string own = ":" + x;
    StoreSettings("[formXY]\nx=6000\ny=3750\n");
    Start(false, {{"DISPLAY", own}});
    const ScreenPoint from = ScreenPoint{400 + PicturePixel().x, 250 + PicturePixel().y};
    // Shown once the server has the window mapped where it was stored.
    const std::string mapped = "xdotool search --sync --onlyvisible --name Form1";
    ASSERT_EQ(RunCommand({"env", "DISPLAY=" + own, "sh", "-c", "timeout 10 " + mapped}), 0);
    std::this_thread::sleep_for(500ms);
    const auto at = [](ScreenPoint p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
    ASSERT_EQ(RunCommand({"env", "DISPLAY=" + own, "sh", "-c",
                          "xdotool mousemove " + at(from) + " sleep 0.2 mousedown 1 sleep 0.2 " +
                              "mousemove " + at(from + ScreenPoint{60, 30}) + " sleep 0.2 " +
                              "mousemove " + at(from + kLeftDrag) + " sleep 0.3 mouseup 1 " +
                              "sleep 0.3"}),
              0);
    server.Terminate();
    // Qt ends a program whose X server went with status 1.
    EXPECT_EQ(velmora->WaitForExit(10s), 1) << StandardError();
    std::map<std::string, std::string> stored = Stored();
    EXPECT_EQ(stored["formXY/x"], std::to_string((400 + kLeftDrag.x) * 15));
    EXPECT_EQ(stored["formXY/y"], std::to_string((250 + kLeftDrag.y) * 15));
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEndTest,
                         testing::Values(SessionEndCase{"Terminate", SIGTERM, false},
                                         SessionEndCase{"HangUp", SIGHUP, false},
                                         SessionEndCase{"Interrupt", SIGINT, false},
                                         SessionEndCase{"TerminateWithAboutUp", SIGTERM, true}),
                         [](const testing::TestParamInfo<SessionEndCase>& row) {
                             return row.param.name;
                         });

class OtherButtonDragTest : public DesktopTest, public testing::WithParamInterface<int> {};

TEST_P(OtherButtonDragTest, EndsAtTheReleaseAndSwallowsNoLaterPress) {
    StoreSettings("[formXY]\nx=6000\ny=3750\n");
    Start();
    const std::optional<ShownWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    ASSERT_EQ(main->bounds.TopLeft(), Device({400, 250}));

    DragMain(main->bounds.TopLeft(), kOtherDrag, GetParam());
    // The button is up: moving the pointer on leaves the window where the drag ended.
    MovePointer({900, 700});
    std::this_thread::sleep_for(200ms);
    MovePointer({950, 720});
    std::optional<ShownWindow> moved = WaitFor(IsMain);
    ASSERT_TRUE(moved);
    const ScreenPoint dragged = Device({400, 250}) + kOtherDrag;
    EXPECT_EQ(moved->bounds.TopLeft(), dragged);

    // The next press is a click like any other: Open brings up the dialog.
    ClickAt(moved->bounds.TopLeft() + OpenCommand());
    const std::optional<ShownWindow> dialog = WaitFor(Titled("Open File"));
    EXPECT_TRUE(dialog) << "the click on Open after the drag did nothing";
    if (dialog) {
        PressKey("Escape");
        EXPECT_TRUE(WaitUntilGone(Titled("Open File")));
        // At a person's pace: on a loaded machine, a drag begun within a fraction of a second
        // of the dialog's close reaches the window manager's move late and loses the pointer's
        // first steps.
        std::this_thread::sleep_for(1s);
    }

    // And a left drag after it still moves the window by the pointer's distance.
    DragMain(moved->bounds.TopLeft(), kLaterDrag, kLeft);
    moved = WaitFor(IsMain);
    ASSERT_TRUE(moved);
    const ScreenPoint expected = dragged + kLaterDrag;
    EXPECT_EQ(moved->bounds.TopLeft(), expected);

    CloseBoth(moved->bounds.TopLeft());
    EXPECT_EQ(Stored()["formXY/x"], Twips(expected.x));
    EXPECT_EQ(Stored()["formXY/y"], Twips(expected.y));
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
    ASSERT_EQ(main->bounds.TopLeft(), Device({400, 250}));

    // Press and release at once, before a window manager can take the pointer for its move.
    MovePointer(main->bounds.TopLeft() + OnDragSurface());
    std::this_thread::sleep_for(100ms);
    ClickButton(kLeft);
    std::this_thread::sleep_for(300ms);
    MovePointer({900, 700});
    std::this_thread::sleep_for(200ms);
    MovePointer({950, 720});
    const std::optional<ShownWindow> after = WaitFor(IsMain);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->bounds.TopLeft(), Device({400, 250}));

    ClickAt(after->bounds.TopLeft() + OpenCommand());
    const std::optional<ShownWindow> dialog = WaitFor(Titled("Open File"));
    EXPECT_TRUE(dialog) << "the click on Open after the click did nothing";
    if (dialog) {
        PressKey("Escape");
        EXPECT_TRUE(WaitUntilGone(Titled("Open File")));
        EXPECT_TRUE(BecomesActive(after->id)) << "the focus did not come back from the dialog";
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
        MovePointer(window.bounds.TopLeft() +
                    (IsAbout(window) ? OnAboutDragSurface() : OnDragSurface()));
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
    EXPECT_TRUE(BecomesActive(main->id)) << "the main window is not active at start";
    reachable(*main);

    ClickAt(main->bounds.TopLeft() + CloseMark());
    const std::optional<ShownWindow> about = WaitFor(IsAbout);
    ASSERT_TRUE(about);
    offTaskbar(*about);
    EXPECT_TRUE(BecomesActive(about->id)) << "About is not active when it appears";
    reachable(*about);
    ClickAt(about->bounds.TopLeft() + CloseMark());
    EXPECT_EQ(velmora->WaitForExit(10s), 0);
}

// A folder with a link into a share that never answers: the dialog opens and cancels, and
// when the last window closes the program ends, though its listing still waits on the share.
TEST_F(DesktopTest, TheProgramEndsWhileTheDialogsListingWaitsOnAStalledShare) {
    if (!StalledMount::Possible(SlowFsExecutable()))
        GTEST_SKIP() << "needs root, /dev/fuse and the FUSE stand-in";
    const StalledMount share(SlowFsExecutable(), home.Path() / "served", home.Path() / "share");
    ASSERT_TRUE(share.Mounted());
    std::filesystem::create_directory(home.Path() / "images");
    home.Write("images/a.Bin", {1});
    std::filesystem::create_symlink(home.Path() / "share/firmware", home.Path() / "images/nas");
    std::string ini = "[Path]\nopenfile=";
    ini += (home.Path() / "images/a.Bin").string();
    StoreSettings(ini + "\n");
    Start();
    const std::optional<ShownWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    ClickAt(main->bounds.TopLeft() + OpenCommand());
    ASSERT_TRUE(WaitFor(Titled("Open File"))) << "no dialog";
    std::this_thread::sleep_for(500ms);
    PressKey("Escape");
    EXPECT_TRUE(WaitUntilGone(Titled("Open File"))) << "the dialog took no Escape";
    CloseBoth(main->bounds.TopLeft());
}

TEST_F(DesktopTest, ADoubleClickOnTheCloseMarkLeavesAboutUp) {
    Start();
    const std::optional<ShownWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    // About opens where the main window was, so its Close comes under the pointer between the
    // two clicks and the second lands on it.
    MovePointer(main->bounds.TopLeft() + CloseMark());
    std::this_thread::sleep_for(100ms);
    DoubleClickButton(kLeft);
    ASSERT_FALSE(velmora->WaitForExit(1s)) << "the double click ended the program";
    const std::optional<ShownWindow> about = WaitFor(IsAbout);
    ASSERT_TRUE(about) << "the double click's first click brought no About window";
    EXPECT_EQ(about->bounds.TopLeft(), main->bounds.TopLeft());
    // A click of its own, later, closes it.
    ClickAt(about->bounds.TopLeft() + CloseMark());
    EXPECT_EQ(velmora->WaitForExit(10s), 0);
}

// The dialog comes up over Open, so a second click there, as soon as it shows (a double
// click, or Orca clicking again), lands in its list: it is kept from the dialog, and a path
// typed next goes to the name box, which has the focus.
TEST_F(DesktopTest, ADoubleClickOnOpenLeavesTheFocusInTheNameBox) {
    std::filesystem::create_directory(home.Path() / "elsewhere");
    const std::filesystem::path image = home.Write("elsewhere/deep.Bin", {});
    home.Write("a.Bin", {});
    Start();
    const std::optional<ShownWindow> main = WaitFor(IsMain);
    ASSERT_TRUE(main);
    const ScreenPoint open = main->bounds.TopLeft() + OpenCommand();
    MovePointer(open);
    std::this_thread::sleep_for(100ms);
    DoubleClickButton(kLeft);
    const std::optional<ShownWindow> dialog = WaitFor(Titled("Open File"));
    ASSERT_TRUE(dialog) << "no dialog";
    ASSERT_TRUE(dialog->bounds.Contains(open)) << "the second click missed the dialog";
    std::this_thread::sleep_for(300ms);
    TypeText(image.string());
    PressKey("Return");

    const std::optional<ShownWindow> box = WaitFor(Titled("Velmora"));
    ASSERT_TRUE(box) << "the typed path was not opened: the focus was not in the name box";
    PressKey("Return");
    EXPECT_TRUE(WaitUntilGone(Titled("Velmora")));
    EXPECT_EQ(Stored()["Path/openfile"], image.string());
    CloseBoth(main->bounds.TopLeft());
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
        DragMain(main->bounds.TopLeft(), by, kLeft);
        main = WaitFor(IsMain);
        ASSERT_TRUE(main);
    }
    ASSERT_EQ(main->bounds.TopLeft(), Device({400, 250}) + by);

    ClickAt(main->bounds.TopLeft() + OpenCommand());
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
    EXPECT_TRUE(BecomesActive(main->id)) << "the focus did not come back from the error box";
    EXPECT_EQ(Stored()["Path/openfile"], (home.Path() / "empty.Bin").string());

    CloseBoth(main->bounds.TopLeft());
}

INSTANTIATE_TEST_SUITE_P(MainWindow, DialogPlacementTest,
                         testing::Values(ScreenPoint{0, 0}, kDragBeforeOpen),
                         [](const testing::TestParamInfo<ScreenPoint>& row) {
                             return row.param.x == 0 ? "WhereItOpened" : "AfterADrag";
                         });

}  // namespace
