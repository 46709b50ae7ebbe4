// The clipboard, desktop capture, clicks and typing, each observed by a real X client: xclip,
// or a window of the test that records what it receives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "errors/errors.h"
#include "net/desktop.h"
#include "net/net_handles.h"
#include "platform/text_utf8.h"
#include "screen/image.h"
#include "screen/screen_init.h"
#include "support/stores_init.h"
#include "x_observer.h"

#include "support/eventually.h"

namespace {

StringDesc* bytes(const std::string& text) {
  return string_literal(text.data(), uint32_t(text.size()));
}

std::string text_of(const StringDesc* s) {
  return std::string(reinterpret_cast<const char*>(s->text), size_t(s->length));
}

// Standard output of a shell command.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string temp_file(const std::string& name, const std::string& contents) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << contents;
  return path;
}

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stores_init_for_test();
    screen_init();
    net_init();
    error_pending.store(0);
  }
  void TearDown() override {
    error_pending.store(0);
    release_temps(1, 0);
  }
};

// ---- Clipboard ----

TEST_F(DesktopTest, ClipboardTextReachesOtherClients) {
  clipboard_set(bytes(std::string("Hello, clipboard \xe9\0hidden", 25)));
  const std::string targets = run("xclip -selection clipboard -o -t TARGETS");
  EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
  EXPECT_EQ(run("xclip -selection clipboard -o -t UTF8_STRING"), "Hello, clipboard \xc3\xa9");
  EXPECT_EQ(run("xclip -selection clipboard -o -t STRING"), "Hello, clipboard \xe9");
  EXPECT_EQ(text_of(clipboard_get()), "Hello, clipboard \xe9");

  clipboard_set(bytes("second"));
  EXPECT_EQ(run("xclip -selection clipboard -o"), "second");
  EXPECT_EQ(text_of(clipboard_get()), "second");
}

TEST_F(DesktopTest, ClipboardReadsTextSetByAnotherClient) {
  const std::string small = temp_file("clip_small", "caf\xc3\xa9 from xclip");
  ASSERT_EQ(std::system(("xclip -selection clipboard -i " + small).c_str()), 0);
  EXPECT_TRUE(eventually([] { return text_of(clipboard_get()) == "caf\xe9 from xclip"; }))
      << text_of(clipboard_get());

  // A text this long arrives in pieces.
  std::string large(1'500'000, ' ');
  for (size_t i = 0; i < large.size(); ++i) large[i] = char('a' + i * 7 % 26);
  const std::string large_path = temp_file("clip_large", large);
  ASSERT_EQ(std::system(("xclip -selection clipboard -i " + large_path).c_str()), 0);
  std::string got;
  EXPECT_TRUE(eventually([&] { return (got = text_of(clipboard_get())).size() == large.size(); }))
      << got.size();
  EXPECT_TRUE(got == large);
  release_temps(1, 0);

  // Taking the clipboard back ends the xclip that served it.
  clipboard_set(bytes("ours again"));
  EXPECT_EQ(run("xclip -selection clipboard -o"), "ours again");
}

// Larger than the biggest request the server takes (16 MiB with big requests), so it can only
// reach another client in pieces.
TEST_F(DesktopTest, ClipboardServesATextLargerThanOneRequest) {
  std::string large(17u << 20, ' ');
  for (size_t i = 0; i < large.size(); ++i) large[i] = char(i % 61 == 0 ? 0xE9 : 'a' + i % 26);
  clipboard_set(bytes(large));
  EXPECT_TRUE(run("xclip -selection clipboard -o -t STRING") == large);
  const std::string utf8 = run("xclip -selection clipboard -o -t UTF8_STRING");
  EXPECT_EQ(utf8.size(), large.size() + (large.size() + 60) / 61);
  EXPECT_TRUE(utf8 == latin1_to_utf8(large));
  // A reader that gives up halfway leaves the clipboard working for the next one.
  EXPECT_EQ(run("xclip -selection clipboard -o -t STRING | head -c 3"), std::string("\xe9") + "bc");
  clipboard_set(bytes("small again"));
  EXPECT_EQ(run("xclip -selection clipboard -o"), "small again");
}

