// The device table: keyboard and mouse from the key and mouse state, controllers from a source.
#include "devices/devices.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/events.h"
#include "devices/device_source.h"
#include "devices/keyboard_buttons.h"
#include "errors/errors.h"
#include "input/mouse.h"
#include "screen/fonts.h"
#include "screen/image.h"
#include "strings/string_store.h"

namespace {

// One device-event block per device: the table cannot hold more.
constexpr size_t kDevicesMax = kDeviceEventBlocks;
// Longest name, in output characters, that name_text keeps.
constexpr size_t kNameMax = 64;

// One row of the device table, numbered from 1 by position: the keyboard is device 1, the mouse
// device 2, and controllers follow in order of first appearance; a vanished controller keeps its
// row, so numbers never shift.
struct Device {
  int32_t kind = 0;
  std::string key;   // controllers: the source's key
  std::string name;  // controllers: as the name text shows it
  int32_t buttons = 0;
  int32_t axes = 0;
  bool wheel = false;
  bool present = true;
  std::vector<uint8_t> down;  // controllers: by button - 1
  std::vector<float> axis;    // controllers: by axis - 1
  bool had_input = false;     // controllers: input since last selected
  // Keyboard and mouse: their state when last selected, to tell whether input came since.
  std::vector<uint8_t> seen_down;
  float seen_axis[kMouseAxes] = {};
};

std::vector<Device> table;
// Number read by the button and axis queries; 0 means none, and they raise error 5 until
// device_input selects a device.
int32_t selected = 0;
// Either the system's source or one given to devices_source_set; only system_source owns one. Null
// polls nothing.
DeviceSource* source = nullptr;
std::unique_ptr<DeviceSource> system_source;

void publish_count() {
  // device_kind is indexed from 1 like the device numbers; entries past the count keep their old
  // values.
  device_count = int32_t(table.size());
  for (size_t i = 0; i < table.size(); ++i) device_kind[i + 1] = table[i].kind;
}

// The name as a bracketed field can hold it: printable ASCII, brackets made round, every other
// character one "?".
std::string name_text(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size() && out.size() < kNameMax; ++i) {
    const uint8_t c = uint8_t(utf8[i]);
    if (c >= 0x80) {
      // A byte whose top bits are 10 continues a multi-byte UTF-8 character, so each such
      // character yields one ? at its lead byte.
      if ((c & 0xC0) != 0x80) out += '?';
    } else if (c == '[') {
      out += '(';
    } else if (c == ']') {
      out += ')';
    } else if (c >= 32 && c != 127) {
      out += char(c);
    }
  }
  return out;
}

Device* controller(const std::string& key) {
  for (Device& d : table)
    if (d.kind == kDeviceKindController && d.key == key) return &d;
  return nullptr;
}

class TableSink : public DeviceSink {
 public:
  void controller_appeared(const std::string& key, const std::string& name, int32_t buttons,
                           int32_t axes, bool wheel) override {
    // A known key reuses its row, so a controller plugged in again keeps its number; its name,
    // counts and state are taken afresh.
    Device* d = controller(key);
    if (!d) {
      // Growth beyond the store ends the run.
      if (table.size() >= kDevicesMax) return raise_error(257);
      table.emplace_back();
      d = &table.back();
      d->kind = kDeviceKindController;
      d->key = key;
      publish_count();
    }
    d->name = name_text(name);
    d->buttons = buttons < 0 ? 0 : buttons;
    d->axes = axes < 0 ? 0 : axes;
    d->wheel = wheel;
    d->present = true;
    d->down.assign(size_t(d->buttons), 0);
    d->axis.assign(size_t(d->axes), 0.0f);
    // Appearing counts as input, so device_input without a device can pick the controller.
    d->had_input = true;
  }
  void controller_button(const std::string& key, int32_t button, bool down) override {
    Device* d = controller(key);
    // Reports for unknown or vanished controllers, or for button numbers outside 1..buttons, are
    // dropped.
    if (!d || !d->present || button < 1 || button > d->buttons) return;
    d->down[size_t(button - 1)] = down ? 1 : 0;
    d->had_input = true;
  }
  void controller_axis(const std::string& key, int32_t axis, float value) override {
    Device* d = controller(key);
    if (!d || !d->present || axis < 1 || axis > d->axes) return;
    // A source's value outside the range (or not a number) is brought into it.
    if (!(value >= -1.0f)) value = value > 0 ? 1.0f : -1.0f;
    if (value > 1.0f) value = 1.0f;
    d->axis[size_t(axis - 1)] = value;
    d->had_input = true;
  }
  void controller_vanished(const std::string& key) override {
    Device* d = controller(key);
    if (!d || !d->present) return;
    d->present = false;
    // Released and centred, so reads of a vanished controller return rest values.
    std::fill(d->down.begin(), d->down.end(), 0);
    std::fill(d->axis.begin(), d->axis.end(), 0.0f);
    d->had_input = true;
  }
};
TableSink sink;

