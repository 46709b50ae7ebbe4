// The window thread's wake-up: a committed frame wakes the presentation at once, without a
// redisplay tick; nothing else does.
#include <unistd.h>

#include <thread>

#include "display/present_wake.h"
#include "frame_fixture.h"

namespace {

class PresentWakeTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Stands in for the X connection: readable only when the test writes to it.
    ASSERT_EQ(pipe(connection_), 0);
    present_wait(connection_[0], 0);  // a wake-up left over from earlier frames
  }
  void TearDown() override {
    close(connection_[0]);
    close(connection_[1]);
  }
  int connection_[2] = {-1, -1};
};

TEST_F(PresentWakeTest, ACommittedFrameWakesThePresentation) {
  set_mode(12);
  EXPECT_FALSE(present_wait(connection_[0], 0)) << "nothing committed yet";
  std::thread builder([] { build_frame(); });
  // No limit: without the wake-up this would never return.
  EXPECT_TRUE(present_wait(connection_[0], -1));
  builder.join();
  EXPECT_NE(newest_slot.load(), 0);
  EXPECT_FALSE(present_wait(connection_[0], 0)) << "the wake-up was taken";
}

TEST_F(PresentWakeTest, AnUnchangedPageWakesNothingAndTheConnectionIsNoWakeUp) {
  set_mode(12);
  ASSERT_TRUE(build());
  present_all();
  ASSERT_TRUE(present_wait(connection_[0], 0));
  EXPECT_FALSE(build());
  EXPECT_FALSE(present_wait(connection_[0], 0));
  ASSERT_EQ(write(connection_[1], "x", 1), 1);
  EXPECT_FALSE(present_wait(connection_[0], -1)) << "woken by the connection, not by a frame";
}

}  // namespace
