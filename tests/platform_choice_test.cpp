/*
 * Compares what ChoosePlatforms returns for a described desktop with the platform list expected
 * for it. The table at the end supplies the rows, and the one parameterised test body runs once
 * for each, taking its environment and expected answer from the same row. A row's name serves both
 * as the test's suffix and as its printed form, so names must be unique and made of letters,
 * digits and underscores.
 */
#include "ui/platform_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

struct PlatformCase {
    const char* name;
    DisplayEnvironment environment;
    // Holds nullopt in the rows where no display is given, and where the user's own value is
    // something other than plain "wayland" or "xcb", such as a list or a name with arguments.
    std::optional<std::string> platforms;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlatformCase; without it a failure would print the row as raw bytes.
void PrintTo(const PlatformCase& row, std::ostream* out) { *out << row.name; }

class PlatformChoiceCases : public testing::TestWithParam<PlatformCase> {};

TEST_P(PlatformChoiceCases, GivesTheBestReachablePlatformFirstAndTheOtherBehindIt) {
    EXPECT_EQ(ChoosePlatforms(GetParam().environment), GetParam().platforms);
}

// Both lists name both platforms and differ in order alone, so a row checks which one is tried
// first and that the other stays as the fallback.
const std::string kX11First = "xcb;wayland";
const std::string kWaylandFirst = "wayland;xcb";

// An unreachable DISPLAY reads like any other: what makes it harmless is the platform behind
// the first, which Qt takes when the first cannot connect.
INSTANTIATE_TEST_SUITE_P(
    Desktops, PlatformChoiceCases,
    testing::Values(
        PlatformCase{"gnome_through_xwayland", {"", "wayland-0", ":0", "GNOME"}, kX11First},
        PlatformCase{"ubuntu_gnome", {"", "wayland-0", ":0", "ubuntu:GNOME"}, kX11First},
        PlatformCase{"plasma_through_xwayland", {"", "wayland-0", ":1", "KDE"}, kX11First},
        PlatformCase{"sway_natively", {"", "wayland-1", ":0", "sway"}, kWaylandFirst},
        PlatformCase{"sway_named_in_any_case", {"", "wayland-1", ":0", "Sway"}, kWaylandFirst},
        PlatformCase{"wlroots_kin_natively", {"", "wayland-1", ":0", "Hyprland"}, kWaylandFirst},
        PlatformCase{"sway_among_other_names", {"", "wayland-1", ":0", "x:sway"}, kWaylandFirst},
        PlatformCase{
            "a_name_that_only_contains_sway", {"", "wayland-1", ":0", "swayish"}, kX11First},
        PlatformCase{"unknown_desktop_keeps_places", {"", "wayland-0", ":0", ""}, kX11First},
        PlatformCase{
            "unreachable_display_under_gnome", {"", "wayland-0", ":987", "GNOME"}, kX11First},
        PlatformCase{"wayland_only", {"", "wayland-0", "", "GNOME"}, kWaylandFirst},
        PlatformCase{"x11_session", {"", "", ":0", "XFCE"}, kX11First},
        PlatformCase{"x11_session_named_sway", {"", "", ":0", "sway"}, kX11First},
        PlatformCase{"no_display_at_all", {"", "", "", ""}, std::nullopt},
        PlatformCase{"user_chose_wayland_under_gnome",
                     {"wayland", "wayland-0", ":0", "GNOME"},
                     kWaylandFirst},
        PlatformCase{"user_chose_xcb_under_sway", {"xcb", "wayland-1", ":0", "sway"}, kX11First},
        PlatformCase{
            "user_chose_offscreen", {"offscreen", "wayland-0", ":0", "GNOME"}, std::nullopt},
        PlatformCase{"user_gave_a_list", {"wayland;offscreen", "", ":0", ""}, std::nullopt},
        PlatformCase{"user_gave_plugin_arguments", {"xcb:nograb", "", ":0", ""}, std::nullopt}),
    [](const testing::TestParamInfo<PlatformCase>& row) { return std::string(row.param.name); });

}  // namespace
