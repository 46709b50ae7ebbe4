// Field statements: string variables bound to parts of a random file's record buffer.
#pragma once
#include <cstdint>

struct StringDesc;

// The binding a bound string carries in its field_link.
struct FieldLink {
  int32_t file_number;
  int64_t serial;  // of the stream the binding was made on
  int64_t width;
  int64_t offset;  // in the record
};

// Starts a field statement on file number n: the running offset is 0.
void file_field_begin(int32_t n);
// One "width AS target" clause: the target shows the next width bytes of the record buffer.
void file_field(StringDesc* target, int64_t width);

// Detaches the strings bound to a stream that is closing: each becomes an ordinary empty string,
// so none is left showing the buffer that is about to be freed.
void field_bindings_release(int32_t stream);
