// Views, world coordinates both ways up, and the graphics state carried by page switches and
// by the screen block a chain hands over.
#include <cmath>
#include <limits>
#include <vector>

#include "graphics/draw.h"
#include "graphics/draw_commands.h"
#include "graphics/view_world.h"
#include "graphics_fixture.h"
#include "screen/cursor_colour.h"
#include "screen/screen_state.h"

namespace {

TEST_F(GraphicsTest, ViewMovesTheOriginClipsFillsAndBorders) {
  Image* img = use_mode(13);
  view_set(30, 20, 10, 10, 1, 2, kViewFillGiven | kViewBorderGiven);  // corners in any order
  EXPECT_EQ(count(img, 1), 21 * 11);
  EXPECT_EQ(count(img, 2), 23 * 13 - 21 * 11);
  EXPECT_EQ(px(img, 9, 9), 2u);
  EXPECT_EQ(img->coord_mode, 1);
  // Coordinates are relative to the corner; drawing stops at the view.
  draw_line(0, 0, 100, 0, 3, 0, kLineFirstGiven | kLineColourGiven);
  EXPECT_EQ(px(img, 10, 10), 3u);
  EXPECT_EQ(px(img, 30, 10), 3u);
  EXPECT_EQ(px(img, 31, 10), 2u);
  // The cursor is in the middle of the view; clear_screen fills only the view.
  view_set(10, 10, 30, 20, 0, 0, 0);
  EXPECT_EQ(img->pen_x, 10.5f);
  EXPECT_EQ(img->pen_y, 5.5f);
  clear_screen(0, 4, kClearColourGiven);
  EXPECT_EQ(count(img, 4), 21 * 11);
  // SCREEN keeps absolute coordinates.
  view_set(10, 10, 30, 20, 0, 0, kViewScreen);
  draw_point(12, 12, 5, kPointColourGiven);
  draw_point(2, 2, 5, kPointColourGiven);
  EXPECT_EQ(px(img, 12, 12), 5u);
  EXPECT_EQ(count(img, 5), 1);
  // A border at the image's edge is drawn where there is room.
  view_set(0, 0, 319, 50, 0, 6, kViewBorderGiven);
  EXPECT_EQ(count(img, 6), 320);
  view_reset();
  EXPECT_EQ(img->coord_mode, 0);
  EXPECT_EQ(img->clip_x2, 319);
  draw_point(300, 150, 7, kPointColourGiven);
  EXPECT_EQ(px(img, 300, 150), 7u);
  // Corners outside the image or not finite.
  view_set(0, 0, 320, 10, 0, 0, 0);
  EXPECT_EQ(take_error(), 5u);
  view_set(-1, 0, 10, 10, 0, 0, 0);
  EXPECT_EQ(take_error(), 5u);
  view_set(std::numeric_limits<float>::quiet_NaN(), 0, 10, 10, 0, 0, 0);
  EXPECT_EQ(take_error(), 5u);
  EXPECT_EQ(img->clip_x2, 319);
}

TEST_F(GraphicsTest, WorldCoordinatesGrowUpwardOrDownward) {
  Image* img = use_mode(12);
  world_set(100, 10, -100, -10, 0);  // corners are put in order; y grows upward
  draw_point(-100, -10, 1, kPointColourGiven);
  draw_point(100, 10, 2, kPointColourGiven);
  draw_point(0, 0, 3, kPointColourGiven);
  EXPECT_EQ(px(img, 0, 479), 1u);
  EXPECT_EQ(px(img, 639, 0), 2u);
  EXPECT_EQ(px(img, 320, 240), 3u);  // 319.5 and 239.5, rounded away from zero
  EXPECT_EQ(world_map(-100, 0), 0);
  EXPECT_EQ(world_map(10, 1), 0);
  EXPECT_NEAR(world_map(639, 2), 100, 1e-3);
  EXPECT_NEAR(world_map(479, 3), -10, 1e-3);
  EXPECT_EQ(point_get(0, 0), 3);
  // With SCREEN y grows downward.
  world_set(0, 0, 63.9f, 47.9f, kWorldScreen);
  draw_point(10, 1, 4, kPointColourGiven);
  EXPECT_EQ(px(img, 100, 10), 4u);
  // World coordinates follow a new view.
  view_set(100, 100, 163, 147, 0, 0, 0);
  draw_point(63.9f, 47.9f, 5, kPointColourGiven);
  EXPECT_EQ(px(img, 163, 147), 5u);
  EXPECT_EQ(img->coord_mode, 2);
  world_reset();
  EXPECT_EQ(img->coord_mode, 1);
  draw_point(0, 0, 6, kPointColourGiven);
  EXPECT_EQ(px(img, 100, 100), 6u);
  // Refused: equal corners, non-finite corners, a bad map number.
  world_set(1, 0, 1, 5, 0);
  EXPECT_EQ(take_error(), 5u);
  world_set(0, 3, 1, 3, 0);
  EXPECT_EQ(take_error(), 5u);
  world_set(0, 0, std::numeric_limits<float>::infinity(), 5, 0);
  EXPECT_EQ(take_error(), 5u);
  world_map(1, 4);
  EXPECT_EQ(take_error(), 5u);
  EXPECT_EQ(img->coord_mode, 1);
}

// A world reaching the largest float maps a two-row view with a scale so small that the
// view's middle falls beyond the float range: refused, the state kept, the cursor finite.
TEST_F(GraphicsTest, AWorldWhoseMiddleOverflowsIsRefused) {
  set_mode(13);
  view_set(0, 0, 38, 1, 0, 0, 0);
  const Image before = *dest_image.get();
  const float big = std::numeric_limits<float>::max();
  world_set(-4.9e-11f, 6.5e-10f, -2.35e38f, -big, 0);
  EXPECT_EQ(take_error(), 5u);
  const Image* img = dest_image.get();
  EXPECT_EQ(img->coord_mode, before.coord_mode);
  EXPECT_EQ(img->scale_y, before.scale_y);
  EXPECT_EQ(img->pen_x, before.pen_x);
  EXPECT_EQ(img->pen_y, before.pen_y);
  // The same extent on a taller view maps.
  view_set(0, 0, 38, 100, 0, 0, 0);
  world_set(-1, -big / 2, 1, big / 2, 0);
  EXPECT_EQ(take_error(), 0u);
  EXPECT_TRUE(std::isfinite(dest_image->pen_y));
}

TEST_F(GraphicsTest, PageSwitchesCarryTheGraphicsState) {
  set_mode(9);
  view_set(10, 10, 100, 100, 0, 0, 0);
  world_set(0, 0, 9, 9, 0);
  const std::string commands = "TA30 S8";
  const StringDesc turn = text_of(commands);
  draw_commands(&turn);
  ASSERT_EQ(take_error(), 0u);
  ASSERT_EQ(dest_image->turn_angle, 30.0);
  draw_point(4, 4, 1, kPointColourGiven);
  const Image before = *dest_image.get();
  screen_set(0, 0, 1, 0, 0, kScreenActiveGiven | kScreenVisibleGiven);
  Image* page1 = dest_image.get();
  ASSERT_NE(page1, image_at(page_slot(0)));
  EXPECT_EQ(page1->clip_x1, before.clip_x1);
  EXPECT_EQ(page1->view_origin_y, before.view_origin_y);
  EXPECT_EQ(page1->scale_y, before.scale_y);
  EXPECT_EQ(page1->pen_x, before.pen_x);
  EXPECT_EQ(page1->turn_angle, 30.0);
  EXPECT_EQ(page1->step_scale, 2.0);
  draw_point(9, 9, 2, kPointColourGiven);
  EXPECT_EQ(px(page1, 100, 10), 2u);
}

TEST_F(GraphicsTest, ChainHandOverCarriesTheGraphicsState) {
  set_mode(12);
  view_set(20, 30, 300, 200, 0, 0, 0);
  world_set(-1, -1, 1, 1, 0);
  draw_line(-1, -1, 1, 1, 4, 0, kLineFirstGiven | kLineColourGiven);
  const Image before = *dest_image.get();
  std::vector<uint8_t> block;
  save_screen_state(block);
  ASSERT_EQ(take_error(), 0u);
  set_mode(0);
  BlockInput in{block.data(), int64_t(block.size())};
  restore_screen_state(in);
  ASSERT_EQ(take_error(), 0u);
  Image* img = dest_image.get();
  EXPECT_EQ(img->mode, 12);
  EXPECT_EQ(img->coord_mode, 2);
  EXPECT_EQ(img->clip_x2, 300);
  EXPECT_EQ(img->scale_x, before.scale_x);
  EXPECT_EQ(img->shift_y, before.shift_y);
  EXPECT_EQ(img->pen_x, 1);
  EXPECT_EQ(px(img, 300, 30), 4u);
  // The next drawing takes up where the first program stopped.
  draw_line(0, 0, 1, -1, 5, 0, kLineColourGiven);
  EXPECT_EQ(px(img, 300, 200), 5u);
}

}  // namespace
