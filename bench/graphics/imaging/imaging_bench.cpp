// Image copies and outline text against baselines measured in the same run: a palette image
// scaled 2x into a 32-bit image against pixman's nearest-neighbour scaled composite, a 32-bit
// image blended onto another against pixman's OVER, and a screen of text in a 16-pixel
// outline font against the same screen in the built-in 8x16 font.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/support/ratio_reporter.h"
#include "core/conv_memory.h"
#include "graphics/font_load.h"
#include "graphics/image_copy.h"
#include "screen/fonts.h"
#include "screen/image.h"
#include "screen/image_handles.h"
#include "screen/screen_init.h"
#include "screen/screen_mode.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

namespace {

// The size of the mode 12 page and of the unscaled source images.
constexpr int32_t kW = 640, kH = 480;

void start() {
  static bool started = false;
  // The static flag makes the runtime start and the mode 12 setup happen once for all benchmarks.
  if (started) return;
  conv_memory_reset();
  strings_init();
  screen_init();
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  started = true;
}

std::vector<uint32_t> random_words(size_t n, uint32_t seed, bool alpha_mix) {
  std::mt19937 random(seed);
  std::vector<uint32_t> v(n);
  for (uint32_t& w : v) {
    w = random();
    // A picture with alpha: mostly opaque or clear, with soft edges between.
    if (alpha_mix) {
      // The top byte picks the alpha: below 96 becomes 255, 96 to 159 becomes 0, and 160 or more
      // is kept. For example, 0x50 becomes 255, 0x80 becomes 0, and 0xC8 stays 200.
      const uint32_t a = (w >> 24) < 96 ? 255 : (w >> 24) < 160 ? 0 : (w >> 24);
      w = (w & 0xFFFFFF) | a << 24;
    }
  }
  return v;
}

// Times copies of the whole source image onto the whole destination, then frees both.
void time_whole_copy(benchmark::State& state, int32_t src, int32_t dst) {
  source_set(src);
  dest_set(dst);
  for (auto _ : state) {
    image_copy(0, 0, 0, 0, 0, 0, 0, 0, 0);
    benchmark::ClobberMemory();
  }
  // Source and destination are reset to 0 before the two images are freed, so neither stays
  // selected after its image is gone.
  dest_set(0);
  source_set(0);
  image_free(src, 1);
  image_free(dst, 1);
}

void BM_CopyPaletteScaled(benchmark::State& state) {
  start();
  const int32_t src = image_new(kW, kH, 256, 1), dst = image_new(2 * kW, 2 * kH, 32, 1);
  // image_at is given the negated handle, here and in BM_CopyBlended.
  Image* s = image_at(-src);
  const std::vector<uint32_t> noise = random_words(size_t(kW) * kH, 1, false);
  // Only the low byte of each word is kept, giving palette indices from 0 to 255 over the
  // 256-colour image.
  for (size_t i = 0; i < noise.size(); ++i) s->pixels[i] = uint8_t(noise[i]);
  time_whole_copy(state, src, dst);
}
BENCHMARK(BM_CopyPaletteScaled)->Repetitions(5);

void BM_PixmanNearestScaled(benchmark::State& state) {
  std::vector<uint32_t> src = random_words(size_t(kW) * kH, 1, false);
  // 1280 × 960 words. The row stride of kW * 8 is 1280 pixels of 4 bytes each.
  std::vector<uint32_t> dst(size_t(4) * kW * kH);
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, src.data(), kW * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, 2 * kW, 2 * kH, dst.data(), kW * 8);
  pixman_transform_t t;
  // A scale of 0.5 in the transform that maps destination to source makes each source pixel cover
  // a 2 × 2 block of the destination, the same 2x enlargement the runtime copy does.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    // SRC replaces the destination pixels without blending, so every pass does the same work.
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, 2 * kW, 2 * kH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
}
BENCHMARK(BM_PixmanNearestScaled)->Repetitions(5);

