// What the toolkit does not give us on X11, taken from its own connection: close requests that
// leave the window open, redraws of uncovered parts, and size hints that offer no resizing.
// Keys and raw mouse movement are window_input's.
#include <atomic>
#include <cstdint>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Declares XESetWireToEvent; it must come after the standard headers.
#include <X11/Xlibint.h>
#undef min
#undef max

#include "core/run_state.h"
#include "display/window.h"
#include "display/window_input.h"
#include "display/window_internal.h"

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// Computed once before the hooks go in: the hooks themselves make no Xlib call.
WireToEvent previous_client_message = nullptr;
WireToEvent previous_expose = nullptr;
Atom wm_protocols = 0;
Atom wm_delete_window = 0;

bool is_close(const XEvent& ev) {
  return ev.type == ClientMessage && ev.xclient.message_type == wm_protocols &&
         ev.xclient.format == 32 && Atom(ev.xclient.data.l[0]) == wm_delete_window;
}

Bool close_hook(Display* dpy, XEvent* re, xEvent* event) {
  Bool keep = previous_client_message(dpy, re, event);
  if (keep && is_close(*re)) {
    close_request.fetch_or(1, kRelaxed);
    return False;
  }
  return keep;
}

Bool queued_close(Display*, XEvent* ev, XPointer) {
  return is_close(*ev) ? True : False;
}

// Uncovered parts of the window have lost their pixels: the next display draws the frame again
// even if it was shown already.
Bool expose_hook(Display* dpy, XEvent* re, xEvent* event) {
  Bool keep = previous_expose(dpy, re, event);
  if (keep) force_redraw.store(1, kRelaxed);
  return keep;
}

void set_hints(int32_t width, int32_t height, bool fixed) {
  Display* dpy = glXGetCurrentDisplay();
  const Window window = glXGetCurrentDrawable();
  if (!dpy || !window) return;
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  hints->flags = PMinSize | PMaxSize;
  hints->min_width = fixed ? width : 1;
  hints->min_height = fixed ? height : 1;
  hints->max_width = fixed ? width : 32767;
  hints->max_height = fixed ? height : 32767;
  XSetWMNormalHints(dpy, window, hints);
  XFree(hints);
}

}  // namespace

void window_hooks_install() {
  Display* dpy = glXGetCurrentDisplay();
  wm_protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  wm_delete_window = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  previous_client_message = XESetWireToEvent(dpy, ClientMessage, close_hook);
  previous_expose = XESetWireToEvent(dpy, Expose, expose_hook);
  // The window was mapped before the hooks went in, and the round trips above may already have
  // queued a close request the toolkit must not see.
  XEvent queued;
  while (XCheckIfEvent(dpy, &queued, queued_close, nullptr)) close_request.fetch_or(1, kRelaxed);
  window_input_install();
}

void window_size_fixed(int32_t width, int32_t height) {
  set_hints(width, height, true);
}

void window_size_free() {
  set_hints(0, 0, false);
}