void poll_source() {
  if (source) source->poll(sink);
}

// The visible page's size in pixels, over which the mouse axes run.
void page_pixels(int32_t* w, int32_t* h) {
  // Without a visible page the axes run over 640 by 480; a text page counts its cells times the
  // font's cell size.
  const Image* page = visible_image.get();
  *w = 640;
  *h = 480;
  if (!page) return;
  *w = page->is_text ? page->width * font_width(page->font) : page->width;
  *h = page->is_text ? page->height * font_height(page->font) : page->height;
}

float mouse_axis_now(int32_t axis) {
  const MouseMessage m = mouse_last_message();
  int32_t w, h;
  page_pixels(&w, &h);
  const int32_t extent = axis == 1 ? w : h;
  const int32_t at = axis == 1 ? m.x : m.y;
  // A page one pixel wide or high has no span to map over.
  if (extent <= 1) return 0.0f;
  // Pixel 0 maps to -1 and the last pixel to 1: on a width of 640, x 0 gives -1 and x 639 gives 1;
  // positions outside are clamped.
  const float v = float(at) * 2.0f / float(extent - 1) - 1.0f;
  return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v;
}

bool mouse_button_now(int32_t button) {
  // Bits of the mouse record: 0 left, 1 middle, 2 right.
  constexpr uint32_t kBit[kMouseButtons] = {1, 4, 2};
  return (mouse_last_message().buttons & kBit[button - 1]) != 0;
}

bool button_now(const Device& d, int32_t button) {
  switch (d.kind) {
    case kDeviceKindKeyboard:
      return keyboard_button_down(button);
    case kDeviceKindMouse:
      return mouse_button_now(button);
    default:
      return d.down[size_t(button - 1)] != 0;
  }
}

float axis_now(const Device& d, int32_t axis) {
  return d.kind == kDeviceKindMouse ? mouse_axis_now(axis) : d.axis[size_t(axis - 1)];
}

// Input since the device was last selected; selecting it takes its state as seen.
bool take_input(Device& d) {
  // Controllers are driven by reports, so the sink's flag suffices; keyboard and mouse are
  // compared against the state kept at their last selection.
  if (d.kind == kDeviceKindController) {
    const bool had = d.had_input;
    d.had_input = false;
    return had;
  }
  bool changed = false;
  for (int32_t b = 1; b <= d.buttons; ++b) {
    const uint8_t now = button_now(d, b) ? 1 : 0;
    // Every button and axis is recorded even after a change is found, so the next call compares
    // against the whole current state.
    changed |= d.seen_down[size_t(b - 1)] != now;
    d.seen_down[size_t(b - 1)] = now;
  }
  for (int32_t a = 1; a <= d.axes; ++a) {
    const float now = axis_now(d, a);
    changed |= d.seen_axis[a - 1] != now;
    d.seen_axis[a - 1] = now;
  }
  return changed;
}

