// Mouse reports as messages in the mouse queue.
#include <gtest/gtest.h>

#include <vector>

#include "input/keyboard_fixture.h"
#include "input/mouse.h"

// Found by argument-dependent lookup, so beside MouseMessage.
bool operator==(const MouseMessage& a, const MouseMessage& b) {
  // All five fields must match, the movement included.
  return a.x == b.x && a.y == b.y && a.buttons == b.buttons && a.move_x == b.move_x &&
         a.move_y == b.move_y;
}

void PrintTo(const MouseMessage& m, std::ostream* os) {
  *os << "(" << m.x << "," << m.y << " b" << m.buttons << " m" << m.move_x << "," << m.move_y
      << ")";
}

namespace {

class MouseTest : public InputTest {};

std::vector<MouseMessage> drain_mouse() {
  std::vector<MouseMessage> messages;
  // mouse_next_message returns false once the queue is empty, which ends the drain.
  for (MouseMessage m; mouse_next_message(&m);) messages.push_back(m);
  return messages;
}

TEST_F(MouseTest, ButtonsWheelAndMotion) {
  // Before any report, the last message is all zeros.
  EXPECT_EQ(mouse_last_message(), (MouseMessage{0, 0, 0, 0, 0}));
  on_mouse_button(0, 0, 10, 20);  // left down
  on_mouse_button(2, 0, 11, 21);  // right down, left still held
  on_mouse_button(0, 1, 12, 22);  // left up
  on_mouse_wheel(0, 1, 13, 23);   // wheel up: press and release
  on_mouse_wheel(0, -1, 13, 23);  // wheel down
  on_mouse_motion(30, 40);        // two messages
  on_raw_mouse_motion(5, -3);     // at the last position
  on_mouse_button(2, 1, 30, 40);
  // Buttons are bits: left 1, wheel-up 8, right 4, wheel-down 16. Wheel-up with right held gives
  // 4+8=12, and wheel-down gives 4+16=20, each followed by a release at 4. The motion gives two
  // messages, and the raw motion carries its movement at the last position.
  const std::vector<MouseMessage> expected = {
      {10, 20, 1, 0, 0}, {11, 21, 5, 0, 0},  {12, 22, 4, 0, 0}, {13, 23, 12, 0, 0},
      {13, 23, 4, 0, 0}, {13, 23, 20, 0, 0}, {13, 23, 4, 0, 0}, {30, 40, 4, 0, 0},
      {30, 40, 4, 0, 0}, {30, 40, 4, 5, -3}, {30, 40, 4, 0, 0}, {30, 40, 0, 0, 0},
  };
  EXPECT_EQ(drain_mouse(), expected);
}

TEST_F(MouseTest, ButtonNumbersToBits) {
  // Buttons 0, 1, 2, 4 and 5 give bits 1, 2, 4, 8 and 16, while 3 and 7 give bit 1.
  const int buttons[][2] = {{0, 1}, {1, 2}, {2, 4}, {4, 8}, {5, 16}, {3, 1}, {7, 1}};
  for (const auto& b : buttons) {
    on_mouse_button(b[0], 0, 0, 0);
    EXPECT_EQ(mouse_last_message().buttons, uint32_t(b[1])) << b[0];
    on_mouse_button(b[0], 1, 0, 0);
    EXPECT_EQ(mouse_last_message().buttons, 0u);
  }
}

TEST_F(MouseTest, FullQueueDropsItsOldest) {
  // The x values run 0, 1, 2 and so on, and i % 30000 keeps them small. With N entries, N+9
  // reports are sent and N-1 are kept, so the ten oldest (x 0 to 9) are dropped.
  for (uint32_t i = 0; i < kMouseQueueEntries + 9; ++i) on_mouse_button(0, 0, int(i % 30000), 0);
  const std::vector<MouseMessage> messages = drain_mouse();
  ASSERT_EQ(messages.size(), kMouseQueueEntries - 1);
  EXPECT_EQ(messages.front().x, 10);
  EXPECT_EQ(messages.back().x, int16_t((kMouseQueueEntries + 8) % 30000));
}

}  // namespace
