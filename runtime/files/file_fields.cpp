// Field bindings. A bound string is a fixed view of the record buffer, so assignments to it
// write into the record and record reads show through it.
#include "files/out_of_memory.h"
#include "files/file_fields.h"

#include <algorithm>

#include "errors/errors.h"
#include "files/streams.h"
#include "strings/string_store.h"

namespace {

// State of the field statement in progress: the file number from file_field_begin, the record
// offset for the next clause, and whether a clause failed. A failed clause makes every later
// clause of the statement do nothing.
int32_t field_file_number = 0;
int64_t field_offset = 0;
bool field_failed = false;

// Fixed strings only get their text pointer and length replaced; other strings become a view
// through string_become_view.
void string_becomes_view(StringDesc* d, uint8_t* memory, int64_t width) {
  if (d->fixed) {
    d->text = memory;
    d->length = int32_t(width);
    return;
  }
  string_become_view(d, memory, uint32_t(width));
}

// Removes d's binding record; d stays as it is.
void field_unbind(StringDesc* d) {
  // The string leaves the stream's list only while that stream is still random and has the same
  // serial, so a file reopened under the number is not touched.
  FieldLink* link = static_cast<FieldLink*>(d->field_link);
  if (!link) return;
  const int32_t i = file_stream(link->file_number);
  if (stream_valid(i)) {
    StreamRecord& s = stream_at(i);
    if (s.mode == kModeRandom && s.serial == link->serial) {
      auto found = std::find(s.bound_strings.begin(), s.bound_strings.end(), d);
      if (found != s.bound_strings.end()) s.bound_strings.erase(found);
    }
  }
  delete link;
  d->field_link = nullptr;
}

}  // namespace

void file_field_begin(int32_t n) {
  field_file_number = n;
  field_offset = 0;
  field_failed = false;
}

void file_field(StringDesc* target, int64_t width) try {
  if (error_is_pending() || field_failed) return;
  // Set before the checks so that every early return leaves the statement failed; it is cleared
  // only after the binding is made.
  field_failed = true;
  if (width < 0) return raise_error(5);
  if (field_file_number < 0) return raise_error(54);
  const int32_t i = file_stream(field_file_number);
  if (!stream_valid(i)) return raise_error(52);
  StreamRecord& s = stream_at(i);
  if (s.mode != kModeRandom) return raise_error(54);
  // With record length 128 and offset 100, a width of 30 exceeds the 28 bytes left and raises 50.
  if (width > s.record_length - field_offset) return raise_error(50);
  field_unbind_hook_set(field_unbind);

  // Dropping any earlier binding first keeps a target in at most one stream's list.
  field_unbind(target);
  string_becomes_view(target, s.record_buffer + field_offset, width);
  if (error_is_pending()) return;
  // The serial lets a later unbind or release tell whether the binding belongs to this opening of
  // the file.
  target->field_link = new FieldLink{field_file_number, s.serial, width, field_offset};
  s.bound_strings.push_back(target);
  field_offset += width;
  field_failed = false;
} catch (...) {
  files_store_failed(kFileTablesExhausted);
}

void field_bindings_release(int32_t stream) {
  StreamRecord& s = stream_at(stream);
  std::vector<StringDesc*> bound;
  // Swapping the list out leaves the stream's list empty. Strings whose link carries another
  // serial belong to a different opening and are skipped.
  bound.swap(s.bound_strings);
  for (StringDesc* d : bound) {
    FieldLink* link = static_cast<FieldLink*>(d->field_link);
    if (!link || link->serial != s.serial) continue;
    delete link;
    d->field_link = nullptr;
    string_become_empty(d);
  }
}
