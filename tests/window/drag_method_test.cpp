/*
 * Runs ChooseDragMethod over a table of display system, desktop name and mouse button, and
 * compares each answer with the row's expected method. No window is opened or dragged.
 */
#include "window/drag_method.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using forms::MouseButton;

struct DragCase {
    // Becomes the end of the test's name, so it must be unique here and hold only letters, digits
    // and underscores.
    const char* name;
    bool onWayland;
    const char* currentDesktop;
    MouseButton button;
    DragMethod method;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in DragCase's namespace;
// failures then show the row's name.
void PrintTo(const DragCase& row, std::ostream* out) { *out << row.name; }

class DragMethodCases : public testing::TestWithParam<DragCase> {};

TEST_P(DragMethodCases, EndsEveryDragAtTheReleaseOfItsButton) {
    const DragCase& row = GetParam();
    EXPECT_EQ(ChooseDragMethod(row.onWayland, row.currentDesktop, row.button), row.method);
}

// With the right button on Wayland, "ubuntu:GNOME" expects StayPut because one of its
// colon-separated entries is GNOME; "GNOME-Flashback-x" merely contains that text and expects
// SystemMove.
INSTANTIATE_TEST_SUITE_P(
    Platforms, DragMethodCases,
    testing::Values(
        DragCase{"x11_left", false, "GNOME", MouseButton::Left, DragMethod::SystemMove},
        DragCase{"x11_right", false, "GNOME", MouseButton::Right, DragMethod::FollowPointer},
        DragCase{"x11_middle", false, "", MouseButton::Middle, DragMethod::FollowPointer},
        DragCase{"sway_right", true, "sway", MouseButton::Right, DragMethod::SystemMove},
        DragCase{"kwin_right", true, "KDE", MouseButton::Right, DragMethod::SystemMove},
        DragCase{"unknown_compositor_middle", true, "", MouseButton::Middle,
                 DragMethod::SystemMove},
        DragCase{"mutter_left", true, "GNOME", MouseButton::Left, DragMethod::SystemMove},
        DragCase{"mutter_middle", true, "GNOME", MouseButton::Middle, DragMethod::SystemMove},
        DragCase{"mutter_right", true, "GNOME", MouseButton::Right, DragMethod::StayPut},
        DragCase{"ubuntu_mutter_right", true, "ubuntu:GNOME", MouseButton::Right,
                 DragMethod::StayPut},
        DragCase{"gnome_named_inside_another_name", true, "GNOME-Flashback-x", MouseButton::Right,
                 DragMethod::SystemMove}),
    [](const testing::TestParamInfo<DragCase>& row) { return std::string(row.param.name); });

}  // namespace
