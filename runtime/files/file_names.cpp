// File-name conversion.
#include "files/file_names.h"

#include "strings/string_store.h"

// Copies at most length bytes, stopping at the first zero byte, and turns each backslash into a
// slash: a\b becomes a/b.
std::string file_name_convert(const uint8_t* name, int32_t length) {
  std::string path;
  for (int32_t k = 0; k < length && name[k] != 0; ++k) {
    path.push_back(name[k] == '\\' ? '/' : char(name[k]));
  }
  return path;
}

std::string file_name_convert(const StringDesc* name) {
  return file_name_convert(name->text, name->length);
}