void BM_CopyBlended(benchmark::State& state) {
  start();
  const int32_t src = image_new(kW, kH, 32, 1), dst = image_new(kW, kH, 32, 1);
  // Seeds 2 and 3 are the ones BM_PixmanOver uses, so both benchmarks blend the same pair of
  // pictures. Each pass blends onto the previous pass's result in both.
  const std::vector<uint32_t> a = random_words(size_t(kW) * kH, 2, true);
  const std::vector<uint32_t> b = random_words(size_t(kW) * kH, 3, false);
  std::memcpy(image_at(-src)->pixels, a.data(), a.size() * 4);
  std::memcpy(image_at(-dst)->pixels, b.data(), b.size() * 4);
  time_whole_copy(state, src, dst);
}
BENCHMARK(BM_CopyBlended)->Repetitions(5);

void BM_PixmanOver(benchmark::State& state) {
  std::vector<uint32_t> src = random_words(size_t(kW) * kH, 2, true);
  std::vector<uint32_t> dst = random_words(size_t(kW) * kH, 3, false);
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, src.data(), kW * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, dst.data(), kW * 4);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
}
BENCHMARK(BM_PixmanOver)->Repetitions(5);

// 30 rows of 80 characters on the mode 12 page, without scrolling.
void text_screen(benchmark::State& state, int32_t font) {
  // Rows come from the page height, which is 30 for the 16-pixel fonts on the 480-pixel page. Each
  // pass resets the print window, the cursor and wrap_pending, so every pass starts at the top and
  // never scrolls.
  start();
  dest_set(0);
  font_set(font, 0, 0);
  Image* page = dest_image.get();
  std::string row;
  for (int i = 0; i < 80; ++i) row += char('!' + (i * 7) % 90);
  const int32_t rows = page->height / font_height(font);
  for (auto _ : state) {
    page->print_top = 1;
    page->print_bottom = int16_t(rows);
    page->cursor_row = page->cursor_col = 1;
    page->wrap_pending = 0;
    for (int32_t r = 0; r < rows; ++r) {
      print_bytes(reinterpret_cast<const uint8_t*>(row.data()), int32_t(row.size()), 0);
    }
    benchmark::ClobberMemory();
  }
  // The cursor ending on the last window row shows that every row was printed without the window
  // scrolling.
  if (page->cursor_row != rows) state.SkipWithError("the text did not fill the screen");
  // The built-in 16-pixel font is selected again, so a benchmark run later does not inherit the
  // outline font.
  font_set(16, 0, 0);
}

void BM_TextBuiltIn(benchmark::State& state) {
  text_screen(state, 16);
}
BENCHMARK(BM_TextBuiltIn)->Repetitions(5);

void BM_TextOutline(benchmark::State& state) {
  start();
  // The static keeps the loaded font across repetitions. 0 means not yet tried, and a value at or
  // below 0 after loading means the load failed.
  static int32_t font = 0;
  if (!font) {
    const std::string file = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    const std::string options = "MONOSPACE";
    // Both descriptors point straight at the std::string bytes, which stay alive through the
    // font_load call.
    StringDesc f{}, o{};
    f.text = reinterpret_cast<uint8_t*>(const_cast<char*>(file.data()));
    f.length = int32_t(file.size());
    o.text = reinterpret_cast<uint8_t*>(const_cast<char*>(options.data()));
    o.length = int32_t(options.size());
    font = font_load(&f, 16, &o, kFontOptionsGiven);
  }
  if (font <= 0) {
    state.SkipWithError("the font did not load");
    return;
  }
  text_screen(state, font);
}
BENCHMARK(BM_TextOutline)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  // Every benchmark runs before the ratios below are printed from the reporter's collected times.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("640x480 palette image scaled into 1280x960 32-bit / pixman nearest SRC",
                       "BM_CopyPaletteScaled", "BM_PixmanNearestScaled", 1.0);
  reporter.print_ratio("640x480 32-bit image blended / pixman OVER", "BM_CopyBlended",
                       "BM_PixmanOver", 1.2);
  reporter.print_ratio("80x30 screen in a 16-pixel outline font / built-in 8x16", "BM_TextOutline",
                       "BM_TextBuiltIn", 3.0);
  benchmark::Shutdown();
  return 0;
}
