// The input devices: the keyboard, the mouse and the game controllers, by number from 1.
#pragma once
#include <cstdint>

class DeviceSource;
struct StringDesc;

// Kinds as the device-event dispatch reads them: controllers (kind 1) have event blocks.
constexpr int32_t kDeviceKindController = 1;
constexpr int32_t kDeviceKindKeyboard = 2;
constexpr int32_t kDeviceKindMouse = 3;

// The keyboard's buttons are its scan codes 1-88; the mouse has buttons 1 left, 2 right,
// 3 middle and axes 1 (x) and 2 (y) across the visible page.
constexpr int32_t kKeyboardButtons = 88;
constexpr int32_t kMouseButtons = 3;
constexpr int32_t kMouseAxes = 2;

// Number of devices: keyboard (1), mouse (2), then every controller seen since start-up; a
// controller keeps its number after it is unplugged and gets it back when plugged in again.
int32_t devices_count();

// "[KEYBOARD][BUTTON]", "[MOUSE][BUTTON][AXIS][WHEEL]", or for a controller "[CONTROLLER]"
// "[NAME][" its name "]" and "[BUTTON]", "[AXIS]", "[WHEEL]" for what it has. A new temporary;
// error 5 for a number that is not a device.
StringDesc* device_name(int32_t device);

// With a device: selects it for device_button and device_axis and answers -1 when it had input
// since it was last selected, else 0 (error 5 for a number that is not a device). Without: the
// first device with input since it was last selected, selected, or 0 when none had any.
int32_t device_input(int32_t device, bool device_given);

// -1 while button n of the selected device is down, else 0; error 5 for a button it lacks.
int32_t device_button(int32_t button);

// Axis n of the selected device from -1 to 1; error 5 for an axis it lacks.
float device_axis(int32_t axis);

// Start-up: keyboard and mouse, the system's controller source, nothing selected.
void devices_init();

// Test seam: the controller source (not owned; null for none). Forgets every controller and
// sets the device count back to two.
void devices_source_set(DeviceSource* source);
