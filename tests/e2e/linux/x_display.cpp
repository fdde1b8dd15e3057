/*
 * Asks the X server which windows are on the screen, what properties they carry and who has the
 * focus or the pointer, and gives input by running xdotool. Each query sends its xcb requests and
 * waits for every reply in turn, and a failed reply becomes an empty, false or absent result. The
 * public queries test the connection first; the private helpers rely on that and use it unchecked.
 */
#include "x_display.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "child_process.h"

namespace {

// An xcb reply is allocated with malloc and belongs to the caller, so free releases it. A failed
// request gives a null reply, for which the pointer calls nothing.
template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> Owned(Reply* reply) {
    return {reply, &std::free};
}

void Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    RunCommand(arguments);
}

}  // namespace

XDisplay::XDisplay() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    error_ = xcb_connection_has_error(connection);
    if (error_ != 0) {
        // xcb_connect returns an object even when it fails, and that too must be disconnected.
        // connection_ then stays null, which the public queries and the destructor test.
        xcb_disconnect(connection);
        return;
    }
    connection_ = connection;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen->root;
    screenSize_ = {screen->width_in_pixels, screen->height_in_pixels};
}

XDisplay::~XDisplay() {
    if (connection_) xcb_disconnect(connection_);
}

xcb_atom_t XDisplay::Atom(const char* name) {
    // The 0 is only_if_exists: a name the server does not know yet is created, so XCB_ATOM_NONE
    // comes back only when the request fails.
    const auto reply = Owned(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string XDisplay::AtomName(xcb_atom_t atom) {
    const auto reply =
        Owned(xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr));
    if (!reply) return {};
    return std::string(xcb_get_atom_name_name(reply.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
}

// Reads a property as 32-bit values. No result means that the request failed or that the property
// is absent or has another type or format; an empty vector means it is there but holds nothing.
// The read stops at 1024 units of four bytes, so a longer list is cut to its first 1024 entries.
std::optional<std::vector<std::uint32_t>> XDisplay::Cardinals(xcb_window_t window,
                                                              xcb_atom_t property,
                                                              xcb_atom_t type) {
    const auto reply = Owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->type != type || reply->format != 32) return std::nullopt;
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 8 bytes give 2 values.
    const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4;
    return std::vector<std::uint32_t>(values, values + count);
}

std::string XDisplay::Title(xcb_window_t window) {
    // The UTF-8 title goes first; when it is missing, of another type or empty, WM_NAME is tried.
    for (const auto& [property, type] :
         {std::pair{Atom("_NET_WM_NAME"), Atom("UTF8_STRING")},
          std::pair{xcb_atom_t{XCB_ATOM_WM_NAME}, xcb_atom_t{XCB_ATOM_STRING}}}) {
        const auto reply = Owned(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1024),
            nullptr));
        if (reply && reply->type == type && xcb_get_property_value_length(reply.get()) > 0)
            return std::string(
                static_cast<const char*>(xcb_get_property_value(reply.get())),
                static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }
    return {};
}

void XDisplay::Collect(xcb_window_t parent, pid_t pid, std::vector<ShownWindow>& found) {
    const auto tree =
        Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr));
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        const xcb_window_t child = children[i];
        const auto attributes = Owned(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, child), nullptr));
        // The window may be destroyed between the tree query and this one, which leaves no reply.
        // Viewable means that every ancestor is mapped too, so skipping an unviewable window loses
        // nothing below it.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        const auto owner = Cardinals(child, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
        if (owner && !owner->empty() && static_cast<pid_t>(owner->front()) == pid) {
            const auto geometry = Owned(
                xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, child), nullptr));
            // Geometry gives a position relative to the parent, which may be a frame, so the
            // window's own corner 0,0 is translated to the root's coordinates.
            const auto origin = Owned(xcb_translate_coordinates_reply(
                connection_, xcb_translate_coordinates(connection_, child, root_, 0, 0), nullptr));
            if (geometry && origin)
                found.push_back(
                    {child,
                     Title(child),
                     {origin->dst_x, origin->dst_y, geometry->width, geometry->height}});
            // Nothing below a match is searched, so child windows inside it are not listed, even
            // if they carry the pid too.
            continue;
        }
        // A window manager's frame holds the client one level down.
        Collect(child, pid, found);
    }
}

std::vector<ShownWindow> XDisplay::WindowsOf(pid_t pid) {
    std::vector<ShownWindow> found;
    if (connection_) Collect(root_, pid, found);
    return found;
}

std::vector<std::string> XDisplay::StateOf(xcb_window_t window) {
    std::vector<std::string> names;
    if (!connection_) return names;
    if (const auto atoms = Cardinals(window, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM))
        for (const std::uint32_t atom : *atoms) names.push_back(AtomName(atom));
    return names;
}

std::optional<xcb_window_t> XDisplay::ActiveWindow() {
    if (!connection_) return std::nullopt;
    const auto active = Cardinals(root_, Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (!active || active->empty() || active->front() == XCB_WINDOW_NONE) return std::nullopt;
    return active->front();
}

std::optional<xcb_window_t> XDisplay::InputFocus() {
    if (!connection_) return std::nullopt;
    const auto focus =
        Owned(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return std::nullopt;
    return focus->focus;
}

bool XDisplay::WindowManagerRunning() {
    if (!connection_) return false;
    const xcb_atom_t check = Atom("_NET_SUPPORTING_WM_CHECK");
    const auto named = Cardinals(root_, check, XCB_ATOM_WINDOW);
    if (!named || named->empty()) return false;
    // A manager that died can leave the root's property behind; its check window is gone by then,
    // so this second read fails and the answer is false.
    const auto self = Cardinals(named->front(), check, XCB_ATOM_WINDOW);
    return self && !self->empty() && self->front() == named->front();
}

std::vector<xcb_window_t> XDisplay::ClientList() {
    if (!connection_) return {};
    const auto listed = Cardinals(root_, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    return listed ? std::vector<xcb_window_t>(listed->begin(), listed->end())
                  : std::vector<xcb_window_t>{};
}

bool XDisplay::HasProperty(xcb_window_t window, const char* name) {
    if (!connection_) return false;
    // A read of length 0 transfers no data but still reports the type, which is None when the
    // property is absent.
    const auto reply = Owned(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
        nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
}

bool XDisplay::PointerHeldByAnother() {
    if (!connection_) return false;
    const auto grab = Owned(xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    // A grab that succeeds proves that no other client held the pointer. It must be given back, or
    // the program under test would get no pointer input.
    if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        // The ungrab has no reply to wait for; without the flush it could sit in xcb's buffer
        // while the grab stays in force.
        xcb_flush(connection_);
        return false;
    }
    return grab && (grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED ||
                    grab->status == XCB_GRAB_STATUS_FROZEN);
}

void MovePointer(ScreenPoint to) {
    Xdotool({"mousemove", std::to_string(to.x), std::to_string(to.y)});
}
void PressButton(int button) { Xdotool({"mousedown", std::to_string(button)}); }
void ReleaseButton(int button) { Xdotool({"mouseup", std::to_string(button)}); }
void ClickButton(int button) { Xdotool({"click", std::to_string(button)}); }
void DoubleClickButton(int button) {
    Xdotool({"click", "--repeat", "2", "--delay", "150", std::to_string(button)});
}
void TypeText(const std::string& text) { Xdotool({"type", "--delay", "20", text}); }
void PressKey(const std::string& key) { Xdotool({"key", key}); }
