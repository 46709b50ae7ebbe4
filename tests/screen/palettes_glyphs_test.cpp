// Default palettes, the 32-bit blend rules and the built-in glyph sets.
#include <filesystem>
#include <fstream>
#include <vector>

#include "screen/fonts.h"
#include "screen/image_handles.h"
#include "screen/palettes.h"
#include "screen_fixture.h"

namespace {

TEST_F(ScreenTest, VgaPaletteEntriesComputedByHand) {
  struct Entry {
    int index;
    uint32_t colour;
  };
  const Entry cases[] = {
      {0, 0xFF000000},   {6, 0xFFAA5500},   {7, 0xFFAAAAAA},  {14, 0xFFFFFF55},
      {15, 0xFFFFFFFF},  {16, 0xFF000000},  {23, 0xFF616161},  // grey level 24 -> 97
      {31, 0xFFFFFFFF},  {32, 0xFF0000FF},                     // ring 1 starts (L0, L0, L4)
      {33, 0xFF4100FF},                                        // (16, 0, 63): 16 -> 65
      {40, 0xFFFF0000},                                        // (L4, L0, L0)
      {56, 0xFF7D7DFF},                                        // ring 2: (31, 31, 63)
      {104, 0xFF000071},                                       // ring 4: (0, 0, 28)
      {247, 0xFF2D3141},                                       // ring 9 ends (L0, L1, L4)
      {248, 0xFF000000}, {255, 0xFF000000},
  };
  // The expected colours match the 6-bit level times 255/63, rounded to nearest: level 24 gives
  // 97.14, so 97; level 16 gives 64.76, so 65 (0x41); level 31 gives 125 (0x7D); level 28 gives
  // 113 (0x71). Indices 248 to 255 sit past the last ring and are black.
  for (const Entry& e : cases) EXPECT_EQ(DefaultPalette256[e.index], e.colour) << e.index;
}

TEST_F(ScreenTest, EgaPaletteAndMode9Slots) {
  // The 64-entry table's index 9 adds 0x55 to each channel of a 0xAA blue, which saturates to
  // 0xFF.
  EXPECT_EQ(DefaultPalette64[20], 0xFFAA5500u);
  EXPECT_EQ(DefaultPalette64[56], 0xFF555555u);
  EXPECT_EQ(DefaultPalette64[63], 0xFFFFFFFFu);
  EXPECT_EQ(DefaultPalette64[9], 0xFF0000FFu);  // blue 0xAA + 0x55
  // Mode 9 fills 16 slots from the 64-entry table: slot 6 holds the colour of index 20 and slot 8
  // that of index 56. Slot 16 stays zero, so nothing beyond those 16 slots is filled.
  set_mode(9);
  EXPECT_EQ(dest()->palette->entry[6], 0xFFAA5500u);
  EXPECT_EQ(dest()->palette->entry[8], 0xFF555555u);
  EXPECT_EQ(dest()->palette->entry[16], 0u);
}

TEST_F(ScreenTest, SmallModePalettes) {
  // Mode 1 fills four slots with opaque colours; slot 4 stays zero.
  set_mode(1);
  const uint32_t* p = dest()->palette->entry;
  EXPECT_EQ(p[0], 0xFF000000u);
  EXPECT_EQ(p[1], 0xFF00AAAAu);
  EXPECT_EQ(p[2], 0xFFAA00AAu);
  EXPECT_EQ(p[3], 0xFFAAAAAAu);
  EXPECT_EQ(p[4], 0u);
  // Modes 2 and 11 give slot 1 white with a zero alpha byte, not an opaque colour.
  for (int32_t mode : {2, 11}) {
    set_mode(mode);
    EXPECT_EQ(dest()->palette->entry[0], 0u) << mode;
    EXPECT_EQ(dest()->palette->entry[1], 0x00FFFFFFu) << mode;
  }
  // In mode 10, slots 4 to 7 hold small plain numbers rather than opaque ARGB colours.
  set_mode(10);
  p = dest()->palette->entry;
  EXPECT_EQ(p[4], 0u);
  EXPECT_EQ(p[5], 4u);
  EXPECT_EQ(p[6], 6u);
  EXPECT_EQ(p[7], 8u);
  EXPECT_EQ(PseudoColourTable[0][3], 0x808080u);
  EXPECT_EQ(PseudoColourTable[1][2], 0xFFFFFFu);
  EXPECT_EQ(PseudoColourTable[1][3], 0u);
}

class BlendTest : public ScreenTest {
 protected:
  // Every blend case writes into a 4x1 image of 32-bit pixels made the destination. A handle below
  // -1 shows that image_new succeeded.
  void SetUp() override {
    ScreenTest::SetUp();
    set_mode(12);
    const int32_t handle = image_new(4, 1, 32, 1);
    ASSERT_LT(handle, -1);
    dest_set(handle);
  }
  // The x-th 32-bit pixel of the destination, returned by reference so a test can seed the old
  // value before a write.
  static uint32_t& word(int x) { return reinterpret_cast<uint32_t*>(dest()->pixels)[x]; }
};

TEST_F(BlendTest, ThirtyTwoBitPixelsBlendByAlpha) {
  struct Case {
    const char* name;
    uint32_t old, colour, result;
  };
  const Case cases[] = {
      {"alpha 0 leaves the pixel", 0xFF204060, 0x00FFFFFF, 0xFF204060},
      {"alpha 255 replaces it", 0xFF204060, 0xFF123456, 0xFF123456},
      {"alpha 128 averages", 0xFF204060, 0x80A0C0E0, 0xFF6080A0},
      {"alpha 127 averages", 0x00000000, 0x7F020406, 0x7F010203},
      {"alpha 64 over opaque black", 0xFF000000, 0x40FFFFFF, 0xFF404040},
      {"alpha 64 over clear", 0x00000000, 0x40FF0000, 0x40400000},
      {"alpha 191 weights", 0xFF000000, 0xBF00FF00, 0xFF00BF00},
  };
  // Channels are weighted by the new alpha and rounded. At alpha 127, red 2 gives 2*127/255 =
  // 0.996, so 1. At alpha 64 over black, 255 gives 64 (0x40). At alpha 128, old 0x20 and new 0xA0
  // give 0x60. Over a clear pixel the colour is weighted as if over black, and the alpha becomes
  // the new alpha, here 0x40.
  for (const Case& c : cases) {
    word(0) = c.old;
    pixel_put(0, 0, c.colour);
    EXPECT_EQ(word(0), c.result) << c.name;
  }
  ASSERT_NE(BlendTable, nullptr);
  ASSERT_NE(AlphaTable, nullptr);
  // The alpha table is indexed by new alpha times 256 plus old alpha. Alpha 128 over 128 gives 128
  // + 128*127/255 = 191.75, so 192. Over 255, the result stays 255.
  EXPECT_EQ(AlphaTable[128 * 256 + 255], 255);
  EXPECT_EQ(AlphaTable[128 * 256 + 128], 192);
  // With a weight of 128, channel value 255 blended with 0 gives 128.
  EXPECT_EQ(BlendTable[128 * 65536 + 255 * 256 + 0], 128);
}

TEST_F(BlendTest, BlendOffStoresColoursAsGiven) {
  // With blending off, even a zero-alpha colour replaces the old pixel unchanged.
  dest()->blend_off = 1;
  word(1) = 0xFF204060;
  pixel_put(1, 0, 0x00ABCDEF);
  EXPECT_EQ(word(1), 0x00ABCDEFu);
}

TEST_F(BlendTest, ThirtyTwoBitImageDefaults) {
  EXPECT_EQ(dest()->palette, nullptr);
  EXPECT_EQ(dest()->fg, 0xFFFFFFFFu);
  EXPECT_EQ(dest()->bg, 0xFF000000u);
  EXPECT_EQ(dest()->colour_mask, 0xFFFFFFFFu);
  EXPECT_EQ(dest()->key_colour, 0);
  // A new 32-bit image has no palette, and its pixels start at zero.
  EXPECT_EQ(word(3), 0u);
}

TEST_F(ScreenTest, PaletteImagesMaskEveryWrite) {
  set_mode(12);
  // A write to a 4-bit page is ANDed with the colour mask 15, so 0x1F3 is stored as 3.
  pixel_put(5, 2, 0x1F3);
  EXPECT_EQ(pixel(dest(), 5, 2), 3);
}

// Rows of a glyph as text, 'X' for a set pixel.
std::vector<std::string> glyph_rows(const uint8_t* pixels, int rows) {
  // Each glyph pixel is one byte, 255 when set and 0 when clear. Any other value becomes '?' so it
  // can never match an expected row.
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int k = 0; k < 8; ++k) {
      const uint8_t v = pixels[r * 8 + k];
      line += v == 255 ? 'X' : v == 0 ? '.' : '?';
    }
    out.push_back(line);
  }
  return out;
}

