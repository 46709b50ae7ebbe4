// Outline fonts: loading and its failures, printing on the text grid with the font's advances
// and kerning, anti-aliased and thresholded glyphs, print_width, and freeing.
#include <cstdio>
#include <fstream>
#include <string>

#include "graphics/font_load.h"
#include "graphics/outline_font.h"
#include "graphics_fixture.h"
#include "screen/fonts.h"
#include "screen/text_output.h"

namespace {

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class FontTest : public GraphicsTest {
 public:
  void TearDown() override {
    // Fonts outlive screens: free what the test loaded once no image uses it.
    error_pending = 0;
    for (uint32_t slot = 2; slot < image_slot_count(); ++slot) {
      if (image_slot_live(int32_t(slot)) && image_at(int32_t(slot))->font >= kFontSlots) {
        image_at(int32_t(slot))->font = 16;
      }
    }
    for (int32_t n = kFontSlots; n < kFontTableSize; ++n) {
      if (font_glyph_source(n)) font_free(n);
    }
    EXPECT_EQ(take_error(), 0u);
    GraphicsTest::TearDown();
  }
  static int32_t load(const std::string& file, int32_t height, const std::string& options = "",
                      bool given = false) {
    StringDesc f = text_of(file), o = text_of(options);
    return font_load(&f, height, &o, given ? kFontOptionsGiven : 0);
  }
  static OutlineFont* outline(int32_t font) {
    return reinterpret_cast<OutlineFont*>(FontTable.rasteriser[font]);
  }
  static void print(const std::string& s, int32_t line_end = 0) {
    StringDesc d = text_of(s);
    print_string(&d, line_end);
  }
  static int64_t width_of(const std::string& s) {
    StringDesc d = text_of(s);
    return print_width(&d);
  }
};

TEST_F(FontTest, LoadsFontsAndRefusesWhatIsNoFont) {
  const int32_t sans = load(kSans, 16);
  EXPECT_GE(sans, kFontSlots);
  EXPECT_TRUE(font_exists(sans));
  EXPECT_EQ(font_height(sans), 16);
  EXPECT_EQ(font_width(sans), 1);  // proportional: columns are pixels
  const int32_t mono = load(kMono, 20, " monospace,Bold  italic;UNDERLINE ", true);
  EXPECT_GT(mono, sans);
  EXPECT_EQ(FontTable.flags[mono], kFontMonospace | kFontBold | kFontItalic | kFontUnderline);
  EXPECT_GT(font_width(mono), 5);
  EXPECT_EQ(take_error(), 0u);

  const std::string not_font = ::testing::TempDir() + "not_a_font.ttf";
  std::ofstream(not_font) << "These bytes are a letter, not a font.";
  EXPECT_EQ(load(not_font, 16), -1);
  EXPECT_EQ(load(::testing::TempDir() + "missing.ttf", 16), -1);
  EXPECT_EQ(load(::testing::TempDir(), 16), -1);  // a folder
  EXPECT_EQ(load("", 16), -1);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(load(kSans, 1), sans + 2);  // the smallest height still loads
  for (int32_t height : {0, -1, 4096, INT32_MIN}) {
    EXPECT_EQ(load(kSans, height), 0) << height;
    EXPECT_EQ(take_error(), 5u) << height;
  }
  EXPECT_EQ(load(kSans, 16, "BOLD HEAVY", true), 0);
  EXPECT_EQ(take_error(), 5u);
  // A font from bytes in memory, as the file gives them.
  std::ifstream in(kSans, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(font_load_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 12, 0),
            kFontSlots);
  EXPECT_EQ(font_load_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), 100, 12, 0), -1);
}

