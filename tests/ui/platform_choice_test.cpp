#include "ui/platform_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "common/desktop_names.h"

namespace {

const std::string kX11First = "xcb;wayland";
const std::string kWaylandFirst = "wayland;xcb";

DisplayEnvironment Session(std::map<std::string, std::string> variables,
                           std::string sessionFileDesktopNames = "", DisplayScaling scaling = {}) {
    return {std::move(variables), std::move(sessionFileDesktopNames), scaling};
}

// A 1024 x 768 monitor at `scale` whose XWayland screen has `x11Pixels`: its device pixels
// where X11 programs scale themselves, its logical ones where the compositor enlarges them.
DisplayScaling Monitor(int scale, long x11Pixels) {
    return {scale, 1024L * 768 * scale * scale, x11Pixels};
}
constexpr long kLogical = 1024L * 768;

struct PlatformCase {
    const char* name;
    DisplayEnvironment environment;
    std::optional<std::string> platforms;
};

void PrintTo(const PlatformCase& row, std::ostream* out) { *out << row.name; }

class PlatformChoiceCases : public testing::TestWithParam<PlatformCase> {};

TEST_P(PlatformChoiceCases, GivesTheBestReachablePlatformFirstAndTheOtherBehindIt) {
    EXPECT_EQ(ChoosePlatforms(GetParam().environment), GetParam().platforms);
}

// Each session as it really starts: the variables its clients get, read from inside it (a
// display manager adds XDG_SESSION_DESKTOP, the session file's name), and the DesktopNames of
// its installed session file. Debian 12's sway 1.7 sets no XDG_CURRENT_DESKTOP and its
// sway.desktop has no DesktopNames; weston 10 sets WESTON_CONFIG_FILE, empty without a
// configuration; Plasma's startplasma-wayland exports XDG_CURRENT_DESKTOP=KDE.
INSTANTIATE_TEST_SUITE_P(
    Sessions, PlatformChoiceCases,
    testing::Values(PlatformCase{"gnome",
                                 Session({{"WAYLAND_DISPLAY", "wayland-0"},
                                          {"DISPLAY", ":0"},
                                          {"XDG_CURRENT_DESKTOP", "GNOME"},
                                          {"XDG_SESSION_DESKTOP", "gnome"}}),
                                 kX11First},
                    PlatformCase{"ubuntu_gnome",
                                 Session({{"WAYLAND_DISPLAY", "wayland-0"},
                                          {"DISPLAY", ":0"},
                                          {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"},
                                          {"XDG_SESSION_DESKTOP", "ubuntu"}}),
                                 kX11First},
                    PlatformCase{"plasma",
                                 Session({{"WAYLAND_DISPLAY", "wayland-0"},
                                          {"DISPLAY", ":1"},
                                          {"XDG_CURRENT_DESKTOP", "KDE"},
                                          {"XDG_SESSION_DESKTOP", "KDE"}}),
                                 kX11First},
                    PlatformCase{"sway_from_a_display_manager",
                                 Session({{"WAYLAND_DISPLAY", "wayland-1"},
                                          {"DISPLAY", ":0"},
                                          {"SWAYSOCK", "/run/user/1000/sway-ipc.1000.1042.sock"},
                                          {"XDG_SESSION_DESKTOP", "sway"}}),
                                 kWaylandFirst},
                    PlatformCase{"sway_from_a_console",
                                 Session({{"WAYLAND_DISPLAY", "wayland-1"},
                                          {"DISPLAY", ":0"},
                                          {"SWAYSOCK", "/run/user/1000/sway-ipc.1000.1042.sock"}}),
                                 kWaylandFirst},
                    PlatformCase{"weston",
                                 Session({{"WAYLAND_DISPLAY", "wayland-1"},
                                          {"DISPLAY", ":0"},
                                          {"WESTON_CONFIG_FILE", ""},
                                          {"XDG_SESSION_DESKTOP", "weston"}}),
                                 kWaylandFirst},
                    PlatformCase{"xfce",
                                 Session({{"DISPLAY", ":0"},
                                          {"XDG_CURRENT_DESKTOP", "XFCE"},
                                          {"XDG_SESSION_DESKTOP", "xfce"}}),
                                 kX11First},
                    PlatformCase{"lxqt_with_openbox",
                                 Session({{"DISPLAY", ":0"},
                                          {"XDG_CURRENT_DESKTOP", "LXQt"},
                                          {"XDG_SESSION_DESKTOP", "lxqt"}}),
                                 kX11First},
                    PlatformCase{"openbox",
                                 Session({{"DISPLAY", ":0"}, {"XDG_SESSION_DESKTOP", "openbox"}}),
                                 kX11First}),
    [](const testing::TestParamInfo<PlatformCase>& row) { return std::string(row.param.name); });

// Where the compositor would draw X11 windows enlarged, blurred or blocky, a sharp window
// counts for more than its place: KWin above 100 % unless "apply scaling themselves" is
// chosen, mutter with fractional scaling on (as measured, the XWayland screen then has the
// monitor's logical pixels). At 100 %, or where X11 programs draw at the screen's own scale
// (GNOME's whole scales, KWin's "apply scaling themselves"), XWayland keeps the places.
INSTANTIATE_TEST_SUITE_P(Scales, PlatformChoiceCases,
                         testing::Values(PlatformCase{"plasma_at_100",
                                                      Session({{"WAYLAND_DISPLAY", "wayland-0"},
                                                               {"DISPLAY", ":1"},
                                                               {"XDG_CURRENT_DESKTOP", "KDE"}},
                                                              "", Monitor(1, kLogical)),
                                                      kX11First},
                                         PlatformCase{"plasma_at_200_scaled_by_kwin",
                                                      Session({{"WAYLAND_DISPLAY", "wayland-0"},
                                                               {"DISPLAY", ":1"},
                                                               {"XDG_CURRENT_DESKTOP", "KDE"}},
                                                              "", Monitor(2, kLogical)),
                                                      kWaylandFirst},
                                         PlatformCase{"plasma_at_200_applying_scaling_themselves",
                                                      Session({{"WAYLAND_DISPLAY", "wayland-0"},
                                                               {"DISPLAY", ":1"},
                                                               {"XDG_CURRENT_DESKTOP", "KDE"}},
                                                              "", Monitor(2, kLogical * 4)),
                                                      kX11First},
                                         PlatformCase{"gnome_at_200",
                                                      Session({{"WAYLAND_DISPLAY", "wayland-0"},
                                                               {"DISPLAY", ":0"},
                                                               {"XDG_CURRENT_DESKTOP", "GNOME"}},
                                                              "", Monitor(2, kLogical * 4)),
                                                      kX11First},
                                         PlatformCase{"gnome_fractional_at_150",
                                                      Session({{"WAYLAND_DISPLAY", "wayland-0"},
                                                               {"DISPLAY", ":0"},
                                                               {"XDG_CURRENT_DESKTOP", "GNOME"}},
                                                              "", {2, 1536L * 1152, 1024L * 768}),
                                                      kWaylandFirst},
                                         PlatformCase{"user_chose_xcb_at_200_scaled_by_kwin",
                                                      Session({{"QT_QPA_PLATFORM", "xcb"},
                                                               {"WAYLAND_DISPLAY", "wayland-0"},
                                                               {"DISPLAY", ":1"},
                                                               {"XDG_CURRENT_DESKTOP", "KDE"}},
                                                              "", Monitor(2, kLogical)),
                                                      kX11First},
                                         PlatformCase{"x11_unreachable_counts_as_not_enlarged",
                                                      Session({{"WAYLAND_DISPLAY", "wayland-0"},
                                                               {"DISPLAY", ":987"},
                                                               {"XDG_CURRENT_DESKTOP", "KDE"}},
                                                              "", {2, 1024L * 768 * 4, 0}),
                                                      kX11First}),
                         [](const testing::TestParamInfo<PlatformCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(NeedsScaling, OnlyWhereXWaylandWouldBeTaken) {
    const std::map<std::string, std::string> both{{"WAYLAND_DISPLAY", "wayland-0"},
                                                  {"DISPLAY", ":0"}};
    EXPECT_TRUE(NeedsScaling(Session(both)));
    auto chosen = both;
    chosen["QT_QPA_PLATFORM"] = "xcb";
    EXPECT_FALSE(NeedsScaling(Session(chosen))) << "the user's choice wins";
    auto sway = both;
    sway["SWAYSOCK"] = "/run/user/1000/sway-ipc.sock";
    EXPECT_FALSE(NeedsScaling(Session(sway)));
    EXPECT_FALSE(NeedsScaling(Session({{"DISPLAY", ":0"}})));
}

// What a desktop not installed here may say, and what the user chose.
INSTANTIATE_TEST_SUITE_P(
    Names, PlatformChoiceCases,
    testing::Values(
        PlatformCase{"sway_named_in_any_case",
                     Session({{"WAYLAND_DISPLAY", "wayland-1"},
                              {"DISPLAY", ":0"},
                              {"XDG_CURRENT_DESKTOP", "Sway"}}),
                     kWaylandFirst},
        PlatformCase{"hyprland_by_its_variable",
                     Session({{"WAYLAND_DISPLAY", "wayland-1"},
                              {"DISPLAY", ":0"},
                              {"HYPRLAND_INSTANCE_SIGNATURE", "v0.34_1700000000"}}),
                     kWaylandFirst},
        PlatformCase{"sway_among_other_names",
                     Session({{"WAYLAND_DISPLAY", "wayland-1"},
                              {"DISPLAY", ":0"},
                              {"XDG_CURRENT_DESKTOP", "x:sway"}}),
                     kWaylandFirst},
        PlatformCase{"a_name_that_only_contains_sway",
                     Session({{"WAYLAND_DISPLAY", "wayland-1"},
                              {"DISPLAY", ":0"},
                              {"XDG_CURRENT_DESKTOP", "swayish"}}),
                     kX11First},
        // labwc's session file says DesktopNames=labwc;wlroots; a display manager that does
        // not pass them on leaves the file's name.
        PlatformCase{"names_from_the_session_file",
                     Session({{"WAYLAND_DISPLAY", "wayland-1"},
                              {"DISPLAY", ":0"},
                              {"XDG_SESSION_DESKTOP", "labwc-session"}},
                             "labwc;wlroots"),
                     kWaylandFirst},
        PlatformCase{"session_file_names_count_before_its_name",
                     Session({{"WAYLAND_DISPLAY", "wayland-0"},
                              {"DISPLAY", ":0"},
                              {"XDG_SESSION_DESKTOP", "sway"}},
                             "GNOME"),
                     kX11First},
        PlatformCase{"current_desktop_counts_before_the_session",
                     Session({{"WAYLAND_DISPLAY", "wayland-0"},
                              {"DISPLAY", ":0"},
                              {"XDG_CURRENT_DESKTOP", "GNOME"},
                              {"XDG_SESSION_DESKTOP", "sway"}},
                             "sway"),
                     kX11First},
        PlatformCase{"unknown_desktop_keeps_places",
                     Session({{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}), kX11First},
        // An unreachable DISPLAY reads like any other: what makes it harmless is the platform
        // behind the first, which Qt takes when the first cannot connect.
        PlatformCase{"unreachable_display_under_gnome",
                     Session({{"WAYLAND_DISPLAY", "wayland-0"},
                              {"DISPLAY", ":987"},
                              {"XDG_CURRENT_DESKTOP", "GNOME"}}),
                     kX11First},
        PlatformCase{"wayland_only",
                     Session({{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}),
                     kWaylandFirst},
        PlatformCase{"x11_session_named_sway",
                     Session({{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "sway"}}), kX11First},
        PlatformCase{"no_display_at_all", Session({}), std::nullopt},
        PlatformCase{"user_chose_wayland_under_gnome",
                     Session({{"QT_QPA_PLATFORM", "wayland"},
                              {"WAYLAND_DISPLAY", "wayland-0"},
                              {"DISPLAY", ":0"},
                              {"XDG_CURRENT_DESKTOP", "GNOME"}}),
                     kWaylandFirst},
        PlatformCase{"user_chose_xcb_under_sway",
                     Session({{"QT_QPA_PLATFORM", "xcb"},
                              {"WAYLAND_DISPLAY", "wayland-1"},
                              {"DISPLAY", ":0"},
                              {"SWAYSOCK", "/run/user/1000/sway-ipc.1000.1042.sock"}}),
                     kX11First},
        PlatformCase{"user_chose_offscreen",
                     Session({{"QT_QPA_PLATFORM", "offscreen"},
                              {"WAYLAND_DISPLAY", "wayland-0"},
                              {"DISPLAY", ":0"}}),
                     std::nullopt},
        PlatformCase{"user_gave_a_list",
                     Session({{"QT_QPA_PLATFORM", "wayland;offscreen"}, {"DISPLAY", ":0"}}),
                     std::nullopt},
        PlatformCase{"user_gave_plugin_arguments",
                     Session({{"QT_QPA_PLATFORM", "xcb:nograb"}, {"DISPLAY", ":0"}}),
                     std::nullopt}),
    [](const testing::TestParamInfo<PlatformCase>& row) { return std::string(row.param.name); });

TEST(SessionFileName, IsTheSessionsNameAndNeverAPath) {
    const auto named = [](const char* session) {
        return SessionFileName(Session({{"XDG_SESSION_DESKTOP", session}}));
    };
    EXPECT_EQ(named("sway"), "sway.desktop");
    EXPECT_EQ(named(""), std::nullopt);
    EXPECT_EQ(named("../../tmp/x"), std::nullopt);
    EXPECT_EQ(named("/etc/passwd"), std::nullopt);
    EXPECT_EQ(named(".hidden"), std::nullopt);
    EXPECT_EQ(SessionFileName(Session({})), std::nullopt);
}

struct NamesCase {
    const char* names;
    const char* desktop;
    bool named;
};

TEST(DesktopNames, AWholeNameInAnyCaseAmongColonsOrSemicolons) {
    for (const NamesCase& c :
         {NamesCase{"GNOME", "GNOME", true}, NamesCase{"ubuntu:GNOME", "GNOME", true},
          NamesCase{"gnome", "GNOME", true}, NamesCase{"labwc;wlroots", "wlroots", true},
          NamesCase{"labwc;wlroots;", "labwc", true},
          NamesCase{"GNOME-Flashback:x", "GNOME", false}, NamesCase{"XGNOME", "GNOME", false},
          NamesCase{"", "GNOME", false}, NamesCase{"::", "", false}})
        EXPECT_EQ(NamesDesktop(c.names, c.desktop), c.named) << c.names << " / " << c.desktop;
}

TEST(DesktopNames, ComeFromTheSessionFilesDesktopEntryOnly) {
    EXPECT_EQ(
        DesktopNamesOfSessionFile("[Desktop Entry]\nName=Sway\nExec=sway\nType=Application\n"), "");
    EXPECT_EQ(DesktopNamesOfSessionFile(
                  "# labwc\n[Desktop Entry]\r\nName=labwc\r\nDesktopNames=labwc;wlroots\r\n"),
              "labwc;wlroots");
    EXPECT_EQ(DesktopNamesOfSessionFile("[Desktop Entry]\nName=x\n[Desktop Action a]\n"
                                        "DesktopNames=elsewhere\n"),
              "");
    EXPECT_EQ(DesktopNamesOfSessionFile("DesktopNames=before\n[Desktop Entry]\nName=x\n"), "");
    EXPECT_EQ(
        DesktopNamesOfSessionFile("[Desktop Entry]\nDesktopNamesX=no\n DesktopNames = KDE \n"),
        "KDE");
}

}  // namespace
