// Text statements on files: print items and zones, line and item input, numeric input, and
// reading characters from a file or the keyboard.
#include "files/file_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "errors/errors.h"
#include "files/file_statements.h"
#include "files/net_hooks.h"
#include "files/number_scan.h"
#include "files/streams.h"
#include "input/key_ring.h"
#include "platform/sleep.h"
#include "strings/string_ops.h"
#include "strings/string_store.h"

namespace {

constexpr int32_t kEndOfFileByte = 26;
constexpr int64_t kZoneWidth = 14;
// The extra spaces of print items come from here (at most 15 are ever needed).
constexpr char kSpaces[33] = "                                ";

// The stream of an input file, or -1 after raising its error.
int32_t input_stream(int32_t n) {
  const int32_t i = file_stream_checked(n);
  if (i < 0) return -1;
  if (stream_at(i).mode != kModeInput) {
    raise_error(54);
    return -1;
  }
  if (!stream_at(i).readable) {
    raise_error(75);
    return -1;
  }
  return i;
}

void assign_bytes(StringDesc* target, const std::string& bytes) {
  StringDesc* t = string_new(uint32_t(bytes.size()), true);
  if (!bytes.empty()) std::memcpy(t->text, bytes.data(), bytes.size());
  string_assign(target, t);
}

bool write_checked(int32_t i, const void* data, int64_t count) {
  const int32_t r = stream_write(i, kStreamNone, data, count);
  if (r == kStreamOk) return true;
  stream_error_raise(r);
  return false;
}

// A stream seen one byte ahead; the byte looked at is remembered until the position moves.
class FileSource : public ByteSource {
 public:
  explicit FileSource(int32_t stream) : stream_(stream) {}
  int32_t peek() override {
    const int64_t position = stream_at(stream_).position;
    if (position == peeked_at_) return peeked_;
    peeked_ = file_read_byte(stream_);
    if (peeked_ >= 0) stream_at(stream_).position -= 1;
    peeked_at_ = position;
    return peeked_;
  }
  void take() override { stream_at(stream_).position += 1; }

 private:
  int32_t stream_;
  int64_t peeked_at_ = -1;
  int32_t peeked_ = -1;
};

}  // namespace

int32_t file_read_byte(int32_t stream) {
  uint8_t b = 0;
  const int32_t r = stream_read(stream, kStreamNone, &b, 1);
  if (r == kStreamShortRead) return -1;
  if (r != kStreamOk) {
    stream_error_raise(r);
    return -2;
  }
  if (b == kEndOfFileByte) {
    StreamRecord& s = stream_at(stream);
    s.position -= 1;
    s.at_eof = 1;
    return -1;
  }
  return b;
}

void file_skip_line_end(int32_t stream, int32_t end_byte) {
  const int32_t other = end_byte == '\r' ? '\n' : '\r';
  const int32_t b = file_read_byte(stream);
  if (b >= 0 && b != other) stream_at(stream).position -= 1;
}

void file_print(int32_t n, const StringDesc* text, bool space_after, bool to_next_zone,
                bool line_end) {
  if (error_is_pending()) return;
  if (n < 0) {
    const NetFileHooks& net = net_file_hooks();
    if (!net.write) return raise_error(52);
    net.write(n, text->text, text->length);
    if (space_after) net.write(n, reinterpret_cast<const uint8_t*>(kSpaces), 1);
    if (line_end) net.write(n, reinterpret_cast<const uint8_t*>("\r\n"), 2);
    return;
  }
  const int32_t i = file_stream_checked(n);
  if (i < 0) return;
  StreamRecord& s = stream_at(i);
  if (s.mode != kModeOutput) return raise_error(54);
  if (!s.writable) return raise_error(75);

  if (!write_checked(i, text->text, text->length)) return;
  for (int32_t k = 0; k < text->length; ++k) {
    if (text->text[k] == '\r') {
      s.column = 1;
    } else if (text->text[k] != '\n') {
      ++s.column;
    }
  }
  int64_t spaces = space_after ? 1 : 0;
  if (to_next_zone) {
    ++spaces;
    while ((s.column + spaces - 1) % kZoneWidth != 0) ++spaces;
  }
  if (spaces > 0) {
    if (!write_checked(i, kSpaces, spaces)) return;
    s.column += spaces;
  }
  if (line_end) {
    if (!write_checked(i, "\r\n", 2)) return;
    s.column = 1;
  }
}

