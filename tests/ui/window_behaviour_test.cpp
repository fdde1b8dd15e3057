#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "main_form_points.h"
#include "memory_forms.h"
#include "memory_settings_store.h"
#include "ui/about_form.h"
#include "ui/application.h"
#include "ui/main_form.h"
#include "window/opacity.h"
#include "window/window_position.h"

namespace {

// --- Where a window reopens -------------------------------------------------------------

struct PlacementCase {
    const char* what;
    double left;
    double top;
    forms::TwipsPoint expected;
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.what; }

class Placement : public testing::TestWithParam<PlacementCase> {};

// 48 x 48 pixels at 15 twips per pixel.
constexpr forms::TwipsPoint kGrip{720, 720};

TEST_P(Placement, UsesTheStoredPositionUnlessNobodyCouldSeeTheWindow) {
    // Two monitors: the primary 1024 x 768 and one to its left.
    const std::vector<forms::TwipsRect> monitors{{0, 0, 15360, 11520}, {-19200, 0, 19200, 14400}};
    const forms::TwipsPoint centre{7680, 5760};
    const PlacementCase& c = GetParam();
    EXPECT_EQ(ChooseWindowPosition(c.left, c.top, centre, 6585, 3825, monitors, kGrip), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    testing::Values(PlacementCase{"stored", 1500, 900, {1500, 900}},
                    PlacementCase{"left_monitor", -15000, 300, {-15000, 300}},
                    PlacementCase{"partly_visible", 14000, 10000, {14000, 10000}},
                    // 14 x 4 pixels of the window left on the screen.
                    PlacementCase{"sliver", 15150, 11460, {7680, 5760}},
                    PlacementCase{"just_48_by_48", 14640, 10800, {14640, 10800}},
                    PlacementCase{"47_wide", 14655, 10800, {7680, 5760}},
                    PlacementCase{"47_high", 14640, 10815, {7680, 5760}},
                    // Hanging off the top-left corner of the left monitor by all but 48 px.
                    PlacementCase{"top_left_corner_48",
                                  -19200 - 6585 + 720,
                                  -3825 + 720,
                                  {-19200 - 6585 + 720, -3825 + 720}},
                    PlacementCase{"just_off_the_right", 15360, 0, {7680, 5760}},
                    PlacementCase{"gone_monitor", 40000, 40000, {7680, 5760}},
                    PlacementCase{"above_everything", 0, -3825, {7680, 5760}},
                    PlacementCase{"infinite", INFINITY, 0, {7680, 5760}},
                    PlacementCase{"huge", 1e300, 0, {7680, 5760}},
                    PlacementCase{"not_a_number", 0, NAN, {7680, 5760}},
                    PlacementCase{"fraction", 1500.4, 899.6, {1500, 900}}),
    [](const auto& p) { return std::string(p.param.what); });

TEST(Placement, EdgesPastTheEndOfTheIntRangeStillOverlap) {
    // A monitor or window so wide that its right edge lies beyond the largest int.
    constexpr int kWidest = std::numeric_limits<int>::max();
    const forms::TwipsPoint centre{7680, 5760};
    const forms::TwipsPoint stored{1500, 900};
    EXPECT_EQ(
        ChooseWindowPosition(1500, 900, centre, 6585, 3825, {{100, 0, kWidest, 11520}}, kGrip),
        stored);
    EXPECT_EQ(
        ChooseWindowPosition(1500, 900, centre, kWidest, kWidest, {{0, 0, 15360, 11520}}, kGrip),
        stored);
}

// --- Translucency -----------------------------------------------------------------------

TEST(Opacity, AlphaRoundsHalfToEven) {
    EXPECT_EQ(OpacityAlpha(95), 242);  // 242.25
    EXPECT_EQ(OpacityAlpha(80), 204);
    EXPECT_EQ(OpacityAlpha(100), 255);
    EXPECT_EQ(OpacityAlpha(0), 0);
    EXPECT_EQ(OpacityAlpha(10), 26);   // 25.5: ties go to the even neighbour
    EXPECT_EQ(OpacityAlpha(30), 76);   // 76.5
    EXPECT_EQ(OpacityAlpha(50), 128);  // 127.5
    EXPECT_EQ(OpacityAlpha(101), std::nullopt);
    EXPECT_EQ(OpacityAlpha(-1), std::nullopt);
}

TEST(Opacity, OnlyNtFiveOrLaterWithASuccessfulQueryIsTranslucent) {
    EXPECT_TRUE(SupportsTranslucency({1, 2, 5}));
    EXPECT_TRUE(SupportsTranslucency({1, 2, 6}));
    EXPECT_FALSE(SupportsTranslucency({1, 2, 4}));
    EXPECT_FALSE(SupportsTranslucency({1, 1, 5}));  // Windows 9x
    EXPECT_FALSE(SupportsTranslucency({0, 2, 6}));  // the query failed
    EXPECT_FALSE(SupportsTranslucency({2, 2, 6}));  // only exactly 1 is success
}

// --- Both windows through load, drag, Close and unload -------------------------------------

class WindowsTest : public testing::Test {
protected:
    void Start() { application.Run(); }
    MemoryForm& Main() { return *toolkit.forms.at(0); }
    MemoryForm& About() { return *toolkit.forms.at(1); }
    std::string Stored(const char* key) {
        return settings.GetSetting("Velmora", "formXY", key, "<none>");
    }

    MemoryToolkit toolkit;
    MemoryWindowApi windowApi;
    MemorySettingsStore settings;
    ScriptedFilePicker picker;
    Application application{toolkit, windowApi, settings, picker};
};

TEST_F(WindowsTest, FirstStartPutsTheCornerAtTheScreensCentre) {
    Start();
    EXPECT_EQ(Main().opacity, 95)
        << "the main window's opacity, kMainWindowOpacity in ui/window_opacities.h";
    EXPECT_EQ(Main().position, (forms::TwipsPoint{7680, 5760}));
    EXPECT_EQ(settings.WriteCount(), 0u) << "loading stores nothing";
}

// What the settings hold before the start, and where the main window opens.
struct StoredPlaceCase {
    const char* what;
    std::string x;
    std::string y;
    forms::TwipsPoint expected;
};

void PrintTo(const StoredPlaceCase& c, std::ostream* out) { *out << c.what; }

class StoredPlace : public WindowsTest, public testing::WithParamInterface<StoredPlaceCase> {};

TEST_P(StoredPlace, IsReadLenientlyAndFallsBackToTheCentre) {
    settings.SaveSetting("Velmora", "formXY", "x", GetParam().x);
    settings.SaveSetting("Velmora", "formXY", "y", GetParam().y);
    Start();
    EXPECT_EQ(Main().position, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredPlace,
    testing::Values(StoredPlaceCase{"restored", "1500", "900", {1500, 900}},
                    // A left edge of letters is zero; digits before letters count.
                    StoredPlaceCase{"letters", "abc", "12abc", {0, 12}},
                    StoredPlaceCase{"unreachable", "1e999", std::string(400, '9'), {7680, 5760}},
                    // 14 x 4 pixels of the main window on the 1024 x 768 screen.
                    StoredPlaceCase{"sliver",
                                    std::to_string((1024 - 14) * 15),
                                    std::to_string((768 - 4) * 15),
                                    {7680, 5760}}),
    [](const auto& p) { return std::string(p.param.what); });

struct GripCase {
    const char* what;
    int shownPixels;  // of the window, each way, at the bottom-right corner of the screen
    bool kept;
};

void PrintTo(const GripCase& c, std::ostream* out) { *out << c.what; }

class GripAtHigherDpi : public WindowsTest, public testing::WithParamInterface<GripCase> {};

TEST_P(GripAtHigherDpi, CountsTheGripInTheScreensPixels) {
    // 120 dpi: 12 twips to the pixel.
    toolkit.screen = {1024 * 12, 768 * 12, 12, 12};
    toolkit.monitors = {{0, 0, 1024 * 12, 768 * 12}};
    const forms::TwipsPoint stored{(1024 - GetParam().shownPixels) * 12,
                                   (768 - GetParam().shownPixels) * 12};
    settings.SaveSetting("Velmora", "formXY", "x", std::to_string(stored.x));
    settings.SaveSetting("Velmora", "formXY", "y", std::to_string(stored.y));
    Start();
    const forms::TwipsPoint centre{1024 * 12 / 2, 768 * 12 / 2};
    EXPECT_EQ(Main().position, GetParam().kept ? stored : centre);
}

INSTANTIATE_TEST_SUITE_P(Cases, GripAtHigherDpi,
                         testing::Values(GripCase{"grip_of_48", 48, true},
                                         GripCase{"grip_of_47", 47, false},
                                         GripCase{"grip_of_100", 100, true}),
                         [](const auto& p) { return std::string(p.param.what); });

TEST_F(WindowsTest, APressWithAnyButtonOnThePictureStartsTheMove) {
    Start();
    Main().PressAt({100, 3000}, forms::MouseButton::Left);
    Main().PressAt({100, 3000}, forms::MouseButton::Right);
    Main().PressAt({2220 + 50, 1380 + 50}, forms::MouseButton::Middle);  // on the info label
    Main().PressAt({300 + 50, 840 + 50}, forms::MouseButton::Left);      // on Label1
    // Each move is told the button that began it: it ends when that one is released.
    using forms::MouseButton;
    const std::vector<MouseButton> drags{MouseButton::Left, MouseButton::Right, MouseButton::Middle,
                                         MouseButton::Left};
    EXPECT_EQ(Main().drags, drags);

    Main().PressAt({6060 + 100, 60 + 100}, forms::MouseButton::Left);   // the close mark
    Main().PressAt({5220 + 100, 780 + 100}, forms::MouseButton::Left);  // Open
    EXPECT_EQ(Main().drags, drags);
}

TEST_F(WindowsTest, CloseShowsTheAboutWindowInPlaceOfTheMainWindow) {
    Start();
    Main().MoveTo({1500, 900});
    Main().ClickAt({6060 + 100, 60 + 100});

    ASSERT_EQ(toolkit.forms.size(), 2u);
    EXPECT_FALSE(Main().IsLoaded());
    EXPECT_TRUE(About().IsLoaded());
    EXPECT_TRUE(About().shown);
    EXPECT_EQ(About().layout.caption, "Form1");
    EXPECT_EQ(About().opacity, 80)
        << "the About window's opacity, kAboutWindowOpacity in ui/window_opacities.h";
    EXPECT_EQ(About().position, (forms::TwipsPoint{7680, 5760}));
    EXPECT_EQ(Stored("x"), "1500");
    EXPECT_EQ(Stored("y"), "900");
    EXPECT_EQ(toolkit.liveForms, 1);

    // The About window was loaded before the main window went.
    EXPECT_EQ(Main().unloads, 1);
    EXPECT_EQ(About().loads, 1);
}

TEST_F(WindowsTest, ClosingTheAboutWindowStoresItsPositionAndLeavesNoWindow) {
    settings.SaveSetting("Velmora", "formXY", "x1", "-3000");
    settings.SaveSetting("Velmora", "formXY", "y1", "450");
    Start();
    Main().ClickAt({6060 + 100, 60 + 100});
    EXPECT_EQ(About().position, (forms::TwipsPoint{-3000, 450})) << "on a monitor to the left";
    toolkit.monitors.push_back({-15360, 0, 15360, 11520});
    About().MoveTo({2000, 3000});
    About().PressAt({100, 1000}, forms::MouseButton::Right);
    EXPECT_EQ(About().drags, std::vector{forms::MouseButton::Right});

    About().ClickAt({6060 + 100, 60 + 100});
    EXPECT_EQ(toolkit.liveForms, 0);
    EXPECT_EQ(Stored("x1"), "2000");
    EXPECT_EQ(Stored("y1"), "3000");
}

// A click on About's Close, made `sinceShown` after About appeared in place of the main window
// closed on its close mark: the second half of a double click there is no click. The clicks
// are the pointer's, or a screen reader's press of the button.
enum class By { Pointer, Reader };

struct CloseAfterClose {
    const char* what;
    forms::TwipsPoint aboutAt;  // where About opens; the main window is at the screen's centre
    By closing;                 // how the main window was closed
    By second;                  // how About's Close was clicked
    int sinceShown;             // milliseconds
    bool aboutStays;
};

void PrintTo(const CloseAfterClose& c, std::ostream* out) { *out << c.what; }

class AboutCloseTest : public WindowsTest, public testing::WithParamInterface<CloseAfterClose> {
protected:
    void Close(MemoryForm& form, By by, int sinceShown) {
        const std::chrono::milliseconds since(sinceShown);
        if (by == By::Reader) return form.PressButton(main_form::kCloseArea, since);
        form.ClickAt(AreaCentre(main_form::kCloseArea, form.layout), since);
    }
};

TEST_P(AboutCloseTest, IsNoClickWhenItCompletesADoubleClickOnTheMainWindowsCloseMark) {
    settings.SaveSetting("Velmora", "formXY", "x1", std::to_string(GetParam().aboutAt.x));
    settings.SaveSetting("Velmora", "formXY", "y1", std::to_string(GetParam().aboutAt.y));
    Start();
    Close(Main(), GetParam().closing, 10000);
    ASSERT_EQ(toolkit.forms.size(), 2u);
    // About's Close has the same place in its window as the main window's close mark: where
    // About opens where the main window was, the pointer is still on it.
    Close(About(), GetParam().second, GetParam().sinceShown);

    EXPECT_EQ(About().IsLoaded(), GetParam().aboutStays);
    EXPECT_EQ(toolkit.liveForms, GetParam().aboutStays ? 1 : 0);
    if (GetParam().aboutStays) {
        // A click after the double-click time closes it as ever.
        Close(About(), By::Pointer, 501);
        EXPECT_EQ(toolkit.liveForms, 0);
    }
}

constexpr forms::TwipsPoint kCentre{7680, 5760};

INSTANTIATE_TEST_SUITE_P(
    Cases, AboutCloseTest,
    testing::Values(
        CloseAfterClose{"at_once_on_the_same_place", kCentre, By::Pointer, By::Pointer, 0, true},
        CloseAfterClose{"within_the_double_click_time", kCentre, By::Pointer, By::Pointer, 500,
                        true},
        CloseAfterClose{"after_the_double_click_time", kCentre, By::Pointer, By::Pointer, 501,
                        false},
        // About's close mark a pixel beside the first press: still within reach of it.
        CloseAfterClose{
            "a_pixel_away", {kCentre.x + 15, kCentre.y - 15}, By::Pointer, By::Pointer, 100, true},
        CloseAfterClose{
            "where_the_pointer_is_not", {300, 300}, By::Pointer, By::Pointer, 100, false},
        // A reader's click that came twice: its press closed the main window, a click there
        // followed.
        CloseAfterClose{"a_click_after_a_readers_press", kCentre, By::Reader, By::Pointer, 100,
                        true},
        // A reader presses the button it was asked to press.
        CloseAfterClose{"a_readers_press_at_once", kCentre, By::Pointer, By::Reader, 100, false}),
    [](const auto& p) { return std::string(p.param.what); });

TEST_F(WindowsTest, WherePositionsCannotBeKnownNoneIsRestoredOrStored) {
    toolkit.placesWindows = false;
    settings.SaveSetting("Velmora", "formXY", "x", "1500");
    Start();
    EXPECT_EQ(Main().position, (forms::TwipsPoint{-1, -1})) << "moved although it cannot be";
    Main().Unload();
    EXPECT_EQ(settings.WriteCount(), 1u) << "stored a position nobody knows";
}

// Where the system shows a window elsewhere than asked (sway's XWayland, a window manager
// that centres new windows), that place is nobody's choice: a close stores it only once the
// user has moved the window from it.
struct SystemPlaceCase {
    const char* what;
    const char* storedBefore;                  // "x,y" of both windows, or empty: a first start
    std::optional<forms::TwipsPoint> placed;   // where the system shows both windows
    std::optional<forms::TwipsPoint> movedTo;  // where the user moves each before its close
    const char* mainAfter;                     // "x,y", or empty for nothing stored
    const char* aboutAfter;
};

void PrintTo(const SystemPlaceCase& c, std::ostream* out) { *out << c.what; }

class SystemPlace : public WindowsTest, public testing::WithParamInterface<SystemPlaceCase> {
protected:
    std::string StoredPair(const char* x, const char* y) {
        const std::string left = Stored(x), top = Stored(y);
        return left == "<none>" && top == "<none>" ? "" : left + "," + top;
    }
};

TEST_P(SystemPlace, StoresOnlyAPlaceThatTheProgramOrTheUserChose) {
    const SystemPlaceCase& c = GetParam();
    if (*c.storedBefore)
        settings.SaveSettings("Velmora", "formXY",
                              {{"x", "1500"}, {"y", "900"}, {"x1", "3000"}, {"y1", "450"}});
    Start();
    const auto place = [&c](MemoryForm& form) {
        if (c.placed) form.PlaceElsewhere(*c.placed);
        if (c.movedTo) form.MoveTo(*c.movedTo);
    };
    place(Main());
    Main().ClickAt({6060 + 100, 60 + 100});
    place(About());
    About().ClickAt({6060 + 100, 60 + 100});
    EXPECT_EQ(StoredPair("x", "y"), c.mainAfter);
    EXPECT_EQ(StoredPair("x1", "y1"), c.aboutAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemPlace,
    testing::Values(SystemPlaceCase{"where_asked", "stored", std::nullopt, std::nullopt, "1500,900",
                                    "3000,450"},
                    SystemPlaceCase{"where_asked_then_moved", "stored", std::nullopt,
                                    forms::TwipsPoint{2000, 2500}, "2000,2500", "2000,2500"},
                    SystemPlaceCase{"centred_and_left_there", "stored",
                                    forms::TwipsPoint{4395, 3840}, std::nullopt, "1500,900",
                                    "3000,450"},
                    SystemPlaceCase{"centred_then_moved", "stored", forms::TwipsPoint{4395, 3840},
                                    forms::TwipsPoint{6195, 4740}, "6195,4740", "6195,4740"},
                    SystemPlaceCase{"first_start_centred", "", forms::TwipsPoint{4395, 3840},
                                    std::nullopt, "", ""},
                    SystemPlaceCase{"first_start_centred_then_moved", "",
                                    forms::TwipsPoint{4395, 3840}, forms::TwipsPoint{300, 600},
                                    "300,600", "300,600"}),
    [](const auto& p) { return std::string(p.param.what); });

TEST(ChosenPlace, IsTheProgramsOrTheUsersNeverTheSystemsAlone) {
    const forms::TwipsPoint asked{1500, 900}, elsewhere{4395, 3840}, moved{6000, 6000};
    EXPECT_TRUE(ChosenPlace(asked, std::nullopt)) << "placed where asked";
    EXPECT_TRUE(ChosenPlace(moved, std::nullopt)) << "moved from where it was put";
    EXPECT_FALSE(ChosenPlace(elsewhere, elsewhere)) << "placed elsewhere, not moved";
    EXPECT_TRUE(ChosenPlace(moved, elsewhere)) << "moved by the user from there";
}

TEST_F(WindowsTest, ASystemCloseOfTheMainWindowEndsWithoutTheAboutWindow) {
    Start();
    Main().MoveTo({300, 600});
    Main().Unload();
    EXPECT_EQ(toolkit.forms.size(), 1u);
    EXPECT_EQ(toolkit.liveForms, 0);
    EXPECT_EQ(Stored("x"), "300");
    EXPECT_EQ(Stored("y"), "600");
}

// A store that runs `duringSave` in the middle of its first write, as a close request handled
// while a slow write waits would.
class InterruptedStore final : public SettingsStore {
public:
    std::string GetSetting(const std::string& application, const std::string& section,
                           const std::string& key, const std::string& fallback) const override {
        return store.GetSetting(application, section, key, fallback);
    }
    void SaveSettings(const std::string& application, const std::string& section,
                      const SettingValues& values) override {
        if (auto action = std::exchange(duringSave, nullptr)) action();
        store.SaveSettings(application, section, values);
    }

    MemorySettingsStore store;
    std::function<void()> duringSave;
};

TEST(NestedUnload, AnUnloadFromInsideTheUnloadDoesNothingAndThePlaceIsStored) {
    MemoryToolkit toolkit;
    MemoryWindowApi windowApi;
    InterruptedStore settings;
    ScriptedFilePicker picker;
    Application application{toolkit, windowApi, settings, picker};
    application.Run();
    MemoryForm& main = *toolkit.forms.at(0);
    main.MoveTo({300, 600});
    bool loadedDuring = false;
    settings.duringSave = [&] {
        main.Unload();
        loadedDuring = main.IsLoaded();
    };

    main.Unload();
    EXPECT_TRUE(loadedDuring) << "the form went before its unload handler was done";
    EXPECT_EQ(main.unloads, 1);
    EXPECT_EQ(toolkit.liveForms, 0);
    EXPECT_EQ(settings.store.GetSetting("Velmora", "formXY", "x", ""), "300");
    EXPECT_EQ(settings.store.GetSetting("Velmora", "formXY", "y", ""), "600");
}

}  // namespace

// A program killed while it closes: the store takes the writes made before the kill and none
// after. Each window's place is either the old one or the new one, never half of each.
struct KilledCloseCase {
    const char* what;
    std::size_t writesBeforeTheKill;
    const char* mainLeft;
    const char* mainTop;
    const char* aboutLeft;
    const char* aboutTop;
};

void PrintTo(const KilledCloseCase& c, std::ostream* out) { *out << c.what; }

class KilledClose : public WindowsTest, public testing::WithParamInterface<KilledCloseCase> {};

TEST_P(KilledClose, LeavesEachPlaceWholeOldOrWholeNew) {
    settings.SaveSettings("Velmora", "formXY",
                          {{"x", "1500"}, {"y", "900"}, {"x1", "3000"}, {"y1", "450"}});
    Start();
    Main().MoveTo({2000, 2500});
    settings.LoseWritesAfter(GetParam().writesBeforeTheKill);
    Main().ClickAt({6060 + 100, 60 + 100});
    About().MoveTo({4000, 4500});
    About().ClickAt({6060 + 100, 60 + 100});
    EXPECT_EQ(Stored("x"), GetParam().mainLeft);
    EXPECT_EQ(Stored("y"), GetParam().mainTop);
    EXPECT_EQ(Stored("x1"), GetParam().aboutLeft);
    EXPECT_EQ(Stored("y1"), GetParam().aboutTop);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KilledClose,
    testing::Values(KilledCloseCase{"before_any_write", 0, "1500", "900", "3000", "450"},
                    KilledCloseCase{"after_one_write", 1, "2000", "2500", "3000", "450"},
                    KilledCloseCase{"not_killed", 2, "2000", "2500", "4000", "4500"}),
    [](const auto& p) { return std::string(p.param.what); });

TEST_F(WindowsTest, EachWindowsCloseIsOneWrite) {
    Start();
    Main().ClickAt({6060 + 100, 60 + 100});
    EXPECT_EQ(settings.WriteCount(), 1u);
    About().ClickAt({6060 + 100, 60 + 100});
    EXPECT_EQ(settings.WriteCount(), 2u);
}
