// Keys through Xlib's local input method: the compose table of the C.UTF-8 locale, no input
// method server (the result must not depend on which one a desktop runs).
#include "display/window_compose.h"

#include <X11/Xutil.h>

#include <clocale>

namespace {

bool locale_ready = false;  // set before the threads, read by the window thread afterwards
XIM input_method = nullptr;
XIC input_context = nullptr;
Window input_window = 0;  // the window the context filters for

// The first character of UTF-8 text, 0 when there is none or it is malformed.
uint32_t first_character(const unsigned char* text, int length) {
  if (length < 1) return 0;
  const unsigned char lead = text[0];
  if (lead < 0x80) return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || extra >= length || lead >= 0xF8) return 0;
  uint32_t c = lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
    c = c << 6 | (text[i] & 0x3F);
  }
  return c;
}

// Latin-1 keysyms are their characters; Unicode keysyms carry theirs above 0x1000000. Control
// characters come from the plain lookup's text.
uint32_t keysym_character(KeySym sym, const char* text, int length) {
  if (length >= 1 && (static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7F))
    return static_cast<unsigned char>(text[0]);
  if (sym >= 0x20 && sym <= 0xFF && sym != 0x7F) return uint32_t(sym);
  if ((sym & 0xFF000000UL) == 0x01000000UL) return uint32_t(sym & 0x00FFFFFFUL);
  return 0;
}

}  // namespace

void window_compose_prepare() {
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) return;
  if (!XSupportsLocale()) {
    std::setlocale(LC_CTYPE, "C");
    return;
  }
  XSetLocaleModifiers("@im=none");
  locale_ready = true;
}

void window_compose_open(Display* display, Window window) {
  if (!locale_ready || !display || !window || input_context) return;
  input_method = XOpenIM(display, nullptr, nullptr, nullptr);
  if (!input_method) return;
  input_context = XCreateIC(input_method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                            XNClientWindow, window, XNFocusWindow, window, nullptr);
  if (!input_context) return;
  input_window = window;
  XSetICFocus(input_context);
}

bool window_key_text(XKeyEvent& key, KeySym* sym, uint32_t* character) {
  *sym = NoSymbol;
  *character = 0;
  if (key.type == KeyPress && input_context) {
    // The context filters the keys of the window it was made for, whichever window (full
    // screen has one of its own) the key came to.
    XEvent event{};
    event.xkey = key;
    event.xkey.window = input_window;
    if (XFilterEvent(&event, None)) {
      // A finished sequence hands its result back as a press of key code 0.
      if (event.xkey.keycode != 0) return false;
      key.keycode = 0;
    }
    unsigned char text[32];
    Status status = 0;
    const int length = Xutf8LookupString(input_context, &key, reinterpret_cast<char*>(text),
                                         int(sizeof text), sym, &status);
    if (status != XLookupKeySym && status != XLookupBoth) *sym = NoSymbol;
    if (status == XLookupChars || status == XLookupBoth)
      *character = first_character(text, length < int(sizeof text) ? length : 0);
    return true;
  }
  char text[8];
  const int length = XLookupString(&key, text, sizeof text, sym, nullptr);
  *character = keysym_character(*sym, text, length);
  return true;
}