void file_line_input(int32_t n, StringDesc* target) {
  if (error_is_pending()) return;
  const int32_t i = input_stream(n);
  if (i < 0) return;
  std::string line;
  for (bool first = true;; first = false) {
    const int32_t b = file_read_byte(i);
    if (b == -2) return;
    if (b == -1) {
      if (first) {
        assign_bytes(target, "");
        return raise_error(62);
      }
      break;
    }
    if (b == '\r' || b == '\n') {
      file_skip_line_end(i, b);
      break;
    }
    line.push_back(char(b));
  }
  assign_bytes(target, line);
}

void file_input_string(int32_t n, StringDesc* target) {
  if (error_is_pending()) return;
  const int32_t i = input_stream(n);
  if (i < 0) return;
  int32_t b;
  do {
    b = file_read_byte(i);
  } while (b == ' ' || b == '\t');
  if (b == -2) return;
  if (b == -1) {
    assign_bytes(target, "");
    return raise_error(62);
  }
  std::string item;
  if (b == '"') {
    for (b = file_read_byte(i); b >= 0 && b != '"'; b = file_read_byte(i)) item.push_back(char(b));
    while (b >= 0 && b != ',' && b != '\r' && b != '\n') b = file_read_byte(i);
  } else {
    for (; b >= 0 && b != ',' && b != '\r' && b != '\n'; b = file_read_byte(i)) {
      item.push_back(char(b));
    }
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
  }
  if (b == -2) return;
  if (b == '\r' || b == '\n') file_skip_line_end(i, b);
  assign_bytes(target, item);
}

long double file_input_number(int32_t n, int32_t type) {
  if (error_is_pending()) return 0;
  const int32_t i = input_stream(n);
  if (i < 0) return 0;
  FileSource source(i);
  while (source.peek() == ' ') source.take();
  if (source.peek() == -1) {
    raise_error(62);
    return 0;
  }
  const NumberItem item = number_scan(source);
  while (source.peek() == ' ') source.take();
  const int32_t separator = source.peek();
  if (separator == ',') {
    source.take();
  } else if (separator == '\r' || separator == '\n') {
    source.take();
    file_skip_line_end(i, separator);
  }
  if (error_is_pending()) return 0;
  long double value;
  if (!number_convert(item, type, &value)) {
    raise_error(6);
    return 0;
  }
  return value;
}

StringDesc* input_chars(int32_t count, int32_t n, bool file_given) {
  if (error_is_pending()) return string_new(0, true);
  std::string bytes;
  if (!file_given) {
    if (count < 0) {
      raise_error(5);
      return string_new(0, true);
    }
    while (int64_t(bytes.size()) < count && !shutting_down.load(kRelaxed)) {
      StringDesc* key = read_key();
      const bool got = key->length > 0;
      if (got) bytes.push_back(char(key->text[0]));
      string_free(key);
      if (!got) platform_sleep(1);
    }
    StringDesc* result = string_new(uint32_t(bytes.size()), true);
    if (!bytes.empty()) std::memcpy(result->text, bytes.data(), bytes.size());
    return result;
  }
  if (count < 0 || n < 0) {
    raise_error(52);
    return string_new(0, true);
  }
  const int32_t i = file_stream_checked(n);
  if (i < 0) return string_new(0, true);
  const StreamRecord& s = stream_at(i);
  if (s.mode == kModeRandom || s.mode == kModeOutput) {
    raise_error(62);
    return string_new(0, true);
  }
  if (!s.readable) {
    raise_error(75);
    return string_new(0, true);
  }
  if (s.mode == kModeBinary) {
    // No more than the file holds: a large count must not allocate what cannot be read.
    int64_t wanted = count;
    const int64_t size = stream_size(i);
    if (size >= 0) wanted = std::min<int64_t>(count, std::max<int64_t>(size - s.position, 0));
    StringDesc* result = string_new(uint32_t(wanted), true);
    const int32_t r = stream_read(i, kStreamNone, result->text, wanted);
    if (r != kStreamOk && r != kStreamShortRead) stream_error_raise(r);
    result->length = int32_t(bytes_read_last());
    return result;
  }
  for (int32_t k = 0; k < count; ++k) {
    const int32_t b = file_read_byte(i);
    if (b == -1) raise_error(62);
    if (b < 0) break;
    bytes.push_back(char(b));
  }
  StringDesc* result = string_new(uint32_t(bytes.size()), true);
  if (!bytes.empty()) std::memcpy(result->text, bytes.data(), bytes.size());
  return result;
}
