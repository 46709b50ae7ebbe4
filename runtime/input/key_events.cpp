// key_down and key_up: the path of one key through the keyboard layer.
#include "input/key_events.h"

#include <string>

#include "core/events.h"
#include "core/run_state.h"
#include "input/held_keys.h"
#include "input/key_ring.h"
#include "input/key_table.h"
#include "input/scan_port.h"
#include "input/writer_guard.h"
#include "strings/string_store.h"

namespace {

// Keys whose press went to a key event or a soft key; their release goes nowhere either.
constexpr int kSwallowSlots = 256;
KeyCode swallowed[kSwallowSlots];  // 0: free slot
int swallow_last = -1;             // last slot in use

// While a soft key's text is typed only other soft keys are looked up; an entry being typed is
// not expanded again, so a text holding its own key cannot recurse without end.
bool typing_soft_key = false;
bool typing_entry[kKeyEventEntries];

bool from_state = false;

void swallow(KeyCode code) {
  int free_slot = -1;
  for (int i = 0; i <= swallow_last; ++i) {
    // One entry per key: an auto-repeat must not leave a stale entry behind its release.
    if (swallowed[i] == code) return;
    if (swallowed[i] == 0 && free_slot < 0) free_slot = i;
  }
  if (free_slot < 0 && swallow_last + 1 < kSwallowSlots) free_slot = ++swallow_last;
  if (free_slot >= 0) swallowed[free_slot] = code;
}

bool take_swallowed(KeyCode code) {
  for (int i = 0; i <= swallow_last; ++i) {
    if (swallowed[i] == code) {
      swallowed[i] = 0;
      return true;
    }
  }
  return false;
}

// Scan codes of the modifier and lock keys; 0 for other codes.
uint8_t modifier_scan(KeyCode code) {
  switch (code) {
    case kKeyLeftShift:
      return 0x2A;
    case kKeyRightShift:
      return 0x36;
    case kKeyLeftCtrl:
    case kKeyRightCtrl:
      return 0x1D;
    case kKeyLeftAlt:
    case kKeyRightAlt:
      return 0x38;
    case kKeyNumLock:
      return 0x45;
    case kKeyCapsLock:
      return 0x3A;
    case kKeyScrollLock:
      return 0x46;
    default:
      return 0;
  }
}

const KeyRow* table_row(KeyCode code) {
  if (code >= 0 && code < 256) return &KeyTranslationTable[code];
  if (code >= 256 && code <= 0xFFFF) return &KeyTranslationTable[kKeyTableExtended + code / 256];
  return nullptr;
}

uint8_t key_scan(KeyCode code) {
  if (const KeyRow* row = table_row(code)) return uint8_t((*row)[kRowScan]);
  return modifier_scan(code);
}

// Keys that send the 0xE0 prefix on a PC keyboard.
bool extended_key(KeyCode code) {
  switch (code) {
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown:
    case kKeyInsert:
    case kKeyHome:
    case kKeyPageUp:
    case kKeyDelete:
    case kKeyEnd:
    case kKeyPageDown:
    case kKeyRightCtrl:
    case kKeyRightAlt:
    case kKeyKeypadDivide:
    case kKeyKeypadEnter:
      return true;
    default:
      return false;
  }
}

bool modifiers_fit(uint8_t m, KeyCode code) {
  const bool is_shift = code == kKeyLeftShift || code == kKeyRightShift;
  const bool is_ctrl = code == kKeyLeftCtrl || code == kKeyRightCtrl;
  const bool is_alt = code == kKeyLeftAlt || code == kKeyRightAlt;
  if (!is_shift && ((m & 0x03) != 0) != shift_held()) return false;
  if (!is_ctrl && ((m & 0x04) != 0) != ctrl_held()) return false;
  if (!is_alt && ((m & 0x08) != 0) != alt_held()) return false;
  if ((m & 0x20) && code != kKeyNumLock && !key_held(kKeyNumLock)) return false;
  if ((m & 0x40) && code != kKeyCapsLock && !key_held(kKeyCapsLock)) return false;
  return ((m & 0x80) != 0) == extended_key(code);
}

bool entry_armed(const KeyEventEntry& e) {
  return e.state != 0 && e.handler != 0;
}

bool entry_has_code(const KeyEventEntry& e, KeyCode code) {
  return e.key_code == code || e.second_key_code == code;
}

// Records an occurrence for the checkpoint to dispatch.
void signal_entry(KeyEventEntry& e, KeyCode code) {
  std::atomic_ref<uint8_t> pending(e.pending);
  if (e.state == 1) {
    uint8_t p = pending.load(kRelaxed);
    while (p < 255 && !pending.compare_exchange_weak(p, uint8_t(p + 1), kRelaxed)) {
    }
  } else {
    pending.store(1, kRelaxed);
  }
  attention_raise();
  swallow(code);
}

void type_soft_key(int entry) {
  const StringDesc* text = KeyEventTable[entry].key_text;
  const std::string bytes(reinterpret_cast<const char*>(text->text), size_t(text->length));
  const bool outer = typing_soft_key;
  typing_soft_key = true;
  typing_entry[entry] = true;
  for (char c : bytes) {
    key_down(uint8_t(c));
    key_up(uint8_t(c));
  }
  typing_entry[entry] = false;
  typing_soft_key = outer;
}

// Key events and soft keys; true when the key went to one of them.
bool route_to_key_event(KeyCode code) {
  if (!typing_soft_key) {
    if (const uint8_t scan = key_scan(code)) {
      for (KeyEventEntry& e : KeyEventTable) {
        if (entry_armed(e) && e.scan_code == scan && modifiers_fit(e.modifiers, code)) {
          signal_entry(e, code);
          return true;
        }
      }
    }
    for (KeyEventEntry& e : KeyEventTable) {
      if (entry_armed(e) && entry_has_code(e, code)) {
        signal_entry(e, code);
        return true;
      }
    }
  }
  for (int i = 0; i < kKeyEventEntries; ++i) {
    const KeyEventEntry& e = KeyEventTable[i];
    if (!typing_entry[i] && e.key_text && e.key_text->length > 0 && entry_has_code(e, code)) {
      swallow(code);
      type_soft_key(i);
      return true;
    }
  }
  return false;
}

void toggle_held(KeyCode code) {
  if (key_held(code))
    unhold_key(code);
  else
    hold_key(code);
}

// Queues the row's variant for the modifiers held: Alt over Ctrl over Shift.
void queue_variant(const KeyRow& row) {
  int32_t word = row[kRowNormal];
  if (shift_held()) word = row[kRowShift];
  if (ctrl_held()) word = row[kRowCtrl];
  if (alt_held()) word = row[kRowAlt];
  if (word == 0) return;
  if (word >= 256)
    ring_put(0, uint8_t(word / 256));
  else
    ring_put(uint8_t(word), uint8_t(row[kRowScan]));
}

void queue_bios_code(KeyCode code, bool insert_repeat, bool scroll_lock_repeat) {
  if (code == kKeyNull) code = 0;
  if (code >= 0 && code < 256) {
    const KeyRow& row = KeyTranslationTable[code];
    if (row[kRowScan] == 0) {
      ring_put(uint8_t(code), 0);
      return;
    }
    scan_make(uint8_t(row[kRowScan]));
    queue_variant(row);
  } else if (code >= 256 && code <= 0xFFFF) {
    const KeyRow& row = *table_row(code);
    if (row[kRowNormal] == 0) {
      ring_put(0, uint8_t(code / 256));
      return;
    }
    scan_make(uint8_t(row[kRowScan]));
    if (code == kKeyInsert && !insert_repeat && !shift_held() && !ctrl_held() && !alt_held()) {
      toggle_held(kKeyInsertState);
      refresh_keyboard_flags();
    }
    queue_variant(row);
  } else if (const uint8_t scan = modifier_scan(code)) {
    scan_make(scan);
    if (code == kKeyScrollLock && !scroll_lock_repeat && !ctrl_held())
      toggle_held(kKeyScrollLockState);
    refresh_keyboard_flags();
  }
}

void press(KeyCode code) {
  if (code == 0) code = kKeyNull;
  const bool insert_repeat = code == kKeyInsert && key_held(kKeyInsert);
  const bool scroll_lock_repeat = code == kKeyScrollLock && key_held(kKeyScrollLock);
  hold_key(code);
  if (!from_state) {
    if (code == kKeyBreak ||
        ((code == kKeyScrollLock || code == kKeyCtrlBreakAlternate) && ctrl_held())) {
      if (program_handles_close.load(kRelaxed))
        close_request.fetch_or(2, kRelaxed);
      else
        program_end_request();
      return;
    }
    if (code == kKeyPause || (code == kKeyNumLock && ctrl_held())) {
      paused.fetch_or(1, kRelaxed);
      attention_raise();
      return;
    }
  }
  if (paused.load(kRelaxed) & 1) {
    paused.fetch_and(uint8_t(~1u), kRelaxed);
    return;
  }
  if (code == 13 && alt_held()) return;
  if (route_to_key_event(code)) return;
  key_hit_put(code, 0);
  queue_bios_code(code, insert_repeat, scroll_lock_repeat);
}

}  // namespace

