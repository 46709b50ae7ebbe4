// The mouse driver of INT 33h, over the runtime's mouse queue. Positions are in the driver's
// virtual screen: pixels of graphics modes (x doubled on 320-pixel-wide screens), 8 per
// character cell in text modes (16 across on 40-column screens).
#include <algorithm>

#include "input/mouse.h"
#include "machine/machine.h"
#include "machine/machine_internal.h"
#include "screen/fonts.h"
#include "screen/image.h"

namespace {

WindowToFrame window_mapping = nullptr;

struct ButtonCounts {
  uint16_t presses, releases;
  int32_t press_x, press_y, release_x, release_y;
};

struct MouseDriver {
  bool synced = false;       // last_x, last_y, buttons follow the queue
  int32_t last_x, last_y;    // virtual position of the pointer, from the window
  uint32_t buttons;          // the queue's button bits
  int32_t shift_x, shift_y;  // added by a set position
  int32_t shown;             // 0 shown, below 0 hidden
  bool x_range_set, y_range_set;
  int32_t min_x, max_x, min_y, max_y;
  ButtonCounts counts[3];  // left, right, middle
  int32_t mickeys_x, mickeys_y;
  uint32_t last_status;  // the last position and buttons reported, for idle polls
};
MouseDriver driver;

// Driver button numbers (left, right, middle) to the queue's bits (left, middle, right).
constexpr uint32_t kQueueBit[3] = {1, 4, 2};

// Virtual position of a window pixel on the visible page.
void virtual_of(int32_t wx, int32_t wy, int32_t* vx, int32_t* vy) {
  int32_t fx = wx, fy = wy;
  machine_window_to_frame(&fx, &fy);
  const Image* img = visible_image.get();
  if (!img) {
    *vx = fx;
    *vy = fy;
    return;
  }
  if (img->is_text) {
    const int32_t gw = std::max(1, font_width(img->font)), gh = std::max(1, font_height(img->font));
    const int32_t cell_x = img->width <= 40 ? 16 : 8;
    *vx = std::clamp(fx / gw, 0, img->width - 1) * cell_x;
    *vy = std::clamp(fy / gh, 0, img->height - 1) * 8;
    return;
  }
  *vx = std::clamp(fx, 0, img->width - 1) * (img->width == 320 ? 2 : 1);
  *vy = std::clamp(fy, 0, img->height - 1);
}

void default_ranges(int32_t* max_x, int32_t* max_y) {
  const Image* img = visible_image.get();
  if (!img) {
    *max_x = 639;
    *max_y = 199;
  } else if (img->is_text) {
    *max_x = img->width * (img->width <= 40 ? 16 : 8) - 1;
    *max_y = img->height * 8 - 1;
  } else {
    *max_x = img->width * (img->width == 320 ? 2 : 1) - 1;
    *max_y = img->height - 1;
  }
}

// Takes the queue's messages: presses and releases are counted where they happened, movement
// adds to the motion counters (1 mickey per virtual pixel across, 2 down).
void queue_take() {
  if (!driver.synced) {
    const MouseMessage m = mouse_last_message();
    virtual_of(m.x, m.y, &driver.last_x, &driver.last_y);
    driver.buttons = m.buttons;
    driver.synced = true;
    for (MouseMessage skipped; mouse_next_message(&skipped);) {
    }
  }
  for (MouseMessage m; mouse_next_message(&m);) {
    int32_t vx = 0, vy = 0;
    virtual_of(m.x, m.y, &vx, &vy);
    // Kept within what a 16-bit report can say, however long nobody asks.
    driver.mickeys_x = std::clamp(driver.mickeys_x + (vx - driver.last_x), -32768, 32767);
    driver.mickeys_y = std::clamp(driver.mickeys_y + 2 * (vy - driver.last_y), -32768, 32767);
    driver.last_x = vx;
    driver.last_y = vy;
    for (int b = 0; b < 3; ++b) {
      const bool was = driver.buttons & kQueueBit[b], now = m.buttons & kQueueBit[b];
      ButtonCounts& c = driver.counts[b];
      if (now && !was) {
        c.presses = uint16_t(std::min<int32_t>(c.presses + 1, 0xFFFF));
        c.press_x = vx;
        c.press_y = vy;
      } else if (was && !now) {
        c.releases = uint16_t(std::min<int32_t>(c.releases + 1, 0xFFFF));
        c.release_x = vx;
        c.release_y = vy;
      }
    }
    driver.buttons = m.buttons;
  }
}

int32_t limit_x(int32_t x) {
  int32_t lo = driver.min_x, hi = driver.max_x;
  if (!driver.x_range_set) {
    int32_t unused = 0;
    default_ranges(&hi, &unused);
    lo = 0;
  }
  return std::clamp(x, lo, std::max(lo, hi));
}
int32_t limit_y(int32_t y) {
  int32_t lo = driver.min_y, hi = driver.max_y;
  if (!driver.y_range_set) {
    int32_t unused = 0;
    default_ranges(&unused, &hi);
    lo = 0;
  }
  return std::clamp(y, lo, std::max(lo, hi));
}

int32_t position_x() {
  return limit_x(driver.last_x + driver.shift_x);
}
int32_t position_y() {
  return limit_y(driver.last_y + driver.shift_y);
}

uint16_t button_status() {
  uint16_t status = 0;
  for (int b = 0; b < 3; ++b)
    if (driver.buttons & kQueueBit[b]) status |= uint16_t(1 << b);
  return status;
}

void reset_state() {
  const bool synced = driver.synced;
  const int32_t x = driver.last_x, y = driver.last_y;
  const uint32_t buttons = driver.buttons;
  driver = MouseDriver{};
  driver.synced = synced;
  driver.last_x = x;
  driver.last_y = y;
  driver.buttons = buttons;
  driver.shown = -1;
  driver.last_status = 0xFFFFFFFF;
}

void counts_report(Regs& r, bool presses) {
  const uint16_t b = r.bx;
  r.ax = button_status();
  if (b > 2) {
    r.bx = r.cx = r.dx = 0;
    return;
  }
  ButtonCounts& c = driver.counts[b];
  r.bx = presses ? c.presses : c.releases;
  r.cx = uint16_t(limit_x(presses ? c.press_x : c.release_x));
  r.dx = uint16_t(limit_y(presses ? c.press_y : c.release_y));
  (presses ? c.presses : c.releases) = 0;
}

void range_set(int16_t a, int16_t b, bool* set, int32_t* lo, int32_t* hi) {
  *set = true;
  *lo = std::min(a, b);
  *hi = std::max(a, b);
}

}  // namespace

