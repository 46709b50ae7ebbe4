// Starts the display tests' program on one of its pictures and checks that the real window
// shows exactly the frame built in process, then closes it with the close button.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "x_session.h"

inline void expect_window_shows(XSession& x, const char* picture,
                                const std::vector<uint32_t>& expected) {
  using namespace std::chrono_literals;
  Process program(DISPLAY_PROGRAM_EXE, {picture});
  const Window w = x.find("Untitled", 20s);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(eventually([&] { return x.size(w) == std::make_pair(640, 480); }));
  x.move_to_origin(w);
  std::vector<uint32_t> shown;
  const bool same = eventually([&] {
    shown = x.pixels(w);
    return shown == expected;
  });
  if (!same && shown.size() == expected.size()) {
    size_t differ = 0;
    for (size_t i = 0; i < shown.size(); ++i) differ += shown[i] != expected[i];
    ADD_FAILURE() << differ << " pixels differ";
  }
  EXPECT_TRUE(same);
  x.send_close(w);
  EXPECT_EQ(program.wait_exit(20s), 0);
}