void key_down(KeyCode code) {
  KeyboardWriterGuard guard;
  // Before the key is queued: a program that takes the key at once and then begins a sleep must
  // not see this press end it.
  sleep_wake.store(1, kRelaxed);
  press(code);
  // Whatever the press changed (a key queued, a pause lifted, a sleep ended) may be awaited.
  program_wake.signal();
}

void key_down_from_state(KeyCode code) {
  KeyboardWriterGuard guard;
  from_state = true;
  key_down(code);
  from_state = false;
}

void key_up(KeyCode code) {
  KeyboardWriterGuard guard;
  if (code == 0) code = kKeyNull;
  unhold_key(code);
  if (take_swallowed(code)) return;
  key_hit_put(-code, 0);
  if (const KeyRow* row = table_row(code)) {
    if ((*row)[kRowScan] != 0 && (*row)[kRowNormal] != 0) scan_break(uint8_t((*row)[kRowScan]));
    if (code == kKeyInsert) refresh_keyboard_flags();
  } else if (const uint8_t scan = modifier_scan(code)) {
    scan_break(scan);
    refresh_keyboard_flags();
  }
}

void key_events_reset() {
  KeyboardWriterGuard guard;
  for (KeyCode& c : swallowed) c = 0;
  swallow_last = -1;
  typing_soft_key = false;
  for (bool& t : typing_entry) t = false;
  from_state = false;
}
