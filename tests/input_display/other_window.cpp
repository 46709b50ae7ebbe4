// The second window of the focus tests.
#include "input_display/other_window.h"

#include <X11/Xlib.h>

OtherWindow::OtherWindow() {
  Display* dpy = XOpenDisplay(nullptr);
  // Without a display, display_ stays null and id() returns an empty string.
  if (!dpy) return;
  display_ = dpy;
  window_ = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 700, 0, 100, 100, 0, 0, 0);
  XSelectInput(dpy, window_, StructureNotifyMask);
  XMapWindow(dpy, window_);
  // The loop blocks until MapNotify, so the window is mapped before the caller moves the focus to
  // it.
  for (XEvent ev;;) {
    XWindowEvent(dpy, window_, StructureNotifyMask, &ev);
    if (ev.type == MapNotify) break;
  }
}

OtherWindow::~OtherWindow() {
  // Closing the display also destroys the window this connection created.
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

std::string OtherWindow::id() const {
  return display_ ? std::to_string(window_) : std::string();
}
