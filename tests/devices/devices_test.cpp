// The input devices: keyboard and mouse from the key and mouse state, and controllers fed by a
// source of the test's own (one appears, presses, moves, vanishes and comes back).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/events.h"
#include "core/run_state.h"
#include "devices/device_source.h"
#include "devices/devices.h"
#include "errors/errors.h"
#include "input/held_keys.h"
#include "input/key_codes.h"
#include "input/mouse.h"
#include "screen/screen_init.h"
#include "strings/string_store.h"
#include "support/stores_init.h"

namespace {

// Reports what the test scripted since the last poll.
class FakeSource : public DeviceSource {
 public:
  void poll(DeviceSink& sink) override {
    // The queued steps are moved out and the member is cleared before replaying them, so each
    // scripted step is delivered on exactly one poll.
    auto steps = std::move(steps_);
    steps_.clear();
    for (auto& step : steps) step(sink);
  }
  void then(std::function<void(DeviceSink&)> step) { steps_.push_back(std::move(step)); }
  // The lambdas capture by value because they run later, during a poll, after the arguments are
  // gone.
  void appear(const std::string& key, const std::string& name, int32_t buttons, int32_t axes,
              bool wheel = false) {
    then([=](DeviceSink& s) { s.controller_appeared(key, name, buttons, axes, wheel); });
  }
  void button(const std::string& key, int32_t b, bool down) {
    then([=](DeviceSink& s) { s.controller_button(key, b, down); });
  }
  void axis(const std::string& key, int32_t a, float v) {
    then([=](DeviceSink& s) { s.controller_axis(key, a, v); });
  }
  void vanish(const std::string& key) {
    then([=](DeviceSink& s) { s.controller_vanished(key); });
  }

 private:
  std::vector<std::function<void(DeviceSink&)>> steps_;
};

class DevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stores_init_for_test();
    screen_init();
    held_keys_reset();
    mouse_queue_reset();
    error_pending = 0;
    devices_init();
    // The fixture's own source is installed after `devices_init`. The tests expect each device
    // call to poll it, so scripted steps take effect on the next device call.
    devices_source_set(&source);
  }
  void TearDown() override {
    // The source is a fixture member, so it is unset before the fixture is destroyed.
    devices_source_set(nullptr);
    held_keys_reset();
    error_pending = 0;
  }
  static std::string name(int32_t device) {
    const StringDesc* s = device_name(device);
    return std::string(reinterpret_cast<const char*>(s->text), size_t(s->length));
  }
  // Checks that the call raised error 5 and clears it.
  static void expect_error_5(const char* what) {
    EXPECT_EQ(error_pending, 5u) << what;
    // The pending error is cleared so that the next check starts from 0.
    error_pending = 0;
  }

  FakeSource source;
};

