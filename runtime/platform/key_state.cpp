// Keyboard state read from the X display on a connection of our own.
#include "platform/key_state.h"

#include <atomic>
#include <mutex>
#include <optional>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "platform/x_connection.h"

namespace {

std::mutex state_mutex;  // the connection and the test state
std::optional<PlatformKeyState> test_state;

struct KeyboardConnection {
  Display* display = nullptr;
  bool tried = false;
  Atom caps_lock = None;
  Atom num_lock = None;
  Atom scroll_lock = None;
  // Indicator changes are reported on the connection; -1 when Xkb cannot report them.
  int xkb_event = -1;
  bool indicators_known = false;
  bool caps_lock_on = false;
  bool num_lock_on = false;
};
KeyboardConnection connection;
// The server went away under the connection: the keyboard reads as all off from then on (the
// window's own connection decides whether the process ends).
std::atomic<bool> connection_lost{false};

std::atomic<int> scroll_lock_toggle{0};
std::atomic<bool> scroll_lock_pressed{false};
std::atomic<bool> scroll_lock_toggle_known{false};

Display* keyboard_display() {
  if (!connection.tried) {
    connection.tried = true;
    Display* d = XOpenDisplay(nullptr);
    if (d) {
      platform_x_connection_survivable(d, &connection_lost);
      int major = XkbMajorVersion, minor = XkbMinorVersion;
      int opcode = 0, event_base = 0, error_base = 0;
      if (XkbQueryExtension(d, &opcode, &event_base, &error_base, &major, &minor)) {
        connection.caps_lock = XInternAtom(d, "Caps Lock", False);
        connection.num_lock = XInternAtom(d, "Num Lock", False);
        connection.scroll_lock = XInternAtom(d, "Scroll Lock", False);
        if (XkbSelectEventDetails(d, XkbUseCoreKbd, XkbIndicatorStateNotify, XkbAllIndicatorsMask,
                                  XkbAllIndicatorsMask)) {
          connection.xkb_event = event_base;
        }
      }
      connection.display = d;
    }
  }
  return connection_lost.load() ? nullptr : connection.display;
}

bool indicator_on(Display* d, Atom name) {
  Bool on = False;
  if (name == None || !XkbGetNamedIndicator(d, name, nullptr, &on, nullptr, nullptr)) return false;
  return on;
}

// Takes the connection's events; true when one reported an indicator change (always true when
// changes cannot be reported).
bool indicators_changed(Display* d) {
  bool changed = connection.xkb_event < 0;
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.type == connection.xkb_event) changed = true;
  }
  return changed;
}

// Reads Caps Lock and Num Lock from the indicators into the connection's copy.
void indicators_read(Display* d) {
  connection.caps_lock_on = indicator_on(d, connection.caps_lock);
  connection.num_lock_on = indicator_on(d, connection.num_lock);
  connection.indicators_known = true;
  // The first reading takes the indicator as it stands; presses flip it from then on.
  if (!scroll_lock_toggle_known.exchange(true))
    scroll_lock_toggle.fetch_xor(indicator_on(d, connection.scroll_lock) ? 1 : 0);
}

bool key_down(Display* d, const char (&keys)[32], KeySym sym) {
  const KeyCode code = XKeysymToKeycode(d, sym);
  return code != 0 && (keys[code / 8] >> (code % 8)) & 1;
}

}  // namespace

PlatformKeyState platform_key_state() {
  std::lock_guard lock(state_mutex);
  if (test_state) return *test_state;
  PlatformKeyState s;
  Display* d = keyboard_display();
  if (d) {
    indicators_changed(d);
    indicators_read(d);
    s.caps_lock_on = connection.caps_lock_on;
    s.num_lock_on = connection.num_lock_on;
    char keys[32] = {};
    XQueryKeymap(d, keys);
    s.scroll_lock_down = key_down(d, keys, XK_Scroll_Lock);
    s.left_shift_down = key_down(d, keys, XK_Shift_L);
    s.right_shift_down = key_down(d, keys, XK_Shift_R);
    s.left_ctrl_down = key_down(d, keys, XK_Control_L);
    s.right_ctrl_down = key_down(d, keys, XK_Control_R);
    s.left_alt_down = key_down(d, keys, XK_Alt_L);
    // AltGr (ISO_Level3_Shift) chooses characters; it is not an Alt key.
    s.right_alt_down = key_down(d, keys, XK_Alt_R);
  }
  s.scroll_lock_on = scroll_lock_toggle.load() != 0;
  return s;
}

PlatformKeyState platform_lock_toggles() {
  std::lock_guard lock(state_mutex);
  if (test_state) return *test_state;
  PlatformKeyState s;
  Display* d = keyboard_display();
  if (d) {
    if (indicators_changed(d) || !connection.indicators_known) indicators_read(d);
    s.caps_lock_on = connection.caps_lock_on;
    s.num_lock_on = connection.num_lock_on;
  }
  s.scroll_lock_on = scroll_lock_toggle.load() != 0;
  return s;
}

void platform_scroll_lock_key(bool press) {
  if (!press) {
    scroll_lock_pressed.store(false);
    return;
  }
  if (!scroll_lock_pressed.exchange(true)) scroll_lock_toggle.fetch_xor(1);
}

void platform_key_state_set_for_test(const PlatformKeyState* state) {
  std::lock_guard lock(state_mutex);
  if (state)
    test_state = *state;
  else
    test_state.reset();
}
