// The ordinary window on screens of any size: its first size a whole multiple of the frame that
// suits the screen, the same multiple after the program changes the frame's size, any size the
// player drags it to, Alt+Enter for full screen, and mouse positions in frame pixels however the
// frame is drawn (window thread only).
#pragma once
#include <X11/Xlib.h>

#include <cstdint>

// Window fitting of an ordinary window (the program asked for neither resizing nor full
// screen). At the first frame and whenever the frame's size changed, asks for the frame's size
// times the multiple; repeats the request while the window system has not granted it. True
// when the display ends here because the window is being resized.
bool scale_fit_window(int32_t fw, int32_t fh, bool frame_changed, int32_t ww, int32_t wh);

// After every reshape: a size the player chose sets the multiple that later frame-size changes
// keep; a reshape other than the one asked for keeps the request awaited for a while.
void scale_on_reshape(int32_t width, int32_t height);

// Every key press and release before the key layer sees it: true for Alt+Enter (and the
// release and repeats of its Enter key), which toggles full screen and goes no further.
bool window_scale_key(Display* dpy, unsigned keycode, unsigned state, bool down);

// Where the frame was last drawn in the window, for mouse positions.
void frame_placement_publish(int32_t x, int32_t y, int32_t width, int32_t height, int32_t fw,
                             int32_t fh);

// The toolkit's mouse callbacks: positions become frame pixels, then go to the key layer.
void on_window_mouse_button(int button, int state, int x, int y);
void on_window_mouse_motion(int x, int y);
void on_window_mouse_wheel(int wheel, int direction, int x, int y);
