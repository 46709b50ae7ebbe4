// Frame building against plain memory work on the same page, measured in the same run:
// an unchanged mode 12 page against comparing its bytes and palette, a full rebuild against a
// plain palette expansion, and the blink frame of a full text page.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "core/conv_memory.h"
#include "core/run_state.h"
#include "display/frame_build.h"
#include "display/frame_ring.h"
#include "screen/image.h"
#include "screen/screen_init.h"
#include "screen/screen_mode.h"
#include "strings/string_store.h"

namespace {

// 307,200 pixels, and the code indexes the page with one byte per pixel.
constexpr size_t kPixels = 640 * 480;

// The runtime is started once, guarded by the static flag. Each call then sets the mode and resets
// the frame ring and the frame builder, so every benchmark starts with no frame built.
void start_screen(int32_t mode) {
  static bool started = false;
  if (!started) {
    conv_memory_reset();
    strings_init();
    screen_init();
    started = true;
  }
  screen_set(mode, 0, 0, 0, 0, kScreenModeGiven);
  frame_ring_reset();
  frame_build_reset();
}

// A mode 12 page with every colour in use.
Image* mode12_page() {
  start_screen(12);
  Image* page = visible_image.get();
  // Colour (i * 7 + row) & 15 is spread across all 16 colours. For example, i = 641 is row 1, and
  // (4487 + 1) & 15 = 8.
  for (size_t i = 0; i < kPixels; ++i) page->pixels[i] = uint8_t((i * 7 + i / 640) & 15);
  // One frame is built and the older ones superseded, so the timed builds have this page as the
  // previous frame to compare against.
  build_frame();
  frame_ring_supersede_older();
  return page;
}

void BM_BuildUnchangedMode12(benchmark::State& state) {
  mode12_page();
  const int32_t before = newest_slot.load();
  for (auto _ : state) build_frame();
  // If an unchanged page produced a new newest_slot, the run would be timing real rebuilds, so it
  // is marked as an error.
  if (newest_slot.load() != before) state.SkipWithError("a frame was built");
}
BENCHMARK(BM_BuildUnchangedMode12)->Repetitions(5);

void BM_CompareMode12PageAndPalette(benchmark::State& state) {
  const Image* page = mode12_page();
  std::vector<uint8_t> copy(page->pixels, page->pixels + kPixels);
  // 16 entries of 4 bytes each, which is the 64 compared below.
  std::vector<uint32_t> palette(page->palette->entry, page->palette->entry + 16);
  for (auto _ : state) {
    // The two results are OR-ed so both comparisons count as used and neither can be skipped.
    benchmark::DoNotOptimize(std::memcmp(page->pixels, copy.data(), kPixels) |
                             std::memcmp(page->palette->entry, palette.data(), 64));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CompareMode12PageAndPalette)->Repetitions(5);

void BM_RebuildMode12(benchmark::State& state) {
  Image* page = mode12_page();
  for (auto _ : state) {
    // Pixel 0 starts at colour 0 and toggles between 0 and 1, so every build sees a page that
    // differs from the previous frame.
    page->pixels[0] ^= 1;
    build_frame();
    frame_ring_supersede_older();
  }
}
BENCHMARK(BM_RebuildMode12)->Repetitions(5);

void BM_ExpandMode12Palette(benchmark::State& state) {
  const Image* page = mode12_page();
  std::vector<uint32_t> frame(kPixels);
  for (auto _ : state) {
    const uint32_t* palette = page->palette->entry;
    // The baseline does only the palette lookup per pixel, with no comparison and no frame ring.
    for (size_t i = 0; i < kPixels; ++i) frame[i] = palette[page->pixels[i]];
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ExpandMode12Palette)->Repetitions(5);

// A full 80 x 25 page, a tenth of it blinking, with the cursor shown.
Image* text_page() {
  start_screen(0);
  Image* page = visible_image.get();
  for (int32_t i = 0; i < 80 * 25; ++i) {
    // Each of the 2000 cells is a byte pair: a character code from 33 to 122, then an attribute
    // byte, 0x9E for every tenth cell and 0x17 for the rest.
    page->pixels[i * 2] = uint8_t(33 + i % 90);
    page->pixels[i * 2 + 1] = uint8_t(i % 10 == 0 ? 0x9E : 0x17);
  }
  page->cursor_shown = 1;
  page->cursor_start_line = 6;
  page->cursor_end_line = 7;
  build_frame();
  frame_ring_supersede_older();
  return page;
}

void BM_TextBlinkFrame(benchmark::State& state) {
  text_page();
  for (auto _ : state) {
    // Each build sees frame_attempts 8 higher than the build before it.
    frame_attempts.fetch_add(8);
    build_frame();
    frame_ring_supersede_older();
  }
}
BENCHMARK(BM_TextBlinkFrame)->Repetitions(5);

void BM_TextFullFrame(benchmark::State& state) {
  text_page();
  for (auto _ : state) {
    // Clearing previous_frame_valid before each build is the only difference from
    // BM_TextBlinkFrame, which leaves it as the last build set it.
    previous_frame_valid = 0;
    build_frame();
    frame_ring_supersede_older();
  }
}
BENCHMARK(BM_TextFullFrame)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Processor time: steadier than wall time on a busy machine.
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  reporter.print_ratio("unchanged mode 12 page / memcmp of page+palette", "BM_BuildUnchangedMode12",
                       "BM_CompareMode12PageAndPalette", 1.2);
  reporter.print_ratio("mode 12 rebuild / plain palette expansion", "BM_RebuildMode12",
                       "BM_ExpandMode12Palette", 1.2);
  reporter.print_ratio("text blink frame / full text frame", "BM_TextBlinkFrame",
                       "BM_TextFullFrame");
  benchmark::Shutdown();
  return 0;
}
