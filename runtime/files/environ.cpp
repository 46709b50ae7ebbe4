// Environment access over the C library's environment, which posix_spawn hands to every command
// the runtime starts.
#include "files/environ.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "errors/errors.h"
#include "strings/string_store.h"

// The C library's list of "NAME=value" texts, ended by a null pointer.
extern char** environ;

namespace {

constexpr int32_t kIllegal = 5;

// Makes a temporary copy of the text, capped at INT32_MAX bytes. The copy is skipped when
// string_new has left an error pending.
StringDesc* string_of(const char* text, size_t length) {
  if (length > uint32_t(INT32_MAX)) length = uint32_t(INT32_MAX);
  StringDesc* s = string_new(uint32_t(length), true);
  if (!error_is_pending() && length > 0) std::memcpy(s->text, text, length);
  return s;
}

// Temporary arguments are freed once read; permanent ones stay with their owner.
void consume(StringDesc* s) {
  if (s->temporary) string_free(s);
}

}  // namespace

StringDesc* environ_get(StringDesc* name) {
  if (error_is_pending()) return string_new(0, true);
  // The key is copied out before consume may free the name. Names holding '=' or a zero byte
  // cannot be passed to getenv as they stand, so they raise 5.
  const std::string key(reinterpret_cast<const char*>(name->text), size_t(name->length));
  consume(name);
  if (key.empty() || key.find('=') != std::string::npos || key.find('\0') != std::string::npos) {
    raise_error(kIllegal);
    return string_new(0, true);
  }
  const char* value = std::getenv(key.c_str());
  return value ? string_of(value, std::strlen(value)) : string_new(0, true);
}

StringDesc* environ_get_index(int64_t n) {
  if (error_is_pending()) return string_new(0, true);
  if (n < 1) {
    raise_error(kIllegal);
    return string_new(0, true);
  }
  // Counts entries from 1 while walking the list. An n past the last entry, or a null environ,
  // gives an empty string.
  for (int64_t i = 1; environ && environ[i - 1]; ++i) {
    if (i == n) return string_of(environ[i - 1], std::strlen(environ[i - 1]));
  }
  return string_new(0, true);
}

void environ_set(const StringDesc* entry) {
  if (error_is_pending()) return;
  const std::string text(reinterpret_cast<const char*>(entry->text), size_t(entry->length));
  // Cuts at the first '=' or space: "PATH=/bin" gives PATH and /bin, "X a=b" gives X and a=b.
  const size_t cut = text.find_first_of("= ");
  if (cut == 0 || cut == std::string::npos || text.find('\0') != std::string::npos) {
    raise_error(kIllegal);
    return;
  }
  const std::string name = text.substr(0, cut);
  const std::string value = text.substr(cut + 1);
  const int result =
      value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
  if (result != 0) raise_error(kIllegal);
}
