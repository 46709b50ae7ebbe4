// The mouse driver of INT 33h over the mouse queue.
#include "input/mouse.h"
#include "machine_fixture.h"
#include "screen/screen_mode.h"

namespace {

class MouseDriverTest : public MachineTest {
 protected:
  static RegisterBlock mouse(int32_t ax, int32_t bx = 0, int32_t cx = 0, int32_t dx = 0) {
    RegisterBlock r{};
    r.ax = int16_t(ax);
    r.bx = int16_t(bx);
    r.cx = int16_t(cx);
    r.dx = int16_t(dx);
    return interrupt(0x33, r);
  }
  static void move(int x, int y) { on_mouse_motion(x, y); }
};

TEST_F(MouseDriverTest, ResetPositionButtonsAndCounts) {
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  const RegisterBlock reset = mouse(0);
  EXPECT_EQ(u(reset.ax), 0xFFFF);
  EXPECT_EQ(reset.bx, 3);
  move(100, 50);
  on_mouse_button(0, 0, 100, 50);  // left down
  move(120, 60);
  on_mouse_button(2, 0, 120, 60);  // right down
  on_mouse_button(0, 1, 130, 70);  // left up
  RegisterBlock s = mouse(3);
  EXPECT_EQ(s.bx, 2) << "right held";
  EXPECT_EQ(s.cx, 130);
  EXPECT_EQ(s.dx, 70);
  s = mouse(5, 0);  // left presses
  EXPECT_EQ(s.bx, 1);
  EXPECT_EQ(s.cx, 100);
  EXPECT_EQ(s.dx, 50);
  EXPECT_EQ(mouse(5, 0).bx, 0) << "the count starts again";
  s = mouse(6, 0);  // left releases
  EXPECT_EQ(s.bx, 1);
  EXPECT_EQ(s.cx, 130);
  EXPECT_EQ(mouse(5, 1).bx, 1) << "one right press";
  // Motion since the start: 130 across, 70 down (two mickeys per pixel down).
  s = mouse(0x0B);
  EXPECT_EQ(s.cx, 130);
  EXPECT_EQ(s.dx, 140);
  move(120, 70);
  s = mouse(0x0B);
  EXPECT_EQ(s.cx, -10);
  EXPECT_EQ(s.dx, 0);
  EXPECT_EQ(take_error(), 0u);
}

TEST_F(MouseDriverTest, SetPositionAndRanges) {
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  mouse(0);
  move(200, 200);
  mouse(4, 0, 10, 20);
  RegisterBlock s = mouse(3);
  EXPECT_EQ(s.cx, 10);
  EXPECT_EQ(s.dx, 20);
  move(205, 230);  // the pointer moves on from where it was set
  s = mouse(3);
  EXPECT_EQ(s.cx, 15);
  EXPECT_EQ(s.dx, 50);
  mouse(7, 0, 300, 100);  // x from 100 to 300, given either way round
  mouse(8, 0, 40, 60);
  s = mouse(3);
  EXPECT_EQ(s.cx, 100);
  EXPECT_EQ(s.dx, 50);
  mouse(4, 0, 1000, -5);
  s = mouse(3);
  EXPECT_EQ(s.cx, 300);
  EXPECT_EQ(s.dx, 40);
  mouse(0);  // reset forgets the ranges and the set position
  s = mouse(3);
  EXPECT_EQ(s.cx, 205);
  EXPECT_EQ(s.dx, 230);
}

TEST_F(MouseDriverTest, VirtualScreenOfEachMode) {
  struct Case {
    int32_t mode;
    int wx, wy;
    int16_t x, y;
  };
  // Text: 8 per cell (16 on 40 columns); 320-pixel modes double x; window pixels beyond the
  // page stop at its edge.
  for (const Case c :
       {Case{0, 100, 50, 96, 24}, Case{13, 100, 50, 200, 50}, Case{12, 639, 479, 639, 479},
        Case{13, 900, 900, 638, 199}, Case{9, -5, 20, 0, 20}}) {
    screen_set(c.mode, 0, 0, 0, 0, kScreenModeGiven);
    mouse(0);
    move(c.wx, c.wy);
    const RegisterBlock s = mouse(3);
    EXPECT_EQ(s.cx, c.x) << c.mode;
    EXPECT_EQ(s.dx, c.y) << c.mode;
  }
}

TEST_F(MouseDriverTest, WindowMappingScalesToTheFrame) {
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  machine_window_mapping_set([](int32_t* x, int32_t* y) {
    *x /= 2;
    *y /= 2;
  });
  mouse(0);
  move(400, 300);
  const RegisterBlock s = mouse(3);
  EXPECT_EQ(s.cx, 200);
  EXPECT_EQ(s.dx, 150);
}

}  // namespace
