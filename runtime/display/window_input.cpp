// Keys, focus and raw mouse movement taken from the toolkit's own X connection. The toolkit's
// key callbacks cannot serve: they lose keys (the Alt key with Shift held is Meta_L, which it
// does not report; Pause, Scroll Lock and Shift+Tab get no callback at all) and they are called
// after the hooks have already seen later events of the same read. Here every key event is
// recorded in the order the server sent it and translated on the window thread after the
// toolkit's events have been dispatched.
#include "display/window_input.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
// Declares XESetWireToEvent; it must come after the standard headers.
#include <X11/Xlibint.h>
#undef min
#undef max

#include "display/window_compose.h"
#include "display/window_scale.h"
#include "input/cp437.h"
#include "input/mouse.h"
#include "input/window_keys.h"

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);
using WireToCookie = Bool (*)(Display*, XGenericEventCookie*, xEvent*);

enum class ReportKind : uint8_t { key_press, key_release, keyboard_state, raw_motion };

// One event as the hooks saw it.
struct InputReport {
  ReportKind kind;
  uint8_t keycode;
  uint32_t state;
  int32_t dx, dy;
  uint8_t keys[32];
};

// Filled by the hooks, which run while Xlib reads the connection and its lock serialises
// them; emptied on the window thread. A burst larger than the ring (a flood of auto-repeat
// while the window thread is busy) loses reports; the keyboard is then read back whole.
constexpr uint32_t kReports = 1024;
InputReport reports[kReports];
std::atomic<uint32_t> report_write{0};
std::atomic<uint32_t> report_read{0};
std::atomic<bool> reports_lost{false};

WireToEvent previous_key_press = nullptr;
WireToEvent previous_key_release = nullptr;
WireToEvent previous_focus_in = nullptr;
WireToEvent previous_focus_out = nullptr;
WireToEvent previous_keymap = nullptr;
WireToCookie previous_input_cookie = nullptr;

// Hook side only.
bool window_focused = false;
double raw_rest_x = 0, raw_rest_y = 0;  // movement below one unit, carried to the next event

InputReport* report_slot() {
  const uint32_t w = report_write.load(std::memory_order_relaxed);
  if (w - report_read.load(std::memory_order_acquire) >= kReports) {
    reports_lost.store(true, std::memory_order_relaxed);
    return nullptr;
  }
  return &reports[w % kReports];
}

void report_publish() {
  report_write.fetch_add(1, std::memory_order_release);
}

void report_event(const XEvent& ev) {
  switch (ev.type) {
    case KeyPress:
    case KeyRelease:
      if (ev.xkey.keycode > 255) return;
      break;
    case FocusIn:
      // The keyboard's state, sent right after, says what was released meanwhile.
      window_focused = true;
      return;
    case FocusOut:
      // Focus moving to a window inside ours leaves the keys with us.
      if (ev.xfocus.detail != NotifyInferior) window_focused = false;
      return;
    case KeymapNotify:
      if (!window_focused) return;
      break;
    default:
      return;
  }
  InputReport* r = report_slot();
  if (!r) return;
  *r = InputReport{};
  if (ev.type == KeyPress || ev.type == KeyRelease) {
    r->kind = ev.type == KeyPress ? ReportKind::key_press : ReportKind::key_release;
    r->keycode = uint8_t(ev.xkey.keycode);
    r->state = ev.xkey.state;
  } else {
    r->kind = ReportKind::keyboard_state;
    for (int i = 0; i < 32; ++i) r->keys[i] = uint8_t(ev.xkeymap.key_vector[i]);
  }
  report_publish();
}

// Every event stays in the toolkit's queue (it has no key callbacks), so a loop that waits
// until the queue is empty still comes round to translate them.
template <WireToEvent* previous>
Bool report_hook(Display* dpy, XEvent* re, xEvent* event) {
  Bool keep = (*previous)(dpy, re, event);
  if (keep) report_event(*re);
  return keep;
}

// Whole units of movement, clamped to what a mouse message holds; the rest is carried.
int32_t whole_units(double value, double& rest) {
  double wanted = rest + (std::isfinite(value) ? value : 0.0);
  if (wanted > 32767.0) wanted = 32767.0;
  if (wanted < -32767.0) wanted = -32767.0;
  const double whole = std::trunc(wanted);
  rest = wanted - whole;
  return int32_t(whole);
}

