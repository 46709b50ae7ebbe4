// The drawing language: moves, prefixes, turns, scale, colour and fill, the state it keeps in
// the image, and the commands it refuses.
#include "graphics/draw.h"
#include "graphics/draw_commands.h"
#include "graphics/view_world.h"
#include "graphics_fixture.h"
#include "screen/cursor_colour.h"

namespace {

void run(const std::string& text) {
  const StringDesc d = text_of(text);
  draw_commands(&d);
}

// Puts the graphics cursor without drawing (the drawing colour stays).
void cursor_to(float x, float y) {
  dest_image->pen_x = x;
  dest_image->pen_y = y;
}

TEST_F(GraphicsTest, MovesDrawFromTheCursorInTheDrawingColour) {
  Image* img = use_mode(13);
  cursor_to(1, 1);
  run("C3 R4D2L4U2 ; bm6,1 e1 f1");
  EXPECT_EQ(art(img, 0, 0, 9, 4),
            ".......3..\n"
            ".333333.3.\n"  // B applies to the next move only: E draws from (6, 1)
            ".3...3....\n"
            ".33333....\n"
            "..........\n");
  EXPECT_EQ(img->pen_x, 8);
  EXPECT_EQ(img->pen_y, 1);
  EXPECT_EQ(img->last_draw_colour, 3u);
  // Diagonals, N (come back) and relative M.
  clear_pixels(img);
  cursor_to(5, 5);
  run("C1 NH2 NG2 M+3,-1");
  EXPECT_EQ(art(img, 2, 3, 8, 7),
            ".1.....\n"
            "..1..11\n"
            "...11..\n"
            "..1....\n"
            ".1.....\n");
  EXPECT_EQ(img->pen_x, 8);
  EXPECT_EQ(img->pen_y, 4);
}

TEST_F(GraphicsTest, TurnsAndScaleChangeTheMovesAndLiveInTheImage) {
  Image* img = use_mode(13);
  cursor_to(20, 20);
  run("S8 R3");  // two pixels a unit
  EXPECT_EQ(img->pen_x, 26);
  EXPECT_EQ(img->step_scale, 2.0);
  run("S4 A1 R3");  // turned a quarter counter-clockwise: right becomes up
  EXPECT_EQ(img->pen_x, 26);
  EXPECT_EQ(img->pen_y, 17);
  run("TA-90 R3");  // a quarter clockwise: right becomes down
  EXPECT_EQ(img->pen_y, 20);
  EXPECT_EQ(img->turn_angle, -90.0);
  run("TA45 R10");
  EXPECT_NEAR(img->pen_x, 26 + 7.071, 0.01);
  EXPECT_NEAR(img->pen_y, 20 - 7.071, 0.01);
  EXPECT_EQ(px(img, 33, 13), 15u);
  // A clear puts both back.
  clear_screen(0, 0, 0);
  EXPECT_EQ(img->turn_angle, 0.0);
  EXPECT_EQ(img->step_scale, 1.0);
}

TEST_F(GraphicsTest, DrawingColourComesFromTheLastDrawingAndFillKeepsIt) {
  Image* img = use_mode(12);
  draw_point(10, 10, 5, kPointColourGiven);
  run("R3");
  EXPECT_EQ(px(img, 13, 10), 5u);
  cursor_to(50, 50);
  run("C2 BM40,40 R20 D20 L20 U20 BM45,45 P4,2 R2");
  // The move after the fill draws over it in colour 2, the drawing colour before P.
  EXPECT_EQ(count(img, 4), 19 * 19 - 3);
  EXPECT_EQ(px(img, 47, 45), 2u);
  EXPECT_EQ(px(img, 48, 45), 4u);
}

TEST_F(GraphicsTest, ColoursOfA32BitImageGoUpToTheirWholeUnsignedRange) {
  Image* img = use_mode(32, 64, 32);
  cursor_to(10, 10);
  run("C4294967295 R3 BM20,5 C4278190335 R9 D9 L9 U9 BF2 P4294901760,4278190335");
  EXPECT_EQ(px(img, 13, 10), 0xFFFFFFFFu);
  EXPECT_EQ(px(img, 20, 5), 0xFF0000FFu);
  EXPECT_EQ(px(img, 25, 10), 0xFFFF0000u);
  EXPECT_EQ(take_error(), 0u);
  run("C4294967296");
  EXPECT_EQ(take_error(), 5u);
}

TEST_F(GraphicsTest, DrawingMovesInPixelsWhateverTheWorld) {
  Image* img = use_mode(12);
  world_set(0, 0, 63.9f, 47.9f, 0);           // ten pixels a unit, y up
  draw_point(10, 40, 15, kPointColourGiven);  // pixel (100, 79)
  run("U5");
  EXPECT_EQ(px(img, 100, 74), 15u);
  EXPECT_NEAR(img->pen_y, 40.5f, 0.01);  // kept in world coordinates
}

TEST_F(GraphicsTest, BadCommandsRaiseFiveAndKeepWhatWasDrawn) {
  const char* bad[] = {"X",
                       "=",
                       "Q",
                       "A4",
                       "TA361",
                       "T45",
                       "S0",
                       "S256",
                       "M5",
                       "M5,",
                       "U99999999999",
                       "C-1",
                       "P1",
                       "R1.5",
                       "U2147483647U2147483647"};
  for (const char* text : bad) {
    Image* img = use_mode(13);
    cursor_to(10, 10);
    run(std::string("R2 ") + text);
    EXPECT_EQ(take_error(), 5u) << text;
    EXPECT_EQ(px(img, 12, 10), 15u) << text;
  }
  run("");
  run("  ; ;");
  EXPECT_EQ(take_error(), 0u);
  set_mode(0);
  run("R2");
  EXPECT_EQ(take_error(), 5u);
}

}  // namespace
