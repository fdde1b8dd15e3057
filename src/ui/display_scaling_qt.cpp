#include "ui/display_scaling_qt.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "forms/xcb_connection_qt.h"

namespace {

struct Output {
    wl_output* output = nullptr;
    int scale = 1;
    long pixels = 0;  // of its current mode, in device pixels
};

struct Outputs {
    std::vector<Output> found;
};

void OnGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                const char*, int32_t) {}
void OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    if (flags & WL_OUTPUT_MODE_CURRENT)
        static_cast<Output*>(data)->pixels = static_cast<long>(width) * height;
}
void OnDone(void*, wl_output*) {}
void OnScale(void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->scale = factor; }

// Bound at version 2: the later events (name, description) never come.
wl_output_listener OutputListener() {
    wl_output_listener listener{};
    listener.geometry = OnGeometry;
    listener.mode = OnMode;
    listener.done = OnDone;
    listener.scale = OnScale;
    return listener;
}
const wl_output_listener kOutputListener = OutputListener();

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    if (std::strcmp(interface, wl_output_interface.name) != 0 || version < 2) return;
    static_cast<Outputs*>(data)->found.push_back(
        {static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2))});
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

void ProbeWayland(DisplayScaling& scaling) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return;
    Outputs outputs;
    // Each output's address is kept from here on: the listeners write into it.
    outputs.found.reserve(16);
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &outputs);
    wl_display_roundtrip(display);
    for (Output& output : outputs.found)
        wl_output_add_listener(output.output, &kOutputListener, &output);
    wl_display_roundtrip(display);
    for (const Output& output : outputs.found) {
        scaling.waylandScale = std::max(scaling.waylandScale, output.scale);
        scaling.waylandPixels += output.pixels;
        wl_output_destroy(output.output);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
}

void ProbeX11(DisplayScaling& scaling) {
    const forms::OwnXcbConnection connection;
    if (const xcb_screen_t* screen = connection.FirstScreen())
        scaling.x11Pixels = static_cast<long>(screen->width_in_pixels) * screen->height_in_pixels;
}

}  // namespace

DisplayScaling ProbeDisplayScaling() {
    DisplayScaling scaling;
    ProbeWayland(scaling);
    ProbeX11(scaling);
    return scaling;
}
