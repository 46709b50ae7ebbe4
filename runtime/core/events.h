// Statement checkpoints and the event tables they dispatch: key events, device events, timers.
#pragma once
#include <atomic>
#include <cstdint>

// A piece of the program logic bound to an event; it gets the entry's handler data.
using EventHandler = void (*)(int64_t handler_data);

// Binds a handler id (1 and up) to a handler. Id 0 means no handler.
void event_handler_bind(int32_t id, EventHandler handler);

struct KeyEventEntry {
  int32_t handler = 0;  // 0: the entry is free
  int64_t handler_data = 0;
  uint8_t state = 0;            // 1 on, 0 off, other values stopped (occurrences remembered)
  uint8_t pending = 0;          // occurrences not yet dispatched
  int32_t key_code = 0;         // extended keys: scan code * 256
  int32_t second_key_code = 0;  // alternative code in the keyboard layer's code space
  // Owned by the keyboard layer. Scan-code events: the scan code and the modifiers (bits 0-1
  // Shift, 2 Ctrl, 3 Alt, 5 Num Lock, 6 Caps Lock, 7 extended key). Soft keys: the text typed
  // in place of the key, or null.
  uint8_t scan_code = 0;
  uint8_t modifiers = 0;
  struct StringDesc* key_text = nullptr;
};
constexpr int kKeyEventEntries = 32;
extern KeyEventEntry KeyEventTable[kKeyEventEntries];

struct DeviceEventEntry {
  int32_t handler = 0;
  int64_t handler_data = 0;
  uint8_t state = 0;
  uint8_t pending = 0;
};
constexpr int kDeviceEventBlock = 256;
constexpr int kDeviceEventBlocks = 256;
extern DeviceEventEntry DeviceEventTable[kDeviceEventBlock * kDeviceEventBlocks];
extern int32_t device_count;                         // enumerated input devices; stays 0 here
extern int32_t device_kind[kDeviceEventBlocks + 1];  // by device number, from 1

struct TimerEntry {
  uint8_t in_use = 0;
  int32_t handler = 0;
  int64_t handler_data = 0;
  uint8_t state = 0;                // 1 on
  std::atomic<uint8_t> pending{0};  // 0 idle, 1 fired, 2 being dispatched
  double interval = 0;              // seconds
  double last = 0;                  // clock seconds at the last firing; 0 not yet started
};
constexpr int kTimerEntriesMax = 1024;
extern TimerEntry TimerTable[kTimerEntriesMax];
extern std::atomic<int32_t> timer_count;

extern int32_t device_dispatch_busy;
extern int32_t key_dispatch_busy;
extern std::atomic<int32_t> sleep_wake;  // a timer handler ran or a key was pressed

// Presets the key-event table (F1-F10, the cursor keys, F11, F12) and the default timer.
void events_preset();

// What the checkpoint calls to report a pending error (the error dialog, installed at start-up):
// it returns with the error cleared when the run goes on, or does not return. Without one a
// pending error stays pending and no events are dispatched.
using ErrorReporter = void (*)();
void checkpoint_error_reporter_set(ErrorReporter reporter);

// The checkpoint after a statement (number 0 from waiting operations): pause, shutdown,
// the pending error's report, then event dispatch. May not return.
void check_statement(int32_t line);

// The three dispatch passes: device events, key events, timers.
void dispatch_events();
