// Showing a frame that the window shows pixel for pixel without OpenGL: its pixels go to the
// window in one XPutImage. Under a software renderer that is several times quicker than drawing
// them into the back buffer (glDrawPixels or a textured quad) and swapping, which copies them to
// the window once more.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>

// Window thread. Shows the frame (fw x fh pixels 0xAARRGGBB, rows top first) at the top-left
// corner of a window of ww x wh and the rest of the window black, then flushes the connection.
// False, with nothing sent, when the window's visual does not hold such pixels as they are: a
// true-colour visual of depth 24 with 32-bit pixels and red, green, blue in the bytes
// 0xFF0000, 0xFF00 and 0xFF.
bool present_direct(Display* dpy, Window window, int32_t fw, int32_t fh, const uint32_t* pixels,
                    int32_t ww, int32_t wh);
// The same with the frame's top-left corner at (x, y) and the rest of the window black around it.
bool present_direct_at(Display* dpy, Window window, int32_t fw, int32_t fh, const uint32_t* pixels,
                       int32_t x, int32_t y, int32_t ww, int32_t wh);

// Whether the window's visual holds frame pixels as they are (see above); its screen and depth.
bool window_takes_frames(Display* dpy, Window window, int* screen, int* depth);
// An image over the frame's pixels, without a copy; false when Xlib refuses it.
bool frame_image(XImage& image, int32_t fw, int32_t fh, const uint32_t* pixels, int depth);
// Fills the window outside the rectangle (x, y, w, h) with black through the GC.
void fill_around(Display* dpy, Window window, GC gc, int32_t x, int32_t y, int32_t w, int32_t h,
                 int32_t ww, int32_t wh);
