// Flood fill: regions bounded by the border colour and the view, tiles laid out by mode, the
// legacy rules for borders and start points, and a maze far larger than any stack.
#include <utility>
#include <vector>

#include "graphics/draw.h"
#include "graphics/view_world.h"
#include "graphics_fixture.h"

namespace {

void box(float x1, float y1, float x2, float y2, uint32_t colour) {
  draw_line(x1, y1, x2, y2, colour, 0, kLineFirstGiven | kLineColourGiven | kLineBox);
}

void fill(float x, float y, uint32_t colour, uint32_t border) {
  draw_fill(x, y, colour, nullptr, border, nullptr, kFillColourGiven | kFillBorderGiven);
}

void fill_tile(float x, float y, const std::string& tile, int32_t more = 0, uint32_t border = 0,
               const std::string& background = "") {
  const StringDesc t = text_of(tile), b = text_of(background);
  draw_fill(x, y, 0, &t, border, &b, kFillTileGiven | more);
}

TEST_F(GraphicsTest, FillPaintsTheRegionUpToTheBorderAndNothingElse) {
  Image* img = use_mode(12);
  box(10, 10, 20, 15, 4);
  draw_point(14, 12, 9, kPointColourGiven);  // another colour inside: painted over
  draw_point(15, 13, 2, kPointColourGiven);  // the fill colour inside: part of the region
  draw_point(30, 30, 2, kPointColourGiven);  // outside: stays
  // Border defaults to the fill colour.
  draw_fill(12, 12, 4, nullptr, 0, nullptr, kFillColourGiven);
  EXPECT_EQ(count(img, 4), 11 * 6);
  EXPECT_EQ(px(img, 30, 30), 2u);
  EXPECT_EQ(img->pen_x, 12);
  EXPECT_EQ(img->last_draw_colour, 4u);
  // With another border the region passes through pixels of the fill colour.
  clear_pixels(img);
  box(10, 10, 20, 15, 4);
  draw_line(15, 11, 15, 14, 2, 0, kLineFirstGiven | kLineColourGiven);
  fill(12, 12, 2, 4);
  EXPECT_EQ(count(img, 2), 9 * 4);
  EXPECT_EQ(count(img, 4), 2 * 11 + 2 * 4);
  // No colour: fg.
  clear_pixels(img);
  box(10, 10, 20, 15, 15);
  draw_fill(12, 12, 0, nullptr, 0, nullptr, 0);
  EXPECT_EQ(count(img, 15), 11 * 6);
}

TEST_F(GraphicsTest, FillStartingOnTheBorderOrOutsideTheViewDoesNothing) {
  Image* img = use_mode(13);
  box(10, 10, 20, 15, 4);
  fill(10, 12, 7, 4);
  fill(400, 12, 7, 4);
  EXPECT_EQ(count(img, 7), 0);
  EXPECT_EQ(take_error(), 0u);
  // The view bounds the region as a border would.
  view_set(0, 0, 49, 39, 0, 0, kViewScreen);
  fill(100, 100, 7, 4);
  EXPECT_EQ(count(img, 7), 0);
  fill(30, 30, 7, 4);
  EXPECT_EQ(count(img, 7), 50 * 40 - 11 * 6);
}

TEST_F(GraphicsTest, TilesFollowTheLayoutOfEachMode) {
  struct Case {
    int32_t mode;
    std::string tile;
    const char* rows;  // 8 pixels of rows 0 and 1 of the pattern
  };
  const Case cases[] = {
      // Planes one byte each: plane p is bit p of the colour.
      {12, std::string("\xF0\x00\x00\x01\x0F\x0F\x00\x00", 8), "1111...8\n....3333\n"},
      {9, std::string("\x81\x81\x81\x81\x00\x00\xFF\x00", 8), "f......f\n44444444\n"},
      {13, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x0a\x0a\x0a\x0a\x00\x00\x00\x00", 16),
       "12345678\naaaa....\n"},
      // Four 2-bit pixels to a byte, repeated.
      {1, std::string("\x1B\xC0", 2), ".123.123\n3...3...\n"},
      {2, std::string("\xA5\x0F", 2), "1.1..1.1\n....1111\n"},
  };
  for (const Case& c : cases) {
    Image* img = use_mode(c.mode);
    box(0, 0, 33, 9, 1);
    // Tiles are anchored to the image: rows 2 and 3 of the image take pattern rows 0 and 1.
    fill_tile(3, 3, c.tile, kFillBorderGiven, 1);
    EXPECT_EQ(art(img, 8, 2, 15, 3), c.rows) << c.mode;
    EXPECT_EQ(art(img, 16, 4, 23, 5), c.rows) << c.mode;
    EXPECT_EQ(take_error(), 0u);
  }
}

TEST_F(GraphicsTest, TileFillsAnAreaAlreadyHoldingItsPatternAndChecksItsSize) {
  Image* img = use_mode(12);
  const std::string tile("\xFF\x00\x00\x00\x00\x00\x00\x00", 8);  // rows: colour 1, colour 0
  box(0, 0, 40, 20, 15);
  fill_tile(5, 5, tile);  // border: fg, 15
  // The same pattern again, from the other side of a line drawn across it: the background
  // tile says the region may hold the pattern, and the fill goes through it.
  draw_line(20, 1, 20, 19, 0, 0, kLineFirstGiven | kLineColourGiven);
  fill_tile(30, 5, tile, kFillBackgroundGiven, 0, std::string("\xFF\x00\x00\x00", 4));
  EXPECT_EQ(count(img, 1), 39 * 9);  // rows 2, 4, ... 18 inside the box
  EXPECT_EQ(take_error(), 0u);
  // 0 rows and 65 rows are refused; 64 rows are fine.
  fill_tile(5, 5, "");
  EXPECT_EQ(take_error(), 5u);
  fill_tile(5, 5, std::string(4 * 64 + 1, '\x01'));
  EXPECT_EQ(take_error(), 5u);
  fill_tile(5, 5, std::string(4 * 64, '\x01'));
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(GraphicsTest, FillBlendsOn32BitImagesAndTilesThemWithWholeColours) {
  Image* img = use_mode(32, 20, 10);
  box(0, 0, 19, 9, 0xFFFF0000);
  draw_fill(5, 5, 0x80FFFFFF, nullptr, 0xFFFF0000, nullptr, kFillColourGiven | kFillBorderGiven);
  EXPECT_EQ(px(img, 5, 5) & 0xFFFFFF, 0x7F7F7Fu);
  EXPECT_EQ(px(img, 0, 0), 0xFFFF0000u);
  std::string tile(32, '\0');
  tile[4] = '\x11', tile[5] = '\x22', tile[6] = '\x33', tile[7] = '\xFF';  // column 1
  fill_tile(5, 5, tile, kFillBorderGiven, 0xFFFF0000);
  EXPECT_EQ(px(img, 9, 4), 0xFF332211u);
  EXPECT_EQ(px(img, 10, 4) & 0xFFFFFF, 0x7F7F7Fu);  // transparent tile pixel: as it was
}

// A serpentine maze over a 4096 x 4096 image: one corridor of 8 million pixels.
TEST_F(GraphicsTest, FillsAHugeMazeWithoutRecursion) {
  Image* img = use_mode(256, 4096, 4096);
  for (int32_t y = 1; y < 4096; y += 2) {
    // Walls on odd rows, open at alternate ends.
    const float gap = (y / 2) % 2 ? 0 : 4095;
    draw_line(0, float(y), 4095, float(y), 9, 0, kLineFirstGiven | kLineColourGiven);
    draw_point(gap, float(y), 0, kPointColourGiven);
  }
  fill(0, 0, 7, 9);
  EXPECT_EQ(count(img, 7), 2048 * 4096 + 2048);
  EXPECT_EQ(count(img, 0), 0);
}

}  // namespace

// Rows as wide as the image are taken in blocks of rows read as one run of bytes: a border
// pixel at either end of a row, or in the first or last row of a block, must stop the block
// at that row, in both directions.
TEST_F(GraphicsTest, FillOfWholeRowsStopsAtEveryBorderPixel) {
  struct Case {
    int32_t top_line, bottom_line;  // rows filled with border, -1 or 480 for none
    int32_t dot_x, dot_y;           // one more border pixel inside the region
  };
  const Case cases[] = {
      {-1, 480, 0, 239},    {-1, 480, 639, 241}, {-1, 480, 639, 238},  {-1, 480, 0, 242},
      {-1, 480, 0, 0},      {-1, 480, 639, 479}, {100, 400, 0, 244},   {100, 400, 639, 272},
      {100, 400, 639, 208}, {230, 250, 0, 245},  {238, 242, 639, 241}, {239, 241, 639, 240},
  };
  Image* img = use_mode(12);
  for (const Case& k : cases) {
    clear_pixels(img);
    if (k.top_line >= 0)
      draw_line(0, float(k.top_line), 639, float(k.top_line), 4, 0,
                kLineFirstGiven | kLineColourGiven);
    if (k.bottom_line < 480)
      draw_line(0, float(k.bottom_line), 639, float(k.bottom_line), 4, 0,
                kLineFirstGiven | kLineColourGiven);
    draw_point(float(k.dot_x), float(k.dot_y), 4, kPointColourGiven);
    fill(320, 240, 2, 4);
    EXPECT_EQ(count(img, 2), (k.bottom_line - k.top_line - 1) * 640 - 1)
        << k.top_line << " " << k.bottom_line << " " << k.dot_x << " " << k.dot_y;
    EXPECT_EQ(px(img, k.dot_x, k.dot_y), 4u);
  }
}

// Spans wider than the row they were found from send the scan back to that row beyond it, on
// either side; spans ending at the view's edges stop there. '#' is the border, pixels outside
// the view stay as they are.
TEST_F(GraphicsTest, FillLooksBackPastWiderSpansAndStopsAtTheViewEdges) {
  struct Case {
    int32_t vx1, vy1, vx2, vy2;  // the view
    int32_t x, y;                // the start
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      // Pockets hanging from the wide top row on both sides of the column the fill came up.
      {0, 0, 11, 5, 6, 2,
       "............\n"
       "#.####.##.##\n"
       "#.#..#.#...#\n"
       "###..###...#\n"
       "############\n"
       "............\n",
       "222222222222\n"
       "424444244244\n"
       "424..4242224\n"
       "444..4442224\n"
       "444444444444\n"
       "............\n"},
      {0, 0, 11, 5, 5, 3,
       ".#..#..#..#.\n"
       "............\n"
       "####.##.####\n"
       "#..#....#..#\n"
       "####.##.##.#\n"
       "#..........#\n",
       "242242242242\n"
       "222222222222\n"
       "444424424444\n"
       "4..422224224\n"
       "444424424424\n"
       "422222222224\n"},
      {2, 1, 9, 5, 5, 5,
       "............\n"
       "............\n"
       "..#######...\n"
       "............\n"
       "...#######..\n"
       "............\n",
       "............\n"
       "..22222222..\n"
       "..44444442..\n"
       "..22222222..\n"
       "..24444444..\n"
       "..22222222..\n"},
  };
  for (const Case& k : cases) {
    Image* img = use_mode(13, 12, 6);
    const char* p = k.before;
    for (int32_t y = 0; y < 6; ++y, ++p) {
      for (int32_t x = 0; x < 12; ++x, ++p) img->pixels[y * 12 + x] = *p == '#' ? 4 : 0;
    }
    view_set(float(k.vx1), float(k.vy1), float(k.vx2), float(k.vy2), 0, 0, kViewScreen);
    fill(float(k.x), float(k.y), 2, 4);
    EXPECT_EQ(art(img, 0, 0, 11, 5), k.after) << k.before;
  }
}

// Rows are read sixty-four pixels at a time, lined up with the view's left edge, and runs of
// border four such words at a time: views and images of every width around those sizes, rows
// whose last word would reach past the end of the image, long border lines with gaps and
// scattered border pixels, on byte and 32-bit images, each checked against a plain
// breadth-first fill.
TEST_F(GraphicsTest, FillMatchesAPlainFillAcrossWordsOfPixels) {
  struct Case {
    int32_t mode, width, height;
    int32_t vx1, vy1, vx2, vy2;  // the view; vx2 < 0 for none
    int32_t scatter;             // one pixel in scatter is border
  };
  const Case cases[] = {
      {13, 63, 20, 0, 0, -1, 0, 9},      {13, 64, 20, 0, 0, -1, 0, 9},
      {13, 65, 21, 0, 0, -1, 0, 7},      {13, 200, 30, 0, 0, -1, 0, 11},
      {13, 300, 25, 3, 2, 290, 24, 13},  {13, 320, 40, 70, 1, 319, 39, 40},
      {256, 513, 17, 0, 0, -1, 0, 1000}, {256, 129, 33, 1, 0, 128, 32, 5},
      {32, 130, 20, 0, 0, -1, 0, 9},     {32, 200, 15, 5, 1, 190, 14, 23},
  };
  const uint32_t border_colour = 4, fill_colour = 7;
  for (const Case& k : cases) {
    Image* img = use_mode(k.mode, k.width, k.height);
    const uint32_t border = k.mode == 32 ? 0xFF000004u : border_colour;
    const uint32_t filled = k.mode == 32 ? 0xFF000007u : fill_colour;
    if (k.mode == 32) img->blend_off = 1;
    uint32_t seed = uint32_t(k.width * 7919 + k.height);
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    auto put = [&](int32_t x, int32_t y, uint32_t v) {
      const size_t o = size_t(y) * k.width + x;
      if (k.mode == 32) {
        reinterpret_cast<uint32_t*>(img->pixels)[o] = v;
      } else {
        img->pixels[o] = uint8_t(v);
      }
    };
    for (int32_t y = 0; y < k.height; ++y) {
      // Every fourth row a border line with a few gaps; elsewhere scattered border pixels.
      const bool line = y % 4 == 3;
      for (int32_t x = 0; x < k.width; ++x) {
        const bool is_border = line ? next() % 97 != 0 : next() % uint32_t(k.scatter) == 0;
        put(x, y, is_border ? border : (k.mode == 32 ? 0xFF000000u : 0u));
      }
    }
    if (k.vx2 >= 0) {
      view_set(float(k.vx1), float(k.vy1), float(k.vx2), float(k.vy2), 0, 0, kViewScreen);
    }
    const std::vector<uint32_t> before = [&] {
      std::vector<uint32_t> v;
      for (int32_t y = 0; y < k.height; ++y) {
        for (int32_t x = 0; x < k.width; ++x) v.push_back(px(img, x, y));
      }
      return v;
    }();
    const int32_t cx1 = img->clip_x1, cy1 = img->clip_y1, cx2 = img->clip_x2, cy2 = img->clip_y2;
    // Several starts, each filling from the picture as the previous fills left it.
    std::vector<uint8_t> region(before.size(), 0);
    std::vector<uint32_t> expected = before;
    for (int32_t start = 0; start < 4; ++start) {
      const int32_t sx = cx1 + int32_t(next() % uint32_t(cx2 - cx1 + 1));
      const int32_t sy = cy1 + int32_t(next() % uint32_t(cy2 - cy1 + 1));
      std::vector<std::pair<int32_t, int32_t>> queue;
      std::vector<uint8_t> seen(before.size(), 0);
      auto visit = [&](int32_t x, int32_t y) {
        if (x < cx1 || x > cx2 || y < cy1 || y > cy2) return;
        const size_t o = size_t(y) * k.width + x;
        if (seen[o] || expected[o] == border) return;
        seen[o] = 1;
        queue.push_back({x, y});
      };
      visit(sx, sy);
      for (size_t i = 0; i < queue.size(); ++i) {
        const auto [x, y] = queue[i];
        visit(x - 1, y), visit(x + 1, y), visit(x, y - 1), visit(x, y + 1);
      }
      for (const auto& [x, y] : queue) expected[size_t(y) * k.width + x] = filled;
      draw_fill(float(sx - img->view_origin_x), float(sy - img->view_origin_y), filled, nullptr,
                border, nullptr, kFillColourGiven | kFillBorderGiven);
    }
    int64_t wrong = 0;
    for (int32_t y = 0; y < k.height; ++y) {
      for (int32_t x = 0; x < k.width; ++x)
        wrong += px(img, x, y) != expected[size_t(y) * k.width + x];
    }
    EXPECT_EQ(wrong, 0) << k.mode << " " << k.width << "x" << k.height;
    EXPECT_EQ(take_error(), 0u);
  }
}
