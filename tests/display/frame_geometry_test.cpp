// Window proportions in resize mode and the full-screen letterbox.
#include <gtest/gtest.h>

#include "display/frame_geometry.h"

namespace {

TEST(ProportionalWindow, FollowsTheSideTheUserChanged) {
  struct Case {
    int32_t w, h, prev_w, prev_h, want_w, want_h;
  };
  const Case cases[] = {
      {800, 400, 640, 400, 800, 500},   // only the width changed: the height follows
      {640, 600, 640, 400, 960, 600},   // only the height changed: the width follows
      {900, 450, 640, 400, 900, 562},   // both: the width changed more and is kept
      {660, 700, 640, 400, 1120, 700},  // both: the height changed more and is kept
      {700, 300, 700, 300, 700, 437},   // neither changed (maximised elsewhere): keep the width
  };
  for (const Case& c : cases) {
    const WindowSize s = proportional_window(c.w, c.h, c.prev_w, c.prev_h, 640, 400);
    EXPECT_EQ(s.width, c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.want_h) << c.w << "x" << c.h;
  }
}

TEST(Letterbox, BarsLeftAndRightOnAWideScreen) {
  const Letterbox box = letterbox_for(1920, 1080, 640, 480);
  ASSERT_TRUE(box.on);
  EXPECT_TRUE(box.sides);
  EXPECT_EQ(box.x0, 240);
  EXPECT_EQ(box.x1, 1680);
  EXPECT_EQ(box.y0, 0);
  EXPECT_EQ(box.y1, 1080);
  EXPECT_EQ(box.offset_x, -240);
  EXPECT_EQ(box.limit_x, 1439);
  EXPECT_FLOAT_EQ(box.scale_x, 640.0f / 1440.0f);
  EXPECT_FLOAT_EQ(box.scale_y, 480.0f / 1080.0f);
}

TEST(Letterbox, BarsAboveAndBelowOnATallScreen) {
  const Letterbox box = letterbox_for(1280, 1024, 640, 400);
  ASSERT_TRUE(box.on);
  EXPECT_FALSE(box.sides);
  EXPECT_EQ(box.y0, 112);
  EXPECT_EQ(box.y1, 912);
  EXPECT_EQ(box.x1, 1280);
  EXPECT_EQ(box.offset_y, -112);
  EXPECT_EQ(box.limit_y, 799);
}

TEST(Letterbox, NoneWhenTheProportionsAgree) {
  const Letterbox box = letterbox_for(1280, 960, 640, 480);
  EXPECT_FALSE(box.on);
  EXPECT_FLOAT_EQ(box.scale_x, 0.5f);
  EXPECT_EQ(box.limit_x, 1279);
  EXPECT_EQ(box.limit_y, 959);
}

}  // namespace
