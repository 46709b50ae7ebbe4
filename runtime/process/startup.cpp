// Start-up sequence of the runtime's stores.
#include "process/startup.h"

#include "core/conv_memory.h"
#include "core/events.h"
#include "errors/errors.h"
#include "strings/string_store.h"

void runtime_init_headless() {
  errors_init();
  events_preset();
  conv_memory_reset();
  strings_init();
}
