// The picture-formatted print statement.
#include "errors/errors.h"
#include "numbers/picture.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

void print_using(StringDesc* picture, const UsingValue* values, int32_t count, bool line_end) {
  if (error_is_pending()) return;
  StringDesc* output = string_new(0, false);
  using_values(picture, values, count, output);
  const uint32_t held = error_pending.load(std::memory_order_relaxed);
  if (held != 0) {
    // What was formatted before the error still reaches the screen; the error stays pending.
    error_pending.store(0, std::memory_order_relaxed);
    print_string(output, 0);
    error_pending.store(held, std::memory_order_relaxed);
  } else {
    print_string(output, line_end ? 1 : 0);
  }
  string_free(output);
}
