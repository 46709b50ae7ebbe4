// The ordinary window's whole-number scale, the player's full screen and mouse positions in
// frame pixels.
#include "display/window_scale.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/run_state.h"
#include "display/frame_geometry.h"
#include "display/window.h"
#include "input/mouse.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a size the window asked for is awaited (and asked for again) before the size the
// window system gave is taken as its answer.
constexpr auto kAwaitLimit = std::chrono::seconds(2);

// The multiple of the frame the window is sized to; 0 before the first frame.
int32_t multiple = 0;
bool awaiting = false;
int32_t wanted_width = 0, wanted_height = 0;
Clock::time_point await_until;

// Full screen at the player's request: the window's place and size before it.
bool player_full_screen = false;
struct Geometry {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
Geometry saved_geometry;

// The keycode of the Enter key that toggled full screen while it is held, 0 for none.
unsigned swallowed_key = 0;

// Where the frame lies in the window.
struct Placement {
  int32_t x = 0, y = 0, width = 0, height = 0, frame_width = 0, frame_height = 0;
};
Placement placement;

struct Area {
  int32_t x, y, width, height;
};

// A root window property of 32-bit items; empty when absent or of another format.
std::vector<long> root_cardinals(Display* dpy, Atom property, Atom type, long count) {
  std::vector<long> values;
  Atom actual_type = None;
  int actual_format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), property, 0, count, False, type, &actual_type,
                         &actual_format, &items, &after, &data) == Success &&
      data != nullptr && actual_type == type && actual_format == 32) {
    const long* items_data = reinterpret_cast<const long*>(data);
    values.assign(items_data, items_data + items);
  }
  if (data != nullptr) XFree(data);
  return values;
}

// The desktop's usable area: the window manager's work area of the current desktop, within the
// screen; the whole screen without one.
Area usable_area(Display* dpy) {
  const int screen = DefaultScreen(dpy);
  const Area whole{0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen)};
  const Atom workarea = XInternAtom(dpy, "_NET_WORKAREA", True);
  if (workarea == None) return whole;
  long desktop = 0;
  const Atom current = XInternAtom(dpy, "_NET_CURRENT_DESKTOP", True);
  if (current != None) {
    const std::vector<long> d = root_cardinals(dpy, current, XA_CARDINAL, 1);
    if (!d.empty() && d[0] >= 0 && d[0] < 64) desktop = d[0];
  }
  std::vector<long> areas = root_cardinals(dpy, workarea, XA_CARDINAL, 4 * 64);
  if (size_t(desktop + 1) * 4 > areas.size()) desktop = 0;
  if (areas.size() < 4) return whole;
  const long* a = &areas[size_t(desktop) * 4];
  // Within the screen, whatever the property says.
  const long x0 = std::clamp<long>(a[0], 0, whole.width),
             y0 = std::clamp<long>(a[1], 0, whole.height);
  const long x1 = std::clamp<long>(a[0] + std::clamp<long>(a[2], 0, 1L << 20), x0, whole.width);
  const long y1 = std::clamp<long>(a[1] + std::clamp<long>(a[3], 0, 1L << 20), y0, whole.height);
  if (x1 - x0 < 1 || y1 - y0 < 1) return whole;
  return Area{int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
}

void ask_for(int32_t width, int32_t height) {
  reshape_pending.store(1, kRelaxed);
  glutReshapeWindow(width, height);
  glutPostRedisplay();
}

bool atom_listed(const std::vector<long>& atoms, Atom atom) {
  return std::find(atoms.begin(), atoms.end(), long(atom)) != atoms.end();
}

// A window manager that keeps the desktop's full-screen state (it then chooses the monitor
// that holds the window).
bool manager_full_screen(Display* dpy, Atom fullscreen) {
  const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True);
  const Atom supported = XInternAtom(dpy, "_NET_SUPPORTED", True);
  if (check == None || supported == None) return false;
  if (root_cardinals(dpy, check, XA_WINDOW, 1).empty()) return false;
  return atom_listed(root_cardinals(dpy, supported, XA_ATOM, 4096), fullscreen);
}

bool window_full_screen(Display* dpy, Window window, Atom state, Atom fullscreen) {
  Atom actual_type = None;
  int actual_format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  bool on = false;
  if (XGetWindowProperty(dpy, window, state, 0, 64, False, XA_ATOM, &actual_type, &actual_format,
                         &items, &after, &data) == Success &&
      data != nullptr && actual_format == 32) {
    const long* atoms = reinterpret_cast<const long*>(data);
    on = std::find(atoms, atoms + items, long(fullscreen)) != atoms + items;
  }
  if (data != nullptr) XFree(data);
  return on;
}