TEST_F(ScreenTest, GlyphSpotChecks) {
  const std::vector<std::string> face8 = {".XXXXXX.", "X......X", "X.X..X.X", "X......X",
                                          "X.XXXX.X", "X..XX..X", "X......X", ".XXXXXX."};
  // An 8x8 glyph takes 64 bytes and an 8x16 glyph takes 128, so code c starts at c*64 or c*128.
  EXPECT_EQ(glyph_rows(Glyphs8x8 + 1 * 64, 8), face8);
  const std::vector<std::string> face16 = {"........", "........", ".XXXXXX.", "X......X",
                                           "X.X..X.X", "X......X", "X......X", "X.XXXX.X",
                                           "X..XX..X", "X......X", "X......X", ".XXXXXX.",
                                           "........", "........", "........", "........"};
  EXPECT_EQ(glyph_rows(Glyphs8x16 + 1 * 128, 16), face16);
  const std::vector<std::string> a8 = {"..XX....", ".XXXX...", "XX..XX..", "XX..XX..",
                                       "XXXXXX..", "XX..XX..", "XX..XX..", "........"};
  EXPECT_EQ(glyph_rows(Glyphs8x8 + 'A' * 64, 8), a8);
  const std::vector<std::string> a16 = {"........", "........", "...X....", "..XXX...",
                                        ".XX.XX..", "XX...XX.", "XX...XX.", "XXXXXXX.",
                                        "XX...XX.", "XX...XX.", "XX...XX.", "XX...XX.",
                                        "........", "........", "........", "........"};
  EXPECT_EQ(glyph_rows(Glyphs8x16 + 'A' * 128, 16), a16);
  // Code 219 is fully set in both sets, and the space is fully clear in the tall set.
  for (int i = 0; i < 64; ++i) ASSERT_EQ(Glyphs8x8[219 * 64 + i], 255) << i;
  for (int i = 0; i < 128; ++i) ASSERT_EQ(Glyphs8x16[219 * 128 + i], 255) << i;
  for (int i = 0; i < 128; ++i) ASSERT_EQ(Glyphs8x16[' ' * 128 + i], 0) << i;
}

