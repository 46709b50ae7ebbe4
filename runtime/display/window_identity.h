// How the desktop knows the window: the process it belongs to and the program's icon.
#pragma once
#include <cstddef>
#include <cstdint>

// The program's icon for the window, before the window exists: one or more images, each its
// width, its height and then width x height pixels 0xAARRGGBB, rows top first (the layout of
// _NET_WM_ICON). The data must stay valid for the whole run. Without one the window has none.
void window_icon_set(const uint32_t* images, size_t count);

// Window thread, right after the window is created: _NET_WM_PID with WM_CLIENT_MACHINE, and the
// program's icon as _NET_WM_ICON.
void window_identity_apply();