void full_screen_toggle(Display* dpy) {
  // The program's own full screen and resize mode win.
  if (full_screen_mode.load(kRelaxed) != 0 || full_screen_request.load(kRelaxed) != -1 ||
      resize_mode.load(kRelaxed) != 0) {
    return;
  }
  const Window window = glXGetCurrentDrawable();
  if (window == 0) return;
  const Atom fullscreen = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
  if (manager_full_screen(dpy, fullscreen)) {
    const Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
    const bool on = window_full_screen(dpy, window, state, fullscreen);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = state;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = on ? 0 : 1;  // remove, add
    ev.xclient.data.l[1] = long(fullscreen);
    ev.xclient.data.l[3] = 1;  // from an application
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    player_full_screen = !on;
    XFlush(dpy);
    return;
  }
  // No such window manager: the window covers the screen itself, and goes back afterwards.
  if (!player_full_screen) {
    XWindowAttributes attributes;
    Window child = 0;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(dpy, window, &attributes) ||
        !XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child)) {
      return;
    }
    saved_geometry = Geometry{x, y, attributes.width, attributes.height};
    const int screen = DefaultScreen(dpy);
    XMoveResizeWindow(dpy, window, 0, 0, unsigned(DisplayWidth(dpy, screen)),
                      unsigned(DisplayHeight(dpy, screen)));
    XRaiseWindow(dpy, window);
    player_full_screen = true;
  } else {
    XMoveResizeWindow(dpy, window, saved_geometry.x, saved_geometry.y,
                      unsigned(std::max(saved_geometry.width, 1)),
                      unsigned(std::max(saved_geometry.height, 1)));
    player_full_screen = false;
  }
  XFlush(dpy);
}

int frame_x(int x) {
  return frame_coordinate(x, placement.x, placement.width, placement.frame_width);
}

int frame_y(int y) {
  return frame_coordinate(y, placement.y, placement.height, placement.frame_height);
}

}  // namespace

bool scale_fit_window(int32_t fw, int32_t fh, bool frame_changed, int32_t ww, int32_t wh) {
  if (player_full_screen) {
    if (multiple == 0) multiple = 1;
    return false;
  }
  if (multiple == 0 || frame_changed) {
    Display* dpy = glXGetCurrentDisplay();
    const Area area = dpy ? usable_area(dpy) : Area{0, 0, fw, fh};
    const int32_t fit = multiple_fitting(int32_t(int64_t(area.width) * 3 / 4),
                                         int32_t(int64_t(area.height) * 3 / 4), fw, fh);
    multiple = multiple == 0 ? fit : std::min(multiple, fit);
    wanted_width = fw * multiple;
    wanted_height = fh * multiple;
    awaiting = true;
    await_until = Clock::now() + kAwaitLimit;
  }
  if (!awaiting) return false;
  if (ww == wanted_width && wh == wanted_height) {
    awaiting = false;
    return false;
  }
  if (Clock::now() > await_until) {
    awaiting = false;
    return false;
  }
  ask_for(wanted_width, wanted_height);
  return true;
}

void scale_on_reshape(int32_t width, int32_t height) {
  if (awaiting) {
    if (width == wanted_width && height == wanted_height) {
      awaiting = false;
    } else if (Clock::now() <= await_until) {
      reshape_pending.store(1, kRelaxed);  // the size asked for may still come
    }
    return;
  }
  if (player_full_screen || multiple == 0 || full_screen_mode.load(kRelaxed) != 0 ||
      resize_mode.load(kRelaxed) != 0) {
    return;
  }
  const int32_t fw = current_frame_width.load(kRelaxed), fh = current_frame_height.load(kRelaxed);
  multiple = multiple_fitting(width, height, fw, fh);
}

bool window_scale_key(Display* dpy, unsigned keycode, unsigned state, bool down) {
  if (!down) {
    if (keycode != swallowed_key || keycode == 0) return false;
    swallowed_key = 0;
    return true;
  }
  if (keycode == swallowed_key) return true;  // the key repeating
  if (!(state & Mod1Mask)) return false;
  const KeySym sym = XkbKeycodeToKeysym(dpy, KeyCode(keycode), 0, 0);
  if (sym != XK_Return && sym != XK_KP_Enter) return false;
  swallowed_key = keycode;
  full_screen_toggle(dpy);
  return true;
}

void frame_placement_publish(int32_t x, int32_t y, int32_t width, int32_t height, int32_t fw,
                             int32_t fh) {
  placement = Placement{x, y, width, height, fw, fh};
}

void on_window_mouse_button(int button, int state, int x, int y) {
  on_mouse_button(button, state, frame_x(x), frame_y(y));
}

void on_window_mouse_motion(int x, int y) {
  on_mouse_motion(frame_x(x), frame_y(y));
}

void on_window_mouse_wheel(int wheel, int direction, int x, int y) {
  on_mouse_wheel(wheel, direction, frame_x(x), frame_y(y));
}
