#pragma once

// Whether a compositing manager runs on the X screen the program shows on, one that blends
// windows by their alpha: it owns that screen's _NET_WM_CM_S<n> selection, as xcompmgr, picom,
// kwin, mutter and the wlroots compositors' XWayland do. False off X.
bool X11CompositingManagerRuns();