// Bytes that are not UTF-8, offered as UTF-8 by another client, each read as one "?".
TEST_F(DesktopTest, ClipboardReadsBrokenUtf8ByteByByte) {
  struct Case {
    std::string offered;
    std::string read;
  };
  const Case cases[] = {
      {"caf\xe9 au lait", "caf? au lait"},
      {std::string("over\xc0\x80long NUL", 14), "over??long NUL"},
  };
  for (const Case& c : cases) {
    const std::string path = temp_file("clip_broken", c.offered);
    ASSERT_EQ(std::system(("xclip -selection clipboard -t UTF8_STRING -i " + path).c_str()), 0);
    std::string got;
    EXPECT_TRUE(eventually([&] { return (got = text_of(clipboard_get())) == c.read; })) << got;
    release_temps(1, 0);
  }
  // Taking the clipboard back ends the last xclip.
  clipboard_set(bytes("ours"));
  EXPECT_EQ(run("xclip -selection clipboard -o"), "ours");
}

TEST_F(DesktopTest, ImageOnTheClipboardReadsAsEmpty) {
  const std::string png = temp_file("clip.png", "\x89PNG\r\n\x1a\n not really an image");
  ASSERT_EQ(std::system(("xclip -selection clipboard -t image/png -i " + png).c_str()), 0);
  ASSERT_TRUE(eventually([] {
    return run("xclip -selection clipboard -o -t TARGETS").find("image/png") != std::string::npos;
  }));
  EXPECT_EQ(clipboard_get()->length, 0);
  clipboard_set(bytes("text"));
  EXPECT_EQ(text_of(clipboard_get()), "text");
}

// ---- Capture ----

constexpr unsigned long kPatch = 0xFF8040;
constexpr uint32_t kPatchPixel = 0xFFFF8040;

uint32_t pixel_at(int32_t handle, int x, int y) {
  const Image* image = image_at(-handle);
  return reinterpret_cast<const uint32_t*>(image->pixels)[y * image->width + x];
}

TEST_F(DesktopTest, CaptureWithCornersBeyondTheDesktopTakesItWhole) {
  XObserver patch(100, 50, 64, 32, kPatch);
  ASSERT_TRUE(patch.ready());
  const int width = DisplayWidth(patch.display(), DefaultScreen(patch.display()));
  const int height = DisplayHeight(patch.display(), DefaultScreen(patch.display()));

  const int32_t corners = desktop_capture(-10, -10, 99999, 99999, true);
  ASSERT_LT(corners, -1);
  const Image* image = image_at(-corners);
  EXPECT_EQ(image->mode, 32);
  EXPECT_EQ(image->width, width);
  EXPECT_EQ(image->height, height);
  EXPECT_EQ(pixel_at(corners, 100, 50), kPatchPixel);
  EXPECT_EQ(pixel_at(corners, 163, 81), kPatchPixel);
  EXPECT_NE(pixel_at(corners, 164, 81), kPatchPixel);
  EXPECT_NE(pixel_at(corners, 99, 50), kPatchPixel);
  const auto* pixels = reinterpret_cast<const uint32_t*>(image->pixels);
  size_t transparent = 0;
  for (int i = 0; i < width * height; ++i) transparent += (pixels[i] >> 24) != 0xFF;
  EXPECT_EQ(transparent, 0u);

  const int32_t whole = desktop_capture(0, 0, 0, 0, false);
  ASSERT_LT(whole, -1);
  ASSERT_NE(whole, corners);
  EXPECT_EQ(image_at(-whole)->width, width);
  EXPECT_EQ(image_at(-whole)->height, height);
  EXPECT_EQ(std::memcmp(image_at(-whole)->pixels, image->pixels, size_t(width) * height * 4), 0);
}

TEST_F(DesktopTest, CaptureCornersAreClampedToTheDesktop) {
  XObserver patch(100, 50, 64, 32, kPatch);
  ASSERT_TRUE(patch.ready());
  const int width = DisplayWidth(patch.display(), DefaultScreen(patch.display()));
  const int height = DisplayHeight(patch.display(), DefaultScreen(patch.display()));

  const int32_t inner = desktop_capture(100, 50, 163, 81, true);
  ASSERT_LT(inner, -1);
  EXPECT_EQ(image_at(-inner)->width, 64);
  EXPECT_EQ(image_at(-inner)->height, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) ASSERT_EQ(pixel_at(inner, x, y), kPatchPixel) << x << "," << y;
  }

  const int32_t corner = desktop_capture(width - 10, height - 4, 5000, 5000, true);
  ASSERT_LT(corner, -1);
  EXPECT_EQ(image_at(-corner)->width, 10);
  EXPECT_EQ(image_at(-corner)->height, 4);

  // Corners that leave nothing to capture make no image.
  EXPECT_EQ(desktop_capture(10, 10, 5, 5, true), 0);
  EXPECT_EQ(error_pending.load(), 5u);
}