// Raw movement of the pointer devices, unaccelerated, while the window has the focus.
Bool input_cookie_hook(Display* dpy, XGenericEventCookie* cookie, xEvent* event) {
  Bool keep = previous_input_cookie(dpy, cookie, event);
  if (!keep || cookie->evtype != XI_RawMotion) return keep;
  if (const auto* raw = static_cast<const XIRawEvent*>(cookie->data); raw && window_focused) {
    double value[2] = {0, 0};
    const double* next = raw->raw_values;
    const int bits = raw->valuators.mask_len * 8;
    for (int axis = 0; axis < bits && axis < 2; ++axis)
      if (XIMaskIsSet(raw->valuators.mask, axis)) value[axis] = *next++;
    const int32_t dx = whole_units(value[0], raw_rest_x);
    const int32_t dy = whole_units(value[1], raw_rest_y);
    if (dx != 0 || dy != 0) {
      if (InputReport* r = report_slot()) {
        *r = InputReport{};
        r->kind = ReportKind::raw_motion;
        r->dx = dx;
        r->dy = dy;
        report_publish();
      }
    }
  }
  // Xlib queues an extension's event whatever its converter answers. The toolkit would read
  // a raw event as a device event of its window; as type 0, which no event has, nothing takes
  // it for one.
  std::free(cookie->data);
  cookie->data = nullptr;
  cookie->type = 0;
  return False;
}

int toolkit_modifiers(uint32_t state) {
  return ((state & ShiftMask) ? kModifierShift : 0) | ((state & ControlMask) ? kModifierCtrl : 0) |
         ((state & Mod1Mask) ? kModifierAlt : 0);
}

// The toolkit's number of a Shift, Ctrl or Alt key by the key's first symbol, 0 for others.
// AltGr (ISO_Level3_Shift) is none of them: it chooses the layout's third-level characters.
int modifier_special(KeySym base) {
  switch (base) {
    case XK_Shift_L:
      return GLUT_KEY_SHIFT_L;
    case XK_Shift_R:
      return GLUT_KEY_SHIFT_R;
    case XK_Control_L:
      return GLUT_KEY_CTRL_L;
    case XK_Control_R:
      return GLUT_KEY_CTRL_R;
    case XK_Alt_L:
    case XK_Meta_L:
      return GLUT_KEY_ALT_L;
    case XK_Alt_R:
    case XK_Meta_R:
      return GLUT_KEY_ALT_R;
    default:
      return 0;
  }
}

// The toolkit's number of a function or cursor key by its symbol, 0 for others.
int cursor_special(KeySym sym) {
  if (sym >= XK_F1 && sym <= XK_F12) return GLUT_KEY_F1 + int(sym - XK_F1);
  switch (sym) {
    case XK_Left:
    case XK_KP_Left:
      return GLUT_KEY_LEFT;
    case XK_Up:
    case XK_KP_Up:
      return GLUT_KEY_UP;
    case XK_Right:
    case XK_KP_Right:
      return GLUT_KEY_RIGHT;
    case XK_Down:
    case XK_KP_Down:
      return GLUT_KEY_DOWN;
    case XK_Prior:
    case XK_KP_Prior:
      return GLUT_KEY_PAGE_UP;
    case XK_Next:
    case XK_KP_Next:
      return GLUT_KEY_PAGE_DOWN;
    case XK_Home:
    case XK_KP_Home:
      return GLUT_KEY_HOME;
    case XK_End:
    case XK_KP_End:
      return GLUT_KEY_END;
    case XK_Insert:
    case XK_KP_Insert:
      return GLUT_KEY_INSERT;
    default:
      return 0;
  }
}

// The key code of a key that is neither a modifier nor a lock or Pause key, 0 for none. A
// character is its code page 437 byte; one that code page lacks types nothing.
int32_t key_code(XKeyEvent& key) {
  KeySym sym = NoSymbol;
  uint32_t character = 0;
  if (!window_key_text(key, &sym, &character)) return 0;
  switch (sym) {
    // With Ctrl these give the control characters of Ctrl+M, Ctrl+H and Ctrl+I; they are the
    // Enter, Backspace and Tab keys whatever is held.
    case XK_Return:
    case XK_KP_Enter:
      return 13;
    case XK_BackSpace:
      return 8;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab:
      return 9;
    case XK_Delete:
    case XK_KP_Delete:
      return char_key_code(127, 0);
    default:
      break;
  }
  if (const int special = cursor_special(sym)) return special_key_code(special);
  if (character == 0) return 0;
  const int byte = character < 0x80 ? int(character) : cp437_from_unicode(character);
  if (byte <= 0) return 0;
  return char_key_code(uint8_t(byte), toolkit_modifiers(key.state));
}

