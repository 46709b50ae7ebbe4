// Where game controllers come from: a source reports controllers that appear and vanish and
// their input; the device table keeps their state. The system's source reads the kernel's input
// devices; tests give a source of their own.
#pragma once
#include <cstdint>
#include <string>

// What a source reports, as it happens. A controller is known by a key of the source's choosing
// that stays the same when the same controller is plugged in again.
class DeviceSink {
 public:
  virtual ~DeviceSink() = default;
  // A controller with buttons numbered 1..buttons and axes 1..axes; all released and centred.
  virtual void controller_appeared(const std::string& key, const std::string& name, int32_t buttons,
                                   int32_t axes, bool wheel) = 0;
  virtual void controller_button(const std::string& key, int32_t button, bool down) = 0;
  // value from -1 (one end) to 1 (the other end), 0 centred.
  virtual void controller_axis(const std::string& key, int32_t axis, float value) = 0;
  // The controller is gone: its inputs read as released from now on.
  virtual void controller_vanished(const std::string& key) = 0;
};

class DeviceSource {
 public:
  virtual ~DeviceSource() = default;
  // Reports to the sink what changed since the last call (everything present at the first).
  // Called on the program thread whenever the program asks about devices; never blocks.
  virtual void poll(DeviceSink& sink) = 0;
};

// The kernel's input devices through libevdev: the game controllers under /dev/input, found
// when first polled and when plugged in later. Without /dev/input it reports nothing.
DeviceSource* evdev_source_create(const char* folder = "/dev/input");
