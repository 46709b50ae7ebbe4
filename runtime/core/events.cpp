// Checkpoints: pause, shutdown parking, error reporting and event dispatch.
#include "core/events.h"

#include "core/run_state.h"

// Entries are used from index 1; dispatch_events never looks at entry 0.
KeyEventEntry KeyEventTable[kKeyEventEntries];
DeviceEventEntry DeviceEventTable[kDeviceEventBlock * kDeviceEventBlocks];
int32_t device_count = 0;
int32_t device_kind[kDeviceEventBlocks + 1];
TimerEntry TimerTable[kTimerEntriesMax];
// Starts at 1 to cover TimerTable[0], which events_preset marks in use without a handler.
std::atomic<int32_t> timer_count{1};
// Set while a handler from that table runs, so a checkpoint inside the handler dispatches nothing
// more from the same table.
int32_t device_dispatch_busy = 0;
int32_t key_dispatch_busy = 0;
std::atomic<int32_t> sleep_wake{0};

namespace {

// Ids 1 to 255 can be bound; 0 and anything out of range run nothing.
constexpr int kHandlerIds = 256;
EventHandler bound_handlers[kHandlerIds];
std::atomic<ErrorReporter> error_reporter{nullptr};

void run_handler(int32_t id, int64_t data) {
  if (id > 0 && id < kHandlerIds && bound_handlers[id]) bound_handlers[id](data);
}

struct KeyPreset {
  int entry;
  int32_t key_code;
  int32_t second_key_code;
};

// F1-F10, the cursor keys with their keypad equivalents, F11 and F12.
constexpr KeyPreset kKeyPresets[] = {
    {1, 0x3B00, 0},       {2, 0x3C00, 0},       {3, 0x3D00, 0},       {4, 0x3E00, 0},
    {5, 0x3F00, 0},       {6, 0x4000, 0},       {7, 0x4100, 0},       {8, 0x4200, 0},
    {9, 0x4300, 0},       {10, 0x4400, 0},      {11, 0x4800, 100264}, {12, 0x4B00, 100260},
    {13, 0x4D00, 100262}, {14, 0x5000, 100258}, {30, 0x8500, 0},      {31, 0x8600, 0},
};

// Runs the first ready entry of [first, last); false when none is ready.
template <typename Entry>
bool dispatch_first(Entry* first, Entry* last, int32_t& busy) {
  if (busy) return false;
  for (Entry* e = first; e != last; ++e) {
    // The keyboard layer counts occurrences from the window thread.
    std::atomic_ref<uint8_t> pending(e->pending);
    // Ready means a bound handler, state 1 and at least one pending occurrence; each run consumes
    // exactly one occurrence.
    if (e->handler != 0 && e->state == 1 && pending.load(kRelaxed) > 0) {
      busy = 1;
      pending.fetch_sub(1, kRelaxed);
      run_handler(e->handler, e->handler_data);
      busy = 0;
      return true;
    }
  }
  return false;
}

bool dispatch_one_device_event() {
  for (int32_t device = 1; device <= device_count; ++device) {
    // Only devices whose kind is 1 are dispatched; device d owns block d-1.
    if (device_kind[device] != 1) continue;
    DeviceEventEntry* block = DeviceEventTable + (device - 1) * kDeviceEventBlock;
    if (dispatch_first(block, block + kDeviceEventBlock, device_dispatch_busy)) return true;
  }
  return false;
}

}  // namespace

void event_handler_bind(int32_t id, EventHandler handler) {
  if (id > 0 && id < kHandlerIds) bound_handlers[id] = handler;
}

void checkpoint_error_reporter_set(ErrorReporter reporter) {
  error_reporter.store(reporter, kRelaxed);
}

void events_preset() {
  for (const KeyPreset& p : kKeyPresets) {
    KeyEventTable[p.entry].key_code = p.key_code;
    KeyEventTable[p.entry].second_key_code = p.second_key_code;
  }
  TimerTable[0].in_use = 1;
  TimerTable[0].handler = 0;
  TimerTable[0].state = 0;
  TimerTable[0].pending.store(0, kRelaxed);
}

void dispatch_events() {
  // Device events are drained first, then key events, then timers.
  while (dispatch_one_device_event()) {
  }
  while (dispatch_first(KeyEventTable + 1, KeyEventTable + kKeyEventEntries, key_dispatch_busy)) {
  }
  const int32_t count = timer_count.load(kRelaxed);
  for (int32_t i = 0; i < count; ++i) {
    TimerEntry& t = TimerTable[i];
    // Pending stays 2 while the handler runs and goes back to 0 afterwards, so another firing is
    // taken only once the handler is done.
    if (t.in_use && t.handler != 0 && t.state == 1 && t.pending.load(kRelaxed) == 1) {
      t.pending.store(2, kRelaxed);
      run_handler(t.handler, t.handler_data);
      t.pending.store(0, kRelaxed);
      sleep_wake.store(1, kRelaxed);
      // The timer thread times this timer again from now on.
      timer_wake.signal();
    }
  }
}

void check_statement(int32_t line) {
  // Cleared first, so a request that arrives during this checkpoint sets the flag again.
  attention_pending.store(0, kRelaxed);
  // The key that lifts a pause and the start of shutdown both wake the wait.
  for (;;) {
    const uint32_t seen = program_wake.seen();
    if (shutting_down.load(kRelaxed)) park_program_thread();
    if (!(paused.load(kRelaxed) & 1)) break;
    program_wait(seen, -1);
  }
  // A pending error is reported with this statement's line, and no events are dispatched on that
  // pass.
  if (error_pending.load(kRelaxed) != 0) {
    error_line.store(uint32_t(line), kRelaxed);
    if (const ErrorReporter report = error_reporter.load(kRelaxed)) report();
  } else {
    dispatch_events();
  }
}
