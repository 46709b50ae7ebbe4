// Drawing against plain memory work on the same page, measured in the same run: a filled box
// against memset, random lines against a plain clipped Bresenham loop into a byte array, flood
// fills of an open and a comb-shaped region against memset of the page, and the drawing
// language against the same segments drawn as lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "core/conv_memory.h"
#include "graphics/draw.h"
#include "graphics/draw_commands.h"
#include "screen/image.h"
#include "screen/screen_init.h"
#include "screen/screen_mode.h"
#include "strings/string_store.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
// 640 × 480 = 307,200 bytes, one byte per pixel as memset and the indexing below treat the page.
constexpr size_t kPage = size_t(kWidth) * kHeight;

// Mode 12 is set only on the first call. Every call clears the destination page to colour 0, so
// each benchmark starts on a blank page.
Image* mode12_page() {
  static bool started = false;
  if (!started) {
    conv_memory_reset();
    strings_init();
    screen_init();
    screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
    started = true;
  }
  Image* page = dest_image.get();
  std::memset(page->pixels, 0, kPage);
  return page;
}

void BM_MemsetPage(benchmark::State& state) {
  Image* page = mode12_page();
  int colour = 0;
  for (auto _ : state) {
    // ++colour & 15 cycles through 1 to 15 and then 0, so every pass writes a different value.
    std::memset(page->pixels, ++colour & 15, kPage);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemsetPage)->Repetitions(5);

void BM_BoxFillPage(benchmark::State& state) {
  Image* page = mode12_page();
  uint32_t colour = 0;
  for (auto _ : state) {
    // The corners (0, 0) and (639, 479) span the whole page, so the box fill covers all 307,200
    // pixels, as the memset baseline does.
    draw_line(0, 0, 639, 479, ++colour & 15, 0, kLineFirstGiven | kLineColourGiven | kLineBoxFill);
    benchmark::ClobberMemory();
  }
  // The last pixel of the page must hold the colour of the final pass, or the box did not reach
  // the corner.
  if (page->pixels[kPage - 1] != (colour & 15)) state.SkipWithError("the box missed the page");
}
BENCHMARK(BM_BoxFillPage)->Repetitions(5);

// 100,000 lines with ends up to half a page outside the page on every side.
struct Line {
  int32_t x1, y1, x2, y2;
};
const std::vector<Line>& random_lines() {
  static std::vector<Line> lines;
  if (lines.empty()) {
    std::mt19937 random(21);
    // The fixed seed gives both line benchmarks the same 100,000 lines on every run. The ranges
    // reach 320 pixels past each side of 0–639 and 240 past each side of 0–479.
    std::uniform_int_distribution<int32_t> x(-320, 959), y(-240, 719);
    for (int i = 0; i < 100000; ++i) lines.push_back({x(random), y(random), x(random), y(random)});
  }
  return lines;
}

void BM_RandomLines(benchmark::State& state) {
  mode12_page();
  const std::vector<Line>& lines = random_lines();
  for (auto _ : state) {
    uint32_t colour = 0;
    for (const Line& l : lines) {
      // The colour restarts at 0 on each pass and follows the same sequence as in
      // BM_PlainClippedBresenham.
      draw_line(float(l.x1), float(l.y1), float(l.x2), float(l.y2), ++colour & 15, 0,
                kLineFirstGiven | kLineColourGiven);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RandomLines)->Repetitions(5);

// The textbook loop: one error term, every pixel tested against the page.
void plain_line(uint8_t* page, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
  const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // err tracks dx + dy with dy negative. For example, (0, 0) to (3, 1) has dx 3, dy -1 and err 2,
  // and it plots (0, 0), (1, 0), (2, 1), (3, 1), stepping y only when e2 <= dx.
  int32_t err = dx + dy;
  for (;;) {
    // Every point of the line is tested, including the many points that fall outside the page.
    if (x0 >= 0 && x0 < kWidth && y0 >= 0 && y0 < kHeight) page[y0 * kWidth + x0] = colour;
    if (x0 == x1 && y0 == y1) break;
    const int32_t e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

void BM_PlainClippedBresenham(benchmark::State& state) {
  // A zeroed byte array of the page's size stands apart from the runtime's page, so this loop
  // touches no runtime state.
  std::vector<uint8_t> page(kPage);
  const std::vector<Line>& lines = random_lines();
  for (auto _ : state) {
    uint8_t colour = 0;
    for (const Line& l : lines) plain_line(page.data(), l.x1, l.y1, l.x2, l.y2, ++colour & 15);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainClippedBresenham)->Repetitions(5);

void BM_FillOpenPage(benchmark::State& state) {
  mode12_page();
  uint32_t colour = 0;
  for (auto _ : state) {
    // ++colour makes the fill colour alternate 2, 1, 2, and so on, so each pass fills a region
    // that holds the other colour; 15 is the border.
    draw_fill(320, 240, 1 + (++colour & 1), nullptr, 15, nullptr,
              kFillColourGiven | kFillBorderGiven);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillOpenPage)->Repetitions(5);

// Teeth one pixel high along the whole page, between border rows, joined at the left column.
void BM_FillComb(benchmark::State& state) {
  Image* page = mode12_page();
  // Odd rows 1 to 479 become border from column 1 to column 639. The 240 even rows stay open as
  // teeth, joined only through column 0.
  for (int32_t y = 1; y < kHeight; y += 2)
    std::memset(page->pixels + y * kWidth + 1, 15, kWidth - 1);
  uint32_t colour = 0;
  for (auto _ : state) {
    draw_fill(0, 0, 1 + (++colour & 1), nullptr, 15, nullptr, kFillColourGiven | kFillBorderGiven);
    benchmark::ClobberMemory();
  }
  // Row 478, column 639 is the far end of the last tooth, which the fill reaches only by going
  // down column 0 and along the whole row.
  if (page->pixels[(kHeight - 2) * kWidth + kWidth - 1] != 1 + (colour & 1)) {
    state.SkipWithError("the fill missed a tooth");
  }
}
BENCHMARK(BM_FillComb)->Repetitions(5);

// 10,000 moves of one to twenty pixels in the eight directions, wandering over the page, and
// the same segments as lines from the cursor.
struct Moves {
  std::string text;
  std::vector<std::pair<int32_t, int32_t>> ends;
};
const Moves& random_moves() {
  static Moves moves;
  if (moves.ends.empty()) {
    constexpr char kLetters[] = "URDLEFGH";
    // Index d selects both the letter and its step. For example, d = 4 with n = 5 appends "E5" and
    // moves x by +5 and y by -5.
    constexpr int32_t kDx[] = {0, 1, 0, -1, 1, 1, -1, -1}, kDy[] = {-1, 0, 1, 0, -1, 1, 1, -1};
    std::mt19937 random(10);
    int32_t x = 320, y = 240;
    moves.text = "BM320,240";
    for (int i = 0; i < 10000; ++i) {
      // n runs from 1 to 20. Nothing keeps the path on the page, so ends may lie outside it.
      const int d = int(random() % 8), n = int(random() % 20) + 1;
      moves.text += kLetters[d] + std::to_string(n);
      x += kDx[d] * n;
      y += kDy[d] * n;
      moves.ends.push_back({x, y});
    }
  }
  return moves;
}

void BM_DrawCommands(benchmark::State& state) {
  mode12_page();
  const Moves& moves = random_moves();
  StringDesc text{};
  // The descriptor points straight at the static string's bytes, which outlive the benchmark.
  // Nothing is copied.
  text.text = reinterpret_cast<uint8_t*>(const_cast<char*>(moves.text.data()));
  text.length = int32_t(moves.text.size());
  for (auto _ : state) {
    draw_commands(&text);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawCommands)->Repetitions(5);

void BM_SameSegmentsAsLines(benchmark::State& state) {
  Image* page = mode12_page();
  const Moves& moves = random_moves();
  for (auto _ : state) {
    page->pen_x = 320;
    // The pen is put back to (320, 240) on each pass, the point the command string moves to first
    // with "BM320,240". Unlike the other draw_line calls, the flags leave out kLineFirstGiven.
    page->pen_y = 240;
    for (const auto& [x, y] : moves.ends) {
      draw_line(0, 0, float(x), float(y), 15, 0, kLineColourGiven);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SameSegmentsAsLines)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  // All benchmarks run first, and the ratios below are printed from the times the reporter
  // collected.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  reporter.print_ratio("filled box over a mode 12 page / memset", "BM_BoxFillPage", "BM_MemsetPage",
                       1.2);
  reporter.print_ratio("100,000 random lines / plain clipped Bresenham", "BM_RandomLines",
                       "BM_PlainClippedBresenham", 1.5);
  reporter.print_ratio("fill of an open page / memset", "BM_FillOpenPage", "BM_MemsetPage", 3.0);
  reporter.print_ratio("fill of a comb / memset", "BM_FillComb", "BM_MemsetPage", 6.0);
  reporter.print_ratio("drawing language, 10,000 moves / same lines", "BM_DrawCommands",
                       "BM_SameSegmentsAsLines", 2.0);
  benchmark::Shutdown();
  return 0;
}