TEST_F(DevicesTest, KeyboardAndMouseAreAlwaysThere) {
  EXPECT_EQ(devices_count(), 2);
  EXPECT_EQ(name(1), "[KEYBOARD][BUTTON]");
  EXPECT_EQ(name(2), "[MOUSE][BUTTON][AXIS][WHEEL]");
  EXPECT_EQ(device_count, 2);
  EXPECT_EQ(device_kind[1], kDeviceKindKeyboard);
  EXPECT_EQ(device_kind[2], kDeviceKindMouse);
  // Numbers outside 1..`devices_count()` give an empty name and an input of 0, and raise error 5.
  for (const int32_t bad : {0, -1, 3, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(name(bad), "");
    expect_error_5("device_name");
    EXPECT_EQ(device_input(bad, true), 0);
    expect_error_5("device_input");
  }
  // `device_input(0, false)` asks which device had input, with 0 meaning none. Buttons and axes
  // act on the device selected by `device_input(n, true)`, so asking before any selection raises
  // error 5.
  EXPECT_EQ(device_input(0, false), 0) << "no input yet";
  device_button(1);
  expect_error_5("no device selected");
}

TEST_F(DevicesTest, KeyboardButtonsAreScanCodesOfTheHeldKeys) {
  EXPECT_EQ(device_input(1, true), 0);
  // Keyboard buttons are numbered by scan code: 0x1E is the key held as 'a' or 'A', 0x2A is left
  // Shift, 0x48 is Up and 0x36 is right Shift. -1 means held and 0 means released.
  EXPECT_EQ(device_button(0x1E), 0);
  hold_key('a');
  EXPECT_EQ(device_input(0, false), 1) << "the keyboard had input";
  EXPECT_EQ(device_button(0x1E), -1);
  // Selecting the keyboard again gives -1 only when it had new input since it was last selected.
  EXPECT_EQ(device_input(1, true), 0) << "nothing new since it was selected";
  unhold_key('a');
  hold_key('A');  // Shift gives another character, the same key
  hold_key(kKeyLeftShift);
  hold_key(kKeyUp);
  EXPECT_EQ(device_input(1, true), -1);
  EXPECT_EQ(device_button(0x1E), -1);
  EXPECT_EQ(device_button(0x2A), -1);
  EXPECT_EQ(device_button(0x48), -1);
  EXPECT_EQ(device_button(0x36), 0) << "right Shift is not held";
  held_keys_reset();
  EXPECT_EQ(device_button(0x1E), 0) << "the state is read when asked";
  // The valid keyboard buttons are 1..`kKeyboardButtons`. Any other number gives 0 and raises
  // error 5.
  for (const int32_t bad : {0, kKeyboardButtons + 1, -1, INT32_MIN}) {
    EXPECT_EQ(device_button(bad), 0);
    expect_error_5("keyboard button");
  }
  device_axis(1);
  expect_error_5("the keyboard has no axis");
}

TEST_F(DevicesTest, MouseButtonsAndAxesAcrossTheVisiblePage) {
  // Text mode 0: 80 x 25 cells of 8 x 16 pixels.
  on_mouse_motion(0, 0);
  EXPECT_EQ(device_input(2, true), 0) << "the start record is at 0, 0 too";
  // Axes map the 640 × 400 page onto -1..1. x = 0 gives -1 and x = 639 gives 1, and y works the
  // same way from 0 to 399.
  EXPECT_FLOAT_EQ(device_axis(1), -1.0f);
  EXPECT_FLOAT_EQ(device_axis(2), -1.0f);
  on_mouse_motion(639, 399);
  EXPECT_EQ(device_input(0, false), 2);
  EXPECT_FLOAT_EQ(device_axis(1), 1.0f);
  EXPECT_FLOAT_EQ(device_axis(2), 1.0f);
  on_mouse_motion(5000, -300);
  EXPECT_FLOAT_EQ(device_axis(1), 1.0f) << "outside the page reads as its edge";
  EXPECT_FLOAT_EQ(device_axis(2), -1.0f);
  // The first argument is the button index (0 is left, 2 is right), which appears as device
  // buttons 1 and 3. In the third call, a second argument of 1 releases the left button.
  on_mouse_button(0, 0, 10, 10);  // left down
  on_mouse_button(2, 0, 10, 10);  // right down
  EXPECT_EQ(device_input(2, true), -1);
  EXPECT_EQ(device_button(1), -1);
  EXPECT_EQ(device_button(2), -1);
  EXPECT_EQ(device_button(3), 0);
  on_mouse_button(0, 1, 10, 10);
  EXPECT_EQ(device_button(1), 0);
  // The mouse has three buttons and two axes, so button 4 and axis 3 raise error 5.
  device_button(4);
  expect_error_5("mouse button 4");
  device_axis(3);
  expect_error_5("mouse axis 3");
}

TEST_F(DevicesTest, AControllerAppearsPressesMovesVanishesAndComesBack) {
  source.appear("pad-1", "Game [Pad] \xC3\xA9 2", 4, 2);
  EXPECT_EQ(devices_count(), 3);
  EXPECT_EQ(device_kind[3], kDeviceKindController);
  // Brackets inside the controller's name come out as parentheses, and the two non-ASCII bytes
  // come out as one '?'. Four buttons and two axes without a wheel give "[BUTTON][AXIS]".
  EXPECT_EQ(name(3), "[CONTROLLER][NAME][Game (Pad) ? 2][BUTTON][AXIS]");
  EXPECT_EQ(device_input(0, false), 3) << "a controller that appears had input";
  // Reading which device had input clears it, so the second query gives 0.
  EXPECT_EQ(device_input(0, false), 0);

  source.button("pad-1", 2, true);
  source.axis("pad-1", 1, 0.5f);
  source.axis("pad-1", 2, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(device_input(3, true), -1);
  EXPECT_EQ(device_button(2), -1);
  EXPECT_EQ(device_button(1), 0);
  EXPECT_FLOAT_EQ(device_axis(1), 0.5f);
  EXPECT_TRUE(std::fabs(device_axis(2)) <= 1.0f)
      << "a value that is not a number is brought in range";
  // An axis value outside -1..1 is clamped, so 7.0 reads as 1.
  source.axis("pad-1", 1, 7.0f);
  EXPECT_FLOAT_EQ(device_axis(1), 1.0f);
  device_button(5);
  expect_error_5("button 5 of four");

  source.vanish("pad-1");
  EXPECT_EQ(device_button(2), 0) << "a vanished controller reads as released";
  EXPECT_FLOAT_EQ(device_axis(1), 0.0f);
  EXPECT_EQ(devices_count(), 3) << "its number stays";
  source.button("pad-1", 1, true);
  EXPECT_EQ(device_button(1), 0) << "input of a vanished controller is ignored";

  // pad-2 takes the next free number, 4, while pad-1 returns to 3 with its new shape: six buttons
  // and no axes, so no [AXIS].
  source.appear("pad-2", "Stick", 2, 3, true);
  source.appear("pad-1", "Game Pad", 6, 0);
  EXPECT_EQ(devices_count(), 4);
  EXPECT_EQ(name(3), "[CONTROLLER][NAME][Game Pad][BUTTON]") << "back under its old number";
  EXPECT_EQ(name(4), "[CONTROLLER][NAME][Stick][BUTTON][AXIS][WHEEL]");
  EXPECT_EQ(device_input(3, true), -1);
  EXPECT_EQ(device_button(6), 0);
  source.button("pad-1", 6, true);
  EXPECT_EQ(device_button(6), -1);
}

TEST_F(DevicesTest, BadReportsOfASourceAreIgnored) {
  source.button("nobody", 1, true);
  // Negative counts leave the controller with no buttons or axes, and an empty name gives
  // "[NAME][]". The button and axis reports that follow are ignored.
  source.appear("pad", "", -3, -1);
  source.button("pad", 0, true);
  source.button("pad", 1, true);
  source.axis("pad", 1, 1.0f);
  EXPECT_EQ(devices_count(), 3);
  EXPECT_EQ(name(3), "[CONTROLLER][NAME][]");
  // Its return value is not checked. The call only selects device 3, so `device_button` asks the
  // controller with no buttons and raises error 5.
  device_input(3, true);
  device_button(1);
  expect_error_5("no buttons");
}

TEST_F(DevicesTest, GrowthBeyondTheTableIsTheFatalOutOfMemory) {
  // The table holds `kDeviceEventBlocks` devices: the keyboard, the mouse and `kDeviceEventBlocks`
  // - 2 controllers. Exit codes 3 and 4 mark a wrong count and a growth that was not fatal, so
  // neither can pass as exit code 0.
  EXPECT_EXIT(
      {
        for (int32_t i = 0; i < kDeviceEventBlocks - 2; ++i)
          source.appear("pad-" + std::to_string(i), "Pad", 1, 1);
        if (devices_count() != kDeviceEventBlocks) std::_Exit(3);
        source.appear("one too many", "Pad", 1, 1);
        devices_count();
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "Critical Error #1\nOut of memory");
}

TEST_F(DevicesTest, TheSystemSourceTakesOnlyInputDevicesAndWatchesForNewOnes) {
  // A folder that does not exist gives a source with no devices, leaving only the keyboard and
  // mouse.
  std::unique_ptr<DeviceSource> none(evdev_source_create("/nonexistent/input"));
  devices_source_set(none.get());
  EXPECT_EQ(devices_count(), 2) << "a machine without input devices";

  // Nodes that only look like input devices: a file, a folder, a pipe; one more plugged later.
  const std::string folder = ::testing::TempDir() + "/input-" + std::to_string(getpid());
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  { std::ofstream(folder + "/event0") << "not a device"; }
  ASSERT_EQ(mkdir((folder + "/event1").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((folder + "/event2").c_str(), 0600), 0);
  std::unique_ptr<DeviceSource> odd(evdev_source_create(folder.c_str()));
  devices_source_set(odd.get());
  EXPECT_EQ(devices_count(), 2);
  { std::ofstream(folder + "/event3") << "plugged in"; }
  EXPECT_EQ(devices_count(), 2);
  EXPECT_EQ(error_pending, 0u);
  // The devices layer is detached from the source before the source is destroyed.
  devices_source_set(nullptr);
  odd.reset();
  std::filesystem::remove_all(folder);
}

}  // namespace
