// What the toolkit does not give us on X11, taken from its own connection: close requests that
// leave the window open, the Pause, Break and Shift+Tab keys, relative mouse movement, redraws
// of uncovered parts, and size hints that offer no resizing.
#include <atomic>
#include <cstdint>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
// Declares XESetWireToEvent; it must come after the standard headers.
#include <X11/Xlibint.h>
#undef min
#undef max

#include "core/run_state.h"
#include "display/window.h"
#include "display/window_internal.h"
#include "input/mouse.h"
#include "input/window_keys.h"
#include "platform/key_state.h"

namespace {

// The key layer's codes of Pause and Break (its key_codes.h cannot be included beside Xlib,
// which has a KeyCode of its own).
constexpr int32_t kPauseCode = 100019;
constexpr int32_t kBreakCode = 100318;

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// Computed once before the hooks go in: the hooks themselves make no Xlib call.
WireToEvent previous_client_message = nullptr;
WireToEvent previous_key_press = nullptr;
WireToEvent previous_key_release = nullptr;
WireToEvent previous_motion = nullptr;
WireToEvent previous_expose = nullptr;
Atom wm_protocols = 0;
Atom wm_delete_window = 0;
unsigned int pause_keycode = 0;
unsigned int break_keycode = 0;
unsigned int tab_keycode = 0;
unsigned int scroll_lock_keycode = 0;

// Window thread only (the hooks run while the toolkit reads its connection).
int32_t pause_key_down = 0;  // code sent for the Pause key's press, until its release
bool pointer_known = false;
int pointer_x = 0, pointer_y = 0;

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

void key_seen(const XKeyEvent& key, bool press) {
  if (key.keycode == scroll_lock_keycode) {
    // The usual keyboard map keeps no Scroll Lock indicator; the system key state counts
    // the presses instead.
    platform_scroll_lock_key(press);
  } else if (key.keycode == pause_keycode || key.keycode == break_keycode) {
    if (press) {
      const bool is_break = key.keycode != pause_keycode || (key.state & ControlMask);
      pause_key_down = is_break ? kBreakCode : kPauseCode;
      on_window_key(pause_key_down, 1);
    } else if (pause_key_down) {
      on_window_key(pause_key_down, 0);
      pause_key_down = 0;
    }
  }
}

// The toolkit reports nothing for Shift+Tab (its key symbol is ISO_Left_Tab). Without Shift
// in the event's state the toolkit reads it as Tab and reports it in its place in the event
// order, after the Shift press before it; the key layer knows Shift is held from that press.
void shift_tab_as_tab(XKeyEvent& key) {
  if (key.keycode == tab_keycode) key.state &= ~ShiftMask;
}

// Both key hooks: the key layer's keys first, then Shift+Tab handed on as Tab.
template <WireToEvent* previous>
Bool key_hook(Display* dpy, XEvent* re, xEvent* event) {
  Bool keep = (*previous)(dpy, re, event);
  if (keep) {
    key_seen(re->xkey, re->type == KeyPress);
    shift_tab_as_tab(re->xkey);
  }
  return keep;
}

// Relative movement between two pointer reports.
Bool motion_hook(Display* dpy, XEvent* re, xEvent* event) {
  Bool keep = previous_motion(dpy, re, event);
  if (keep) {
    const int x = re->xmotion.x_root, y = re->xmotion.y_root;
    if (pointer_known && (x != pointer_x || y != pointer_y)) {
      on_raw_mouse_motion(x - pointer_x, y - pointer_y);
    }
    pointer_known = true;
    pointer_x = x;
    pointer_y = y;
  }
  return keep;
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
  pause_keycode = XKeysymToKeycode(dpy, XK_Pause);
  break_keycode = XKeysymToKeycode(dpy, XK_Break);
  if (break_keycode == 0) break_keycode = pause_keycode;
  tab_keycode = XKeysymToKeycode(dpy, XK_Tab);
  scroll_lock_keycode = XKeysymToKeycode(dpy, XK_Scroll_Lock);
  previous_client_message = XESetWireToEvent(dpy, ClientMessage, close_hook);
  previous_key_press = XESetWireToEvent(dpy, KeyPress, key_hook<&previous_key_press>);
  previous_key_release = XESetWireToEvent(dpy, KeyRelease, key_hook<&previous_key_release>);
  previous_motion = XESetWireToEvent(dpy, MotionNotify, motion_hook);
  previous_expose = XESetWireToEvent(dpy, Expose, expose_hook);
  // The window was mapped before the hooks went in, and the round trips above may already have
  // queued a close request the toolkit must not see.
  XEvent queued;
  while (XCheckIfEvent(dpy, &queued, queued_close, nullptr)) close_request.fetch_or(1, kRelaxed);
  // Auto-repeat then arrives as presses alone, with one release at the end.
  Bool detectable;
  XkbSetDetectableAutoRepeat(dpy, True, &detectable);
}

void window_size_fixed(int32_t width, int32_t height) {
  set_hints(width, height, true);
}

void window_size_free() {
  set_hints(0, 0, false);
}