TEST_F(ScreenTest, GlyphTablesMatchTheRomFontFiles) {
  const auto fonts = std::filesystem::path(__FILE__).parent_path() / "../../tools/fonts";
  struct Set {
    const char* file;
    const uint8_t* pixels;
    int rows;
  };
  for (const Set& set : {Set{"vga-8x8.bin", Glyphs8x8, 8}, Set{"vga-8x16.bin", Glyphs8x16, 16}}) {
    std::ifstream in(fonts / set.file, std::ios::binary);
    ASSERT_TRUE(in) << set.file;
    std::vector<char> bits((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bits.size(), size_t(256 * set.rows));
    // The ROM file packs one byte per glyph row with the leftmost pixel in the high bit. Table
    // byte i therefore comes from file byte i/8, bit 7 - i%8. For example, i = 9 reads file byte
    // 1, bit 6.
    for (size_t i = 0; i < bits.size() * 8; ++i) {
      const bool set_bit = (uint8_t(bits[i / 8]) >> (7 - i % 8)) & 1;
      ASSERT_EQ(set.pixels[i], set_bit ? 255 : 0) << set.file << " byte " << i / 8;
    }
  }
}

TEST_F(ScreenTest, BuiltInFontMetrics) {
  struct Metric {
    int32_t font, width, height;
  };
  // The odd font numbers 9, 15 and 17 report width 16 over the same heights as 8, 14 and 16.
  for (const Metric& m : {Metric{8, 8, 8}, Metric{9, 16, 8}, Metric{14, 8, 14}, Metric{15, 16, 14},
                          Metric{16, 8, 16}, Metric{17, 16, 16}}) {
    EXPECT_TRUE(font_exists(m.font));
    EXPECT_EQ(FontTable.width[m.font], m.width) << m.font;
    EXPECT_EQ(FontTable.height[m.font], m.height) << m.font;
    EXPECT_EQ(FontTable.flags[m.font], 16) << m.font;
  }
  // Numbers between and around the six built-in fonts, and negative ones, report no font.
  for (int32_t f : {0, 7, 10, 13, 18, 31, 32, -1}) EXPECT_FALSE(font_exists(f)) << f;
  // Font 14 skips the first and last rows of the tall set.
  EXPECT_EQ(font_glyph_rows(14, 'A'), Glyphs8x16 + 'A' * 128 + 8);
}

}  // namespace
