// A window manager that places windows late, as a busy one may: it frames each window at the
// screen's top-left corner, maps it there, and only some time later moves the frame to where
// the window asked to be (or was asked to be meanwhile). A program that takes the X server's
// answer before then for the window's place would move it to that corner. With --centre it
// places each new window in the middle of the screen instead, whatever the window asked, as
// some window managers do; once placed, a window goes where it is asked.
// Usage: late_placing_wm [--centre]
#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
// Counted from the moment the map request is handled. The loop in main looks for due frames at
// least about every 50 ms, so a frame usually moves some 800 to 850 ms after it appeared.
constexpr auto kPlacementDelay = std::chrono::milliseconds(800);

// One framed client. The frame has no border or title and holds the client at 0,0, so a single
// position and a single size serve for both windows.
struct Managed {
    xcb_window_t client;
    int x, y;  // where the client wants to be
    std::uint16_t width, height;
    bool placed = false;
    Clock::time_point due;
};

xcb_connection_t* connection;
xcb_window_t root;
bool centre = false;
std::uint16_t screenWidth, screenHeight;
// An entry lives from the client's map request until Forget. Looking up by client is a scan, while
// the frame's id is what unmap events and placement work with.
std::map<xcb_window_t, Managed> frames;  // by frame

// Waits for the server's answer, so each call costs a round trip. Events that arrive meanwhile
// stay in xcb's queue for the main loop. A failed reply gives XCB_ATOM_NONE.
xcb_atom_t Atom(const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The pointer stays good while other entries come and go, since std::map does not move its nodes,
// but not after its own entry is erased. When nothing is found, *frame is left as it was. A
// frame's own id is not a client, so it gives nullptr.
Managed* ByClient(xcb_window_t client, xcb_window_t* frame = nullptr) {
    for (auto& [id, managed] : frames)
        if (managed.client == client) {
            if (frame) *frame = id;
            return &managed;
        }
    return nullptr;
}

// Tells the client where its window now is on the screen, as a window manager must.
void NotifyClient(const Managed& m, int x, int y) {
    // A real ConfigureNotify for a framed client gives its position inside the frame, here 0,0.
    // This sent one carries root coordinates instead, and because the frame has no border the
    // frame's corner is also the client's.
    xcb_configure_notify_event_t event{};
    event.response_type = XCB_CONFIGURE_NOTIFY;
    event.event = m.client;
    event.window = m.client;
    event.x = static_cast<std::int16_t>(x);
    event.y = static_cast<std::int16_t>(y);
    event.width = m.width;
    event.height = m.height;
    xcb_send_event(connection, 0, m.client, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

// The client does not move within its frame, so the server reports nothing to it when the frame
// moves; NotifyClient is how it learns its place. The casts keep the bits of a negative
// coordinate, which the server reads as signed again.
void MoveFrame(xcb_window_t frame, Managed& m, int x, int y) {
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    xcb_configure_window(connection, frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    NotifyClient(m, x, y);
}

// Marks a client once its placement is done, for the tests to wait on: however late a loaded
// machine lets it come, no fixed time stands for it.
void MarkPlaced(const Managed& m) {
    const std::uint32_t placed = 1;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, m.client, Atom("_VELMORA_LATE_PLACED"),
                        XCB_ATOM_CARDINAL, 32, 1, &placed);
}

void OnMapRequest(const xcb_map_request_event_t& e) {
    if (ByClient(e.window)) {
        xcb_map_window(connection, e.window);
        return;
    }
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, e.window), nullptr),
        &std::free);
    if (!geometry) return;
    const xcb_window_t frame = xcb_generate_id(connection);
    // The client's own requests to move come here, as to any reparenting window manager.
    const std::uint32_t mask =
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, frame, root, 0, 0, geometry->width,
                      geometry->height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_EVENT_MASK, &mask);
    xcb_change_save_set(connection, XCB_SET_MODE_INSERT, e.window);
    xcb_reparent_window(connection, e.window, frame, 0, 0);
    xcb_map_window(connection, e.window);
    xcb_map_window(connection, frame);
    Managed m{e.window,
              centre ? (screenWidth - geometry->width) / 2 : geometry->x,
              centre ? (screenHeight - geometry->height) / 2 : geometry->y,
              geometry->width,
              geometry->height,
              false,
              Clock::now() + kPlacementDelay};
    // The client is told nothing until the placement: it still believes it is where it asked.
    frames[frame] = m;
}

