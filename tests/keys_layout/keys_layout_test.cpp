// Keys of other keyboard layouts reach the key ring as code page 437: characters of its upper
// half by their bytes, dead keys composed, AltGr's third level as characters (not Alt chords),
// characters it lacks as nothing. Typed with XTest into a real window under de, fr, gb and
// us-intl on an X server of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "input/cp437.h"
#include "x_server.h"
#include "x_session.h"
// After gtest: Xlib's None and Bool macros clash with its names.
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace std::chrono_literals;

namespace {

TEST(Cp437, CharactersOfItsUpperHalfByTheirBytesOthersNone) {
  struct Case {
    uint32_t character;
    int byte;
  };
  const Case cases[] = {
      {'A', 'A'},
      {'~', '~'},
      {0x00E9, 0x82},
      {0x00E8, 0x8A},
      {0x00E4, 0x84},
      {0x00F6, 0x94},
      {0x00FC, 0x81},
      {0x00DF, 0xE1},
      {0x00F1, 0xA4},
      {0x00A3, 0x9C},
      {0x00B5, 0xE6},
      {0x00B2, 0xFD},
      {0x00A1, 0xAD},
      {0x00BF, 0xA8},
      {0x00AB, 0xAE},
      {0x00BB, 0xAF},
      {0x00B0, 0xF8},
      {0x00E6, 0x91},
      {0x00C7, 0x80},
      {0x00A0, 0xFF},
      {0x2591, 0xB0},
      {0x2580, 0xDF},
      {0x25A0, 0xFE},
      {0x00A7, 0x15},
      {0x00B6, 0x14},
      {0x03BC, 0xE6},
      {0x20A7, 0x9E},
      // Lacking: the euro, the superscript three, the currency sign, copyright; controls.
      {0x20AC, -1},
      {0x00B3, -1},
      {0x00A4, -1},
      {0x00A9, -1},
      {0x0001, -1},
      {0x007F, -1},
      {0x0080, -1},
      {0x1F600, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437_from_unicode(c.character), c.byte) << c.character;
}

// A key press as the keyboard makes it: the key that carries the keysym in the layout, with
// Shift and AltGr held for its second, third and fourth levels.
class Keyboard {
 public:
  explicit Keyboard(Display* dpy) : dpy_(dpy) {}

  bool press(const char* name) {
    const KeySym sym = XStringToKeysym(name);
    if (sym == NoSymbol) return false;
    int min = 0, max = 0;
    XDisplayKeycodes(dpy_, &min, &max);
    for (int level = 0; level < 4; ++level) {
      for (int code = min; code <= max; ++code) {
        if (XkbKeycodeToKeysym(dpy_, KeyCode(code), 0, level) != sym) continue;
        std::vector<KeyCode> held;
        if (level & 1) held.push_back(XKeysymToKeycode(dpy_, XK_Shift_L));
        if (level & 2) held.push_back(XKeysymToKeycode(dpy_, XK_ISO_Level3_Shift));
        tap(KeyCode(code), held);
        return true;
      }
    }
    return false;
  }

  // A key with the left Alt key held.
  bool press_with_alt(const char* name) {
    const KeyCode code = XKeysymToKeycode(dpy_, XStringToKeysym(name));
    if (code == 0) return false;
    tap(code, {XKeysymToKeycode(dpy_, XK_Alt_L)});
    return true;
  }

 private:
  void tap(KeyCode code, const std::vector<KeyCode>& held) {
    for (KeyCode h : held) XTestFakeKeyEvent(dpy_, h, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    for (auto h = held.rbegin(); h != held.rend(); ++h)
      XTestFakeKeyEvent(dpy_, *h, False, CurrentTime);
    XSync(dpy_, False);
  }
  Display* dpy_;
};

struct Layout {
  const char* layout;
  const char* variant;
  // Key presses, one keysym each; "Alt+x" holds the left Alt key. Ends with the letter a, so
  // that everything before it has been read once its 97 is shown.
  std::vector<std::string> keys;
  const char* read;  // the keys the program read: character bytes, 0:scan for extended codes
};

const Layout kLayouts[] = {
    {"de",
     "",
     {"adiaeresis", "odiaeresis", "udiaeresis", "ssharp", "dead_circumflex", "e", "dead_circumflex",
      "space", "at", "degree", "twosuperior", "threesuperior", "mu", "EuroSign", "section", "a"},
     "132 148 129 225 136 94 64 248 253 230 21 97"},
    {"fr",
     "",
     {"eacute", "egrave", "ccedilla", "agrave", "dead_circumflex", "o", "dead_diaeresis", "i",
      "sterling", "mu", "twosuperior", "a"},
     "130 138 135 133 147 139 156 230 253 97"},
    {"gb",
     "",
     {"sterling", "notsign", "EuroSign", "ae", "dead_acute", "e", "at", "quotedbl", "a"},
     "156 170 145 130 64 34 97"},
    {"us",
     "intl",
     {"dead_acute",
      "e",
      "dead_acute",
      "space",
      "dead_grave",
      "a",
      "dead_diaeresis",
      "u",
      "dead_tilde",
      "n",
      "adiaeresis",
      "ssharp",
      "exclamdown",
      "questiondown",
      "guillemotleft",
      "guillemotright",
      "twosuperior",
      "threesuperior",
      "ae",
      "EuroSign",
      "Alt+a",
      "a"},
     "130 39 133 129 164 132 225 173 168 174 175 253 145 0:30 97"},
};

TEST(KeysLayout, EachLayoutTypesCodePage437) {
  XServer server;
  ASSERT_TRUE(server.ok()) << "Xvfb could not be started";
  setenv("DISPLAY", server.name().c_str(), 1);
  XSession x;
  ASSERT_TRUE(x.ok());
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(std::string(layout.layout) + " " + layout.variant);
    const std::string setxkbmap =
        std::string("setxkbmap -display ") + server.name() + " " + layout.layout +
        (*layout.variant ? std::string(" -variant ") + layout.variant : std::string());
    ASSERT_EQ(system(setxkbmap.c_str()), 0);
    Process program(E2E_PROGRAM_EXE, {"keys"});
    const Window w = x.find("e2e keys", 20s);
    ASSERT_NE(w, 0u);
    XSetInputFocus(x.display(), w, RevertToParent, CurrentTime);
    XSync(x.display(), False);
    // The window takes keys once it has the focus and has shown a frame.
    Keyboard keyboard(x.display());
    ASSERT_TRUE(eventually([&] {
      if (x.title(w) != "e2e keys") return true;
      keyboard.press("space");
      return eventually([&] { return x.title(w) != "e2e keys"; }, 200ms);
    }));
    const std::string start = x.title(w);
    for (const std::string& key : layout.keys) {
      if (key.rfind("Alt+", 0) == 0)
        ASSERT_TRUE(keyboard.press_with_alt(key.c_str() + 4)) << key;
      else
        ASSERT_TRUE(keyboard.press(key.c_str())) << key;
    }
    const std::string expected = start + " " + layout.read;
    EXPECT_TRUE(eventually([&] {
      const std::string t = x.title(w);
      return t.size() >= 3 && t.compare(t.size() - 3, 3, " 97") == 0;
    }));
    EXPECT_EQ(x.title(w), expected);
    x.send_close(w);
    EXPECT_EQ(program.wait_exit(20s), 0);
  }
}

}  // namespace
