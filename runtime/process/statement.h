// The statement model programs are written in: a routine's marks, the end of every numbered
// statement, conditions under a pending error, and the shapes of a print statement.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/events.h"
#include "core/run_state.h"
#include "errors/errors.h"
#include "strings/string_store.h"

// Owns one routine's marks: the temporary-string mark, the arena cursor and the segment top,
// taken on entry and given back on exit together with the routine's local strings.
class Routine {
 public:
  Routine() : temp_mark_(temp_mark()), arena_mark_(arena_cursor()), top_(conv_segment_top()) {}
  ~Routine();
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  // Ends statement stmt: its temporaries die, and when something asked for attention the
  // checkpoint runs with the statement's number (it may not return).
  void end(int32_t stmt) const {
    release_temps(temp_mark_, 0);
    if (attention_pending.load(kRelaxed) != 0) check_statement(stmt);
  }

  // A local string variable, empty, freed when the routine returns.
  StringDesc* local_string();
  // A local number, zero, in the arena until the routine returns.
  template <typename T>
  T* local_number() {
    // The arena hands out unaligned space.
    auto raw = reinterpret_cast<uintptr_t>(arena_alloc(sizeof(T) + alignof(T) - 1));
    auto* p = reinterpret_cast<T*>((raw + alignof(T) - 1) & ~uintptr_t(alignof(T) - 1));
    *p = T{};
    return p;
  }
  // Hands the result variable back as a temporary instead of freeing it on return, so that the
  // caller's assignment takes its text over.
  StringDesc* result(StringDesc* variable);

 private:
  uint32_t temp_mark_;
  void* arena_mark_;
  uint32_t top_;
  std::vector<StringDesc*> locals_;
  StringDesc* result_ = nullptr;
};

// A condition as a statement sees it: one whose evaluation left an error pending counts as true.
inline bool holds(bool condition) {
  return condition || error_is_pending();
}

// A temporary constant holding text.
StringDesc* text(std::string_view s);

// The three shapes of a print statement; each prints nothing while an error is pending.
void print_line(StringDesc* s);  // the item, then the line break
void print_stay(StringDesc* s);  // the item; the cursor stays behind it
void print_empty_line();         // the line break alone