void machine_window_mapping_set(WindowToFrame map) {
  window_mapping = map;
}

void machine_window_to_frame(int32_t* x, int32_t* y) {
  if (window_mapping) window_mapping(x, y);
}

void mouse_driver_reset() {
  driver = MouseDriver{};
  driver.shown = -1;
  driver.last_status = 0xFFFFFFFF;
}

bool mouse_driver(Regs& r) {
  queue_take();
  switch (r.ax) {
    case 0x0000:  // reset: installed, three buttons
    case 0x0021:
      reset_state();
      r.ax = 0xFFFF;
      r.bx = 3;
      return true;
    case 0x0001:  // show the pointer
      if (driver.shown < 0) ++driver.shown;
      return true;
    case 0x0002:  // hide it
      if (driver.shown > -32768) --driver.shown;
      return true;
    case 0x0003: {  // position and buttons
      r.bx = button_status();
      r.cx = uint16_t(position_x());
      r.dx = uint16_t(position_y());
      const uint32_t status = uint32_t(r.bx) << 30 ^ uint32_t(r.cx) << 15 ^ r.dx;
      if (status == driver.last_status) machine_idle();
      driver.last_status = status;
      return true;
    }
    case 0x0004:  // set the position
      driver.shift_x = limit_x(int16_t(r.cx)) - driver.last_x;
      driver.shift_y = limit_y(int16_t(r.dx)) - driver.last_y;
      return true;
    case 0x0005:
      counts_report(r, true);
      return true;
    case 0x0006:
      counts_report(r, false);
      return true;
    case 0x0007:
      range_set(int16_t(r.cx), int16_t(r.dx), &driver.x_range_set, &driver.min_x, &driver.max_x);
      return true;
    case 0x0008:
      range_set(int16_t(r.cx), int16_t(r.dx), &driver.y_range_set, &driver.min_y, &driver.max_y);
      return true;
    case 0x000B:  // motion since the last call, in mickeys
      r.cx = uint16_t(std::clamp(driver.mickeys_x, -32768, 32767));
      r.dx = uint16_t(std::clamp(driver.mickeys_y, -32768, 32767));
      driver.mickeys_x = driver.mickeys_y = 0;
      return true;
    default:
      return false;
  }
}
