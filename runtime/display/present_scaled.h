// Frames shown larger or smaller than they are, scaled by the X server (the Render extension):
// the frame goes once into a pixmap of the server and is drawn from there onto the window with
// nearest-pixel or smoothing filters. Our process spends no more than on a frame shown as it is.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>

#include "display/frame_geometry.h"

// Window thread. Draws the frame (fw x fh pixels 0xAARRGGBB, rows top first) onto the
// placement's rectangle of a window of ww x wh, black around it, and flushes the connection.
// False, with nothing sent, when the window's visual does not take frame pixels as they are or
// the server has no Render extension.
bool present_scaled(Display* dpy, Window window, int32_t fw, int32_t fh, const uint32_t* pixels,
                    const ScaledPlacement& placement, int32_t ww, int32_t wh);