void OnConfigureRequest(const xcb_configure_request_event_t& e) {
    xcb_window_t frame = 0;
    Managed* m = ByClient(e.window, &frame);
    if (!m) {
        // Not ours (yet): as asked.
        std::uint32_t values[7];
        int n = 0;
        if (e.value_mask & XCB_CONFIG_WINDOW_X) values[n++] = static_cast<std::uint32_t>(e.x);
        if (e.value_mask & XCB_CONFIG_WINDOW_Y) values[n++] = static_cast<std::uint32_t>(e.y);
        if (e.value_mask & XCB_CONFIG_WINDOW_WIDTH) values[n++] = e.width;
        if (e.value_mask & XCB_CONFIG_WINDOW_HEIGHT) values[n++] = e.height;
        const std::uint16_t mask =
            e.value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                            XCB_CONFIG_WINDOW_HEIGHT);
        xcb_configure_window(connection, e.window, mask, values);
        return;
    }
    if (e.value_mask & (XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT)) {
        if (e.value_mask & XCB_CONFIG_WINDOW_WIDTH) m->width = e.width;
        if (e.value_mask & XCB_CONFIG_WINDOW_HEIGHT) m->height = e.height;
        const std::uint32_t size[] = {m->width, m->height};
        const std::uint16_t both = XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
        xcb_configure_window(connection, frame, both, size);
        xcb_configure_window(connection, m->client, both, size);
    }
    // Centring, it keeps its own place for a new window.
    if (centre && !m->placed) return;
    if (e.value_mask & XCB_CONFIG_WINDOW_X) m->x = e.x;
    if (e.value_mask & XCB_CONFIG_WINDOW_Y) m->y = e.y;
    // Before its placement a window stays in the corner; a request is kept for then.
    if (m->placed) MoveFrame(frame, *m, m->x, m->y);
}

// A pager's or taskbar's close (_NET_CLOSE_WINDOW) becomes the client's own close request.
void OnClientMessage(const xcb_client_message_event_t& e) {
    if (e.type != Atom("_NET_CLOSE_WINDOW") || !ByClient(e.window)) return;
    // This only asks: the client decides whether to close, and its entry stays until its window is
    // unmapped or destroyed. With an empty event mask the server delivers the message to the
    // client that created the window.
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = e.window;
    request.type = Atom("WM_PROTOCOLS");
    request.data.data32[0] = Atom("WM_DELETE_WINDOW");
    request.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, e.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&request));
}

// A client that still exists must leave the frame first, because destroying a window destroys its
// children. One already destroyed has no valid id left to reparent. A client without an entry is
// ignored, so an unmap followed by a destroy is handled once.
void Forget(xcb_window_t client, bool destroyed) {
    xcb_window_t frame = 0;
    if (!ByClient(client, &frame)) return;
    if (!destroyed) xcb_reparent_window(connection, client, root, 0, 0);
    xcb_destroy_window(connection, frame);
    frames.erase(frame);
}

void Announce() {
    const xcb_window_t check = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, check, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t supporting = Atom("_NET_SUPPORTING_WM_CHECK");
    for (const xcb_window_t on : {root, check})
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, on, supporting, XCB_ATOM_WINDOW, 32,
                            1, &check);
    const std::string name = centre ? "centring" : "late-placing";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, check, Atom("_NET_WM_NAME"),
                        Atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(name.size()),
                        name.data());
}

}  // namespace

int main(int argc, char** argv) {
    centre = argc > 1 && std::strcmp(argv[1], "--centre") == 0;
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    root = screen->root;
    screenWidth = screen->width_in_pixels;
    screenHeight = screen->height_in_pixels;
    const std::uint32_t mask =
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_request_check(connection, xcb_change_window_attributes_checked(
                                          connection, root, XCB_CW_EVENT_MASK, &mask))) {
        std::fprintf(stderr, "late_placing_wm: another window manager is running\n");
        return 1;
    }
    Announce();
    xcb_flush(connection);

    pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            switch (event->response_type & 0x7F) {
                case XCB_MAP_REQUEST:
                    OnMapRequest(*reinterpret_cast<xcb_map_request_event_t*>(event));
                    break;
                case XCB_CONFIGURE_REQUEST:
                    OnConfigureRequest(*reinterpret_cast<xcb_configure_request_event_t*>(event));
                    break;
                case XCB_CLIENT_MESSAGE:
                    OnClientMessage(*reinterpret_cast<xcb_client_message_event_t*>(event));
                    break;
                case XCB_UNMAP_NOTIFY: {
                    const auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
                    if (frames.count(e->event)) Forget(e->window, false);
                    break;
                }
                case XCB_DESTROY_NOTIFY:
                    Forget(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window, true);
                    break;
                default:
                    break;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection)) return 0;
        const auto now = Clock::now();
        for (auto& [frame, m] : frames)
            if (!m.placed && m.due <= now) {
                m.placed = true;
                MoveFrame(frame, m, m.x, m.y);
                MarkPlaced(m);
            }
        xcb_flush(connection);
        poll(&descriptor, 1, 50);
    }
}
