// The start-up of the runtime's stores for tests of the folders below the process layer, in
// the order the process's start-up uses.
#pragma once
#include "core/conv_memory.h"
#include "core/events.h"
#include "errors/errors.h"
#include "strings/string_store.h"

inline void stores_init_for_test() {
  errors_init();
  events_preset();
  conv_memory_reset();
  strings_init();
}