Device* selected_device() {
  if (selected < 1 || selected > int32_t(table.size())) return nullptr;
  return &table[size_t(selected - 1)];
}

void reset_table() {
  table.clear();
  // Reserving the maximum means appends never reallocate, so the row pointer controller_appeared
  // keeps stays valid.
  table.reserve(kDevicesMax);
  Device keyboard;
  keyboard.kind = kDeviceKindKeyboard;
  keyboard.buttons = kKeyboardButtons;
  keyboard.seen_down.assign(kKeyboardButtons, 0);
  table.push_back(std::move(keyboard));
  Device mouse;
  mouse.kind = kDeviceKindMouse;
  mouse.buttons = kMouseButtons;
  mouse.axes = kMouseAxes;
  mouse.wheel = true;
  mouse.seen_down.assign(kMouseButtons, 0);
  table.push_back(std::move(mouse));
  // Takes the current keyboard and mouse state as seen, so keys already down at start-up do not
  // count as input.
  for (Device& d : table) take_input(d);
  selected = 0;
  publish_count();
}

}  // namespace

int32_t devices_count() {
  if (error_is_pending()) return 0;
  // Polled first, so controllers that appeared since are counted.
  poll_source();
  return int32_t(table.size());
}

StringDesc* device_name(int32_t device) {
  if (error_is_pending()) return empty_string;
  poll_source();
  // Numbers run 1..count; any other raises error 5 and returns the empty string.
  if (device < 1 || device > int32_t(table.size())) {
    raise_error(5);
    return empty_string;
  }
  const Device& d = table[size_t(device - 1)];
  std::string text;
  if (d.kind == kDeviceKindKeyboard) {
    text = "[KEYBOARD][BUTTON]";
  } else if (d.kind == kDeviceKindMouse) {
    text = "[MOUSE][BUTTON][AXIS][WHEEL]";
  } else {
    // name_text has already made the name bracket-free, so it cannot break the field layout.
    text = "[CONTROLLER][NAME][" + d.name + "]";
    if (d.buttons > 0) text += "[BUTTON]";
    if (d.axes > 0) text += "[AXIS]";
    if (d.wheel) text += "[WHEEL]";
  }
  StringDesc* s = string_new(uint32_t(text.size()), true);
  std::memcpy(s->text, text.data(), text.size());
  return s;
}

int32_t device_input(int32_t device, bool device_given) {
  if (error_is_pending()) return 0;
  poll_source();
  if (!device_given) {
    // The first device in table order with input since its last selection is selected and its
    // number returned; later devices keep their input for later calls; 0 when none had any.
    for (size_t i = 0; i < table.size(); ++i) {
      if (take_input(table[i])) {
        selected = int32_t(i + 1);
        return selected;
      }
    }
    return 0;
  }
  if (device < 1 || device > int32_t(table.size())) {
    raise_error(5);
    return 0;
  }
  // A given device is selected even without input; the result is -1 when it had input, else 0.
  selected = device;
  return take_input(table[size_t(device - 1)]) ? -1 : 0;
}

int32_t device_button(int32_t button) {
  if (error_is_pending()) return 0;
  poll_source();
  const Device* d = selected_device();
  if (!d || button < 1 || button > d->buttons) {
    raise_error(5);
    return 0;
  }
  return button_now(*d, button) ? -1 : 0;
}

float device_axis(int32_t axis) {
  if (error_is_pending()) return 0;
  poll_source();
  const Device* d = selected_device();
  if (!d || axis < 1 || axis > d->axes) {
    raise_error(5);
    return 0;
  }
  return axis_now(*d, axis);
}

void devices_init() {
  keyboard_buttons_init();
  // Created once and kept across later calls of devices_init.
  if (!system_source) system_source.reset(evdev_source_create());
  source = system_source.get();
  reset_table();
}

void devices_source_set(DeviceSource* s) {
  source = s;
  // A new source starts a fresh table: the old source's controllers are dropped and the selection
  // cleared.
  reset_table();
}
