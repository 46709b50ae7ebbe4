// The window examples, built out of tree against the staged install, in a real window: the
// drawing demo and the chained pair are compared with golden frames, pixel for pixel; the mouse
// example ends its loop on the right button read through interrupt 33h. A golden frame that is
// missing or differs leaves the window's picture as <name>.actual.png in the build folder; with
// EXAMPLES_GOLDEN_WRITE=1 in the environment the test writes the golden frames instead.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "x_session.h"

namespace {

using namespace std::chrono_literals;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, rows top first
};

Picture png_read(const std::string& path) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> pixels(size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return p;
  for (uint32_t& v : pixels) v &= 0xFFFFFF;
  p.width = int(image.width);
  p.height = int(image.height);
  p.pixels = std::move(pixels);
  return p;
}

bool png_write(const std::string& path, const Picture& p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(p.width);
  image.height = png_uint_32(p.height);
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> opaque(p.pixels);
  for (uint32_t& v : opaque) v |= 0xFF000000u;
  return png_image_write_to_file(&image, path.c_str(), 0, opaque.data(), 0, nullptr) != 0;
}

std::string example(const char* way, const std::string& folder, const std::string& program) {
  return std::string(EXAMPLES_OUT) + "/" + way + "/" + folder + "/" + program;
}

// Waits until the window, width x height, shows the golden frame <name>.png (or, when asked
// to, writes it).
void expect_golden(XSession& x, Window w, const std::string& name, int width, int height) {
  const std::string golden_path = std::string(GOLDEN_DIR) + "/" + name + ".png";
  ASSERT_TRUE(eventually([&] { return x.size(w) == std::make_pair(width, height); }));
  x.move_to_origin(w);
  Picture shown{width, height, {}};
  if (std::getenv("EXAMPLES_GOLDEN_WRITE")) {
    // The picture settles first: the same pixels twice, a second apart.
    std::vector<uint32_t> before;
    ASSERT_TRUE(eventually([&] {
      before = x.pixels(w);
      std::this_thread::sleep_for(1s);
      shown.pixels = x.pixels(w);
      return !shown.pixels.empty() && shown.pixels == before;
    }));
    ASSERT_TRUE(png_write(golden_path, shown));
    return;
  }
  const Picture golden = png_read(golden_path);
  ASSERT_EQ(golden.width, width) << "no golden frame " << golden_path;
  const bool same = eventually([&] {
    shown.pixels = x.pixels(w);
    return shown.pixels == golden.pixels;
  });
  if (!same) {
    size_t differ = 0;
    for (size_t i = 0; i < shown.pixels.size() && i < golden.pixels.size(); ++i)
      differ += shown.pixels[i] != golden.pixels[i];
    png_write(name + ".actual.png", shown);
    ADD_FAILURE() << differ << " pixels differ from " << golden_path << "; the window's picture is "
                  << name << ".actual.png";
  }
}

class WindowExamples : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x.ok()) << "no X display"; }
  XSession x;
};

TEST_F(WindowExamples, DrawingDemoShowsItsGoldenFrameBuiltEitherWay) {
  for (const char* way : {"cmake", "pkgconfig"}) {
    SCOPED_TRACE(way);
    Process demo(example(way, "draw", "draw"), {});
    const Window w = x.find("Untitled", 20s);
    ASSERT_NE(w, 0u);
    expect_golden(x, w, "draw", 640, 480);
    // The end prompt takes a key and the run ends in order.
    ASSERT_TRUE(x.type_keys(w, "space"));
    EXPECT_EQ(demo.wait_exit(20s), 0);
  }
}

TEST_F(WindowExamples, ChainedProgramShowsTheFirstOnesScreenBelowItsOwnLine) {
  Process first(example("cmake", "chain", "first"), {});
  const Window w = x.find("Chain: second", 20s);
  ASSERT_NE(w, 0u) << "the second program's window never appeared";
  EXPECT_EQ(first.wait_exit(20s), 0) << "the first program ends when the second has started";
  expect_golden(x, w, "chain", 640, 400);
  x.send_close(w);
}

TEST_F(WindowExamples, MouseExampleEndsItsLoopOnTheRightButton) {
  Process mouse(example("pkgconfig", "mouse", "mouse"), {});
  const Window w = x.find("Mouse", 20s);
  ASSERT_NE(w, 0u);
  x.move_to_origin(w);
  const std::string id = std::to_string(w);
  // The right button ends the loop, and the end prompt appears on the last text row; the one
  // key typed then ends the run. Had the button gone unseen, the prompt would never appear.
  ASSERT_EQ(std::system(("xdotool mousemove --window " + std::to_string(w) + " 200 150 click 3")
                            .c_str()),
            0);
  EXPECT_TRUE(eventually([&] {
    const std::vector<uint32_t> shown = x.pixels(w);
    if (shown.size() != 640u * 480u) return false;
    for (size_t i = 640u * 464u; i < shown.size(); ++i) {
      if (shown[i] != 0) return true;
    }
    return false;
  })) << "no end prompt after the right button";
  ASSERT_TRUE(x.type_keys(w, "space"));
  EXPECT_EQ(mouse.wait_exit(20s), 0);
}

}  // namespace