TEST_F(DesktopTest, CaptureCornersAtTheExtremes) {
  XObserver patch(100, 50, 64, 32, kPatch);
  ASSERT_TRUE(patch.ready());
  const int width = DisplayWidth(patch.display(), DefaultScreen(patch.display()));
  const int height = DisplayHeight(patch.display(), DefaultScreen(patch.display()));
  constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;

  const int32_t whole = desktop_capture(kMin, kMin, kMax, kMax, true);
  ASSERT_LT(whole, -1);
  EXPECT_EQ(image_at(-whole)->width, width);
  EXPECT_EQ(image_at(-whole)->height, height);
  EXPECT_EQ(pixel_at(whole, 100, 50), kPatchPixel);

  // Corners that leave nothing to capture: error 5 and no image, however far apart they are.
  struct Corners {
    int32_t x1, y1, x2, y2;
  };
  const Corners none[] = {
      {kMax, 0, kMin, 10}, {0, kMax, 10, kMin},  {kMax, kMax, kMin, kMin}, {kMin, 0, kMin, 10},
      {0, 0, -1, 10},      {width, 0, kMax, 10}, {0, height, 10, kMax},    {5, 5, 4, 9},
  };
  for (const Corners& c : none) {
    EXPECT_EQ(desktop_capture(c.x1, c.y1, c.x2, c.y2, true), 0)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ(error_pending.load(), 5u) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    error_pending.store(0);
  }

  const int32_t pixel = desktop_capture(width - 1, height - 1, kMax, kMax, true);
  ASSERT_LT(pixel, -1);
  EXPECT_EQ(image_at(-pixel)->width, 1);
  EXPECT_EQ(image_at(-pixel)->height, 1);
}

// ---- Clicks and typing ----

TEST_F(DesktopTest, ClickLandsWhereAsked) {
  XObserver target(200, 150, 100, 100, 0x204080);
  ASSERT_TRUE(target.ready());
  target.input_events();
  desktop_click(250, 170);
  const std::vector<XEvent> events = target.input_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, ButtonPress);
  EXPECT_EQ(events[1].type, ButtonRelease);
  for (const XEvent& e : events) {
    EXPECT_EQ(e.xbutton.button, 1u);
    EXPECT_EQ(e.xbutton.x_root, 250);
    EXPECT_EQ(e.xbutton.y_root, 170);
    EXPECT_EQ(e.xbutton.x, 50);
    EXPECT_EQ(e.xbutton.y, 20);
  }
}

TEST_F(DesktopTest, TypedBytesPressTheirKeys) {
  XObserver target(10, 10, 50, 50, 0x408020);
  ASSERT_TRUE(target.ready());
  target.input_events();
  struct Case {
    std::string bytes;
    const char* keys;
  };
  const Case cases[] = {
      {std::string("\0H", 2), "+Up -Up "},
      {"\x03", "+Control_L +^c -^c -^Control_L "},
      {"\x1a", "+Control_L +^z -^z -^Control_L "},
      {std::string("\0\x0f", 2), "+Shift_L +Tab -Tab -Shift_L "},
      {std::string("\0K\0M\0P\0R\0G\0S\0O\0Q\0I", 18),
       "+Left -Left +Right -Right +Down -Down +Insert -Insert +Home -Home +Delete -Delete "
       "+End -End +Next -Next +Prior -Prior "},
      {"\t\b\r", "+Tab -Tab +BackSpace -BackSpace +Return -Return "},
      {"A", "+Shift_L +a -a -Shift_L "},
      // Escape, bytes above 126, unknown scan codes and a final 0 send nothing.
      {std::string("\x1b\x7f\xc8\0c\0", 6), ""},
  };
  for (const Case& c : cases) {
    desktop_type(bytes(c.bytes));
    EXPECT_EQ(target.key_trace(target.input_events()), c.keys);
  }
  desktop_type(bytes("Hi, you! ~{}|\"<?>"));
  EXPECT_EQ(target.typed_text(target.input_events()), "Hi, you! ~{}|\"<?>");
}

}  // namespace
