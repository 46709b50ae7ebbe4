// A drawing demo in a window: every drawing operation of the runtime on a 640 x 480 screen of
// 32-bit pixels, with a title in an outline font. It ends with the end prompt; a key or the
// window's close button ends it.
// Usage: draw [FONT_FILE]   (default: DejaVu Sans of Debian's fonts-dejavu-core)
#include <pcconsole.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const char* font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kNavy = 0xFF101840;
constexpr uint32_t kYellow = 0xFFFFE040;
constexpr uint32_t kRed = 0xFFE03030;
constexpr uint32_t kGreen = 0xFF30C060;
constexpr uint32_t kCyan = 0xFF40D0E0;
constexpr uint32_t kMagenta = 0xFFD050D0;

// A tile of two rows of eight pixels, four bytes a pixel as a 32-bit image keeps them.
StringDesc* checker_tile() {
  StringDesc* tile = string_fill(2 * 8 * 4, 0);
  for (int32_t row = 0; row < 2; ++row) {
    for (int32_t x = 0; x < 8; ++x) {
      const uint32_t colour = (x / 2 + row) % 2 != 0 ? kYellow : kRed;
      for (int32_t b = 0; b < 4; ++b) tile->text[(row * 8 + x) * 4 + b] = uint8_t(colour >> (8 * b));
    }
  }
  return tile;
}

void program() {
  Routine routine;
  // The screen: an image of 32-bit pixels made the visible page.
  const int32_t screen = image_new(640, 480, 32, 1);
  screen_set(screen, 0, 0, 0, 0, kScreenModeGiven);
  colour_set(kWhite, kNavy, 0, kColourFgGiven | kColourBgGiven);
  clear_screen(0, 0, 0);
  routine.end(10);

  // The title in an outline font, centred with the width it prints at.
  const int32_t font = font_load(text(font_file), 28, text("bold"), kFontOptionsGiven);
  routine.end(20);
  if (font > 0) {
    StringDesc* title = text("Drawing with pcconsole");
    font_set(font, screen, 1);
    colour_set(kYellow, kNavy, 0, kColourFgGiven | kColourBgGiven);
    cursor_place(1, int32_t(320 - print_width(title) / 2), 0, 0, 0,
                 kCursorRowGiven | kCursorColGiven);
    print_stay(title);
    font_set(16, screen, 1);
    font_free(font);
  }
  routine.end(30);

  // Lines, a styled box outline and a filled box.
  for (int32_t i = 0; i < 8; ++i) {
    draw_line(20, 60 + 8 * float(i), 200, 140 - 8 * float(i), kCyan, 0,
              kLineFirstGiven | kLineColourGiven);
  }
  draw_line(220, 60, 300, 140, kWhite, 0xF0F0,
            kLineFirstGiven | kLineColourGiven | kLineStyleGiven | kLineBox);
  draw_line(230, 70, 290, 130, kGreen, 0, kLineFirstGiven | kLineColourGiven | kLineBoxFill);
  routine.end(40);

  // Circles: a whole one filled with a tile, an arc with its radius lines, an ellipse.
  draw_circle(380, 100, 40, kWhite, 0, 0, 0, kCircleColourGiven);
  draw_fill(380, 100, 0, checker_tile(), kWhite, nullptr, kFillTileGiven | kFillBorderGiven);
  draw_circle(480, 100, 40, kMagenta, -0.5f, -5.5f, 0,
              kCircleColourGiven | kCircleStartGiven | kCircleEndGiven);
  draw_circle(580, 100, 40, kYellow, 0, 0, 0.5f, kCircleColourGiven | kCircleAspectGiven);
  draw_fill(580, 100, kRed, nullptr, kYellow, nullptr, kFillColourGiven | kFillBorderGiven);
  routine.end(50);

  // A view with world coordinates, y upward: a sine wave of points and its axis.
  view_set(20, 170, 300, 330, 0xFF000000, kWhite, kViewFillGiven | kViewBorderGiven);
  world_set(0, -1.2f, 6.3f, 1.2f, 0);
  draw_line(0, 0, 6.3f, 0, kWhite, 0xCCCC, kLineFirstGiven | kLineColourGiven | kLineStyleGiven);
  for (int32_t i = 0; i <= 280; ++i) {
    const float x = 6.3f * float(i) / 280.0f;
    draw_point(x, std::sin(x), kGreen, kPointColourGiven);
  }
  // The point at the wave's top, in view pixels, gets a circle drawn around it.
  const float top_x = world_map(1.5708f, 0);
  const float top_y = world_map(1.0f, 1);
  world_reset();
  draw_circle(top_x, top_y, 6, kRed, 0, 0, 0, kCircleColourGiven);
  // One point of the axis is taken out again.
  draw_point_reset(140, 80, 0xFF000000, kPointColourGiven);
  view_reset();
  routine.end(60);

  // The drawing language: a star, then a square beside it filled with P.
  const std::string white = std::to_string(kWhite);
  const std::string magenta = std::to_string(kMagenta);
  draw_commands(text("BM440,320 C" + white + " TA0 U60 TA144 U60 TA288 U60 TA72 U60 TA216 U60 " +
                     "TA0 BM520,210 C" + magenta + " R60 D60 L60 U60 BF5 P" + magenta + "," +
                     magenta));
  routine.end(70);

  // A rectangle of pixels taken and put back twice: once as it was, once mixed by XOR.
  std::vector<uint8_t> block(size_t(pixels_array_bytes(PixelLayout{32, 1}, 81, 81)));
  source_set(screen);
  pixels_get(220, 60, 300, 140, block.data(), int64_t(block.size()), 0);
  pixels_put(320, 170, block.data(), int64_t(block.size()), kPutPset, kPutActionGiven);
  pixels_put(320, 260, block.data(), int64_t(block.size()), kPutXor, kPutActionGiven);
  routine.end(80);

  // An 8 x 8 sprite with a clear key colour, copied three times its size, and once more
  // mapped onto a triangle.
  const int32_t sprite = image_new(8, 8, 32, 1);
  dest_set(sprite);
  draw_line(0, 0, 7, 7, 0x00000000, 0, kLineFirstGiven | kLineColourGiven | kLineBoxFill);
  draw_circle(3.5f, 3.5f, 3, kCyan, 0, 0, 0, kCircleColourGiven);
  draw_fill(4, 4, kMagenta, nullptr, kCyan, nullptr, kFillColourGiven | kFillBorderGiven);
  dest_set(screen);
  source_set(sprite);
  image_copy(440, 360, 463, 383, 0, 0, 0, 0, kCopyDestGiven | kCopyDestSecondGiven);
  const float from[6] = {0, 0, 8, 0, 0, 8};
  const float to[6] = {500, 340, 620, 360, 520, 460};
  triangle_map(from, to, 0);
  source_set(screen);
  image_free(sprite, 1);
  routine.end(90);

  // What the pen and a pixel read back, as text on the last rows.
  colour_set(kWhite, kNavy, 0, kColourFgGiven | kColourBgGiven);
  cursor_place(27, 3, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  print_stay(string_concat(text("Pen at"), single_text(pen_get(0))));
  print_stay(string_concat(text(","), single_text(pen_get(1))));
  print_stay(text("; the filled box is "));
  print_line(text(point_get(260, 100) == int64_t(kGreen) ? "green" : "not green"));
  routine.end(100);

  end_program();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) font_file = argv[1];
  return runtime_main(argc, argv, program);
}