void translate_key(Display* dpy, const InputReport& r) {
  const bool down = r.kind == ReportKind::key_press;
  if (window_scale_key(dpy, r.keycode, r.state, down)) return;
  XKeyEvent key{};
  key.type = down ? KeyPress : KeyRelease;
  key.display = dpy;
  key.window = glXGetCurrentDrawable();
  key.root = DefaultRootWindow(dpy);
  key.same_screen = True;
  key.keycode = r.keycode;
  key.state = r.state;
  // Modifier, lock and Pause keys are known by their first symbol: the symbol of the moment
  // changes with what is held (the Alt key is Meta_L while Shift is down).
  const KeySym base = XkbKeycodeToKeysym(dpy, r.keycode, 0, 0);
  switch (base) {
    case XK_Pause:
    case XK_Break: {
      KeySym sym = NoSymbol;
      char text[8];
      XLookupString(&key, text, sizeof text, &sym, nullptr);
      on_native_pause_key(r.keycode, base == XK_Break || sym == XK_Break, down);
      return;
    }
    case XK_Scroll_Lock:
      on_native_scroll_lock_key(r.keycode, down);
      return;
    case XK_Num_Lock:
      on_native_num_lock_key(down);
      return;
    case XK_Caps_Lock:
      return;  // the lock-key synchronisation follows its toggle
    default:
      break;
  }
  if (const int modifier = modifier_special(base)) {
    on_native_key(r.keycode, special_key_code(modifier), down);
    return;
  }
  on_native_key(r.keycode, key_code(key), down);
}

void keyboard_state(Display* dpy, const uint8_t (&keys)[32]) {
  int32_t modifier[256] = {};
  for (int n = 8; n < 256; ++n) {
    if (!((keys[n / 8] >> (n % 8)) & 1)) continue;
    if (const int special = modifier_special(XkbKeycodeToKeysym(dpy, KeyCode(n), 0, 0)))
      modifier[n] = special_key_code(special);
  }
  on_native_keyboard_state(keys, modifier);
}

void keyboard_read_back(Display* dpy) {
  char keys[32] = {};
  XQueryKeymap(dpy, keys);
  uint8_t down[32];
  for (int i = 0; i < 32; ++i) down[i] = uint8_t(keys[i]);
  keyboard_state(dpy, down);
}

void select_raw_motion(Display* dpy) {
  int opcode = 0, first_event = 0, first_error = 0;
  if (!XQueryExtension(dpy, "XInputExtension", &opcode, &first_event, &first_error)) return;
  unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
  // Raw events are only ever sent to the root window.
  XISelectEvents(dpy, DefaultRootWindow(dpy), &mask, 1);
  // The selection made the input library register its converter for the extension's events.
  previous_input_cookie = XESetWireToEventCookie(dpy, opcode, input_cookie_hook);
  if (!previous_input_cookie) XESetWireToEventCookie(dpy, opcode, nullptr);
}

}  // namespace

void window_input_select() {
  Display* dpy = glXGetCurrentDisplay();
  const Window window = glXGetCurrentDrawable();
  if (!dpy || !window) return;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(dpy, window, &attributes)) return;
  XSelectInput(dpy, window, attributes.your_event_mask | FocusChangeMask | KeymapStateMask);
}

void window_input_install() {
  Display* dpy = glXGetCurrentDisplay();
  previous_key_press = XESetWireToEvent(dpy, KeyPress, report_hook<&previous_key_press>);
  previous_key_release = XESetWireToEvent(dpy, KeyRelease, report_hook<&previous_key_release>);
  previous_focus_in = XESetWireToEvent(dpy, FocusIn, report_hook<&previous_focus_in>);
  previous_focus_out = XESetWireToEvent(dpy, FocusOut, report_hook<&previous_focus_out>);
  previous_keymap = XESetWireToEvent(dpy, KeymapNotify, report_hook<&previous_keymap>);
  // The window may have got the focus before the hooks were in.
  Window focus = None;
  int revert_to = 0;
  XGetInputFocus(dpy, &focus, &revert_to);
  window_focused = focus != None && focus == glXGetCurrentDrawable();
  select_raw_motion(dpy);
  window_compose_open(dpy, glXGetCurrentDrawable());
  // Auto-repeat then arrives as presses alone, with one release at the end.
  Bool detectable;
  XkbSetDetectableAutoRepeat(dpy, True, &detectable);
}

void window_input_drain() {
  Display* dpy = glXGetCurrentDisplay();
  if (!dpy) return;
  for (;;) {
    const uint32_t r = report_read.load(std::memory_order_relaxed);
    if (r == report_write.load(std::memory_order_acquire)) break;
    const InputReport report = reports[r % kReports];
    report_read.store(r + 1, std::memory_order_release);
    switch (report.kind) {
      case ReportKind::key_press:
      case ReportKind::key_release:
        translate_key(dpy, report);
        break;
      case ReportKind::keyboard_state:
        keyboard_state(dpy, report.keys);
        break;
      case ReportKind::raw_motion:
        on_raw_mouse_motion(report.dx, report.dy);
        break;
    }
  }
  if (reports_lost.exchange(false, std::memory_order_relaxed)) keyboard_read_back(dpy);
}