TEST_F(FontTest, GlyphsSitOnTheRowGridAtTheirAdvancesAntiAliasedOn32Bit) {
  set_mode(12);
  const int32_t font = load(kSans, 16);
  const int32_t handle = image_new(200, 64, 32, 1);
  dest_set(handle);
  font_set(font, handle, 1);
  Image* img = dest_image.get();
  ASSERT_EQ(take_error(), 0u);
  EXPECT_EQ(image_text_rows(img), 4);
  EXPECT_EQ(img->print_bottom, 3);
  img->fg = 0xFFFFFFFF;
  img->bg = 0xFF000000;
  OutlineFont* f = outline(font);
  print("\n");  // to row 2
  print("AV");
  const OutlineGlyph& a = f->glyphs['A'];
  const OutlineGlyph& v = f->glyphs['V'];
  ASSERT_TRUE(a.rendered && v.rendered);
  const int32_t kern = f->source.kerning(&f->source, 'A', 'V');
  EXPECT_EQ(width_of("AV"), a.advance + kern + v.advance);
  EXPECT_EQ(img->cursor_col, 1 + a.advance + kern + v.advance);
  EXPECT_EQ(img->cursor_row, 2);
  // Each pixel of A's cell is the mix of bg and fg by FreeType's coverage, placed at the pen
  // and the baseline of row 2.
  int64_t checked = 0;
  for (int32_t y = 16; y < 32; ++y) {
    for (int32_t x = 0; x < a.advance + kern; ++x) {
      const int32_t gx = x - a.left, gy = y - 16 - a.top;
      uint32_t cov = 0;
      if (gx >= 0 && gx < a.width && gy >= 0 && gy < a.rows) cov = a.coverage[gy * a.width + gx];
      const uint32_t grey = (255 * cov + 127) / 255;
      EXPECT_EQ(px(img, x, y), 0xFF000000u | grey << 16 | grey << 8 | grey) << x << "," << y;
      checked += cov > 0 && cov < 255;
    }
  }
  EXPECT_GT(checked, 0);  // some edge pixels are partly covered: anti-aliased
  // Rows 1 and 3 stay as they were.
  for (int32_t x = 0; x < 200; ++x) {
    EXPECT_EQ(px(img, x, 5), 0u);
    EXPECT_EQ(px(img, x, 40), 0u);
  }
}

TEST_F(FontTest, PaletteImagesGetGlyphsThresholdedAtHalfCoverage) {
  set_mode(13);
  const int32_t font = load(kSans, 24);
  font_set(font, 0, 0);
  Image* img = dest_image.get();
  ASSERT_EQ(take_error(), 0u);
  print("g");
  const OutlineGlyph& g = outline(font)->glyphs['g'];
  for (int32_t y = 0; y < 24; ++y) {
    for (int32_t x = 0; x < g.advance; ++x) {
      const int32_t gx = x - g.left, gy = y - g.top;
      const uint32_t cov =
          gx >= 0 && gx < g.width && gy >= 0 && gy < g.rows ? g.coverage[gy * g.width + gx] : 0;
      EXPECT_EQ(px(img, x, y), cov >= 128 ? 15u : 0u) << x << "," << y;
    }
  }
}

TEST_F(FontTest, LongTextWrapsAtTheRightEdgeAndMonospacedFontsUseCells) {
  set_mode(12);
  const int32_t font = load(kSans, 16);
  font_set(font, 0, 0);
  Image* img = dest_image.get();
  const std::string word = "Wavy ";
  const int64_t w = width_of(word);
  ASSERT_GT(w, 0);
  std::string line;
  while (width_of(line + word) <= 640) line += word;
  // The W that would cross the edge starts the next row.
  const std::string ws = "WWWWWWWWWW";
  size_t fit = 0;
  while (width_of(line + ws.substr(0, fit + 1)) <= 640) ++fit;
  ASSERT_LT(fit, ws.size());
  print(line + ws);
  EXPECT_EQ(img->cursor_row, 2);
  EXPECT_EQ(img->cursor_col, 1 + width_of(ws.substr(fit)));
  // A monospaced font keeps the column grid of its cell width.
  const int32_t mono = load(kMono, 16, "MONOSPACE", true);
  font_set(mono, 0, 0);
  const int32_t cell = font_width(mono);
  EXPECT_EQ(width_of("iW"), 2 * cell);
  print("iW");
  EXPECT_EQ(img->cursor_col, 3);
  EXPECT_EQ(image_text_cols(img), 640 / cell);
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(FontTest, TextImagesRefuseLoadedFontsAndFreeingFollowsUse) {
  set_mode(12);
  const int32_t font = load(kMono, 16, "MONOSPACE", true);
  set_mode(0);
  font_set(font, 0, 0);
  EXPECT_EQ(take_error(), 5u);
  // A loaded font survives mode changes.
  set_mode(12);
  font_set(font, 0, 0);
  EXPECT_EQ(take_error(), 0u);
  font_free(font);
  EXPECT_EQ(take_error(), 5u);  // the page uses it
  font_set(16, 0, 0);
  font_free(font);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_FALSE(font_exists(font));
  font_set(font, 0, 0);
  EXPECT_EQ(take_error(), 258u);
  font_free(font);
  EXPECT_EQ(take_error(), 258u);
  font_free(16);
  EXPECT_EQ(take_error(), 5u);
  // print_width of the built-in font: eight pixels a byte.
  EXPECT_EQ(width_of("hello"), 40);
}

}  // namespace
