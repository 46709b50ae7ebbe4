// Routine marks and the print statement shapes.
#include "process/statement.h"

#include "screen/text_output.h"

// Frees every local string except the result, then gives back the arena and the segment top; the
// result is made a temporary last, so it outlives the routine until the caller's assignment takes
// its text.
Routine::~Routine() {
  for (StringDesc* local : locals_) {
    if (local != result_) string_free(local);
  }
  arena_release(arena_mark_);
  conv_segment_top_set(top_);
  if (result_) string_make_temp(result_);
}

// Recorded in locals_ so that the destructor frees it.
StringDesc* Routine::local_string() {
  StringDesc* s = string_new(0, false);
  locals_.push_back(s);
  return s;
}

StringDesc* Routine::result(StringDesc* variable) {
  result_ = variable;
  return variable;
}

StringDesc* text(std::string_view s) {
  return string_literal(s.data(), static_cast<uint32_t>(s.size()));
}

// The fit check runs before the item is printed; the empty string printed with 1 gives the line
// break.
void print_line(StringDesc* s) {
  if (error_is_pending()) return;
  print_fit_check(s);
  print_string(s, 0);
  print_string(empty_string, 1);
}

void print_stay(StringDesc* s) {
  if (error_is_pending()) return;
  print_fit_check(s);
  print_string(s, 0);
}

void print_empty_line() {
  if (error_is_pending()) return;
  print_string(empty_string, 1);
}
