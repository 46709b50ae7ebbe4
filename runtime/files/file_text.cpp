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
#include "files/out_of_memory.h"
#include "files/streams.h"
#include "files/text_scan.h"
#include "input/key_ring.h"
#include "platform/sleep.h"
#include "strings/string_ops.h"
#include "strings/string_store.h"

namespace {

// Binary reads of characters come in pieces of at most this many bytes.
constexpr int64_t kBinaryPiece = int64_t(1) << 20;
constexpr int64_t kZoneWidth = 14;
// The extra spaces of print items come from here (at most 15 are ever needed).
constexpr char kSpaces[33] = "                                ";
// Items up to this long are joined with their spaces and line end into one write.
constexpr int32_t kJoinedPrint = 4096;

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

void assign_bytes(StringDesc* target, const uint8_t* bytes, size_t length) {
  StringDesc* t = string_new_checked(length);
  if (length > 0) std::memcpy(t->text, bytes, length);
  string_assign(target, t);
}

void assign_bytes(StringDesc* target, const std::string& bytes) {
  assign_bytes(target, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

StringDesc* new_text(const std::string& bytes) {
  StringDesc* t = string_new_checked(bytes.size());
  if (!bytes.empty()) std::memcpy(t->text, bytes.data(), bytes.size());
  return t;
}

bool write_checked(int32_t i, const void* data, int64_t count) {
  const int32_t r = stream_write(i, kStreamNone, data, count);
  if (r == kStreamOk) return true;
  stream_error_raise(r);
  return false;
}

// A stream's text from its position on, through its read-ahead block. The position moves as
// bytes are taken; the end-of-file flag follows the last look at a byte. A refused look is kept
// in fault for the statement to raise once it has done what it still may.
class StreamText final : public TextBytes {
 public:
  explicit StreamText(int32_t stream)
      : stream_(stream), start_(stream_at(stream).position), start_eof_(stream_at(stream).at_eof) {
    met_end = start_eof_;
  }
  ~StreamText() override { stream_at(stream_).at_eof = met_end ? 1 : 0; }
  bool window(const uint8_t** data, size_t* length) override {
    int64_t available;
    const int32_t r = stream_read_ahead(stream_, data, &available);
    if (r != kStreamOk) {
      fault = r;
      return false;
    }
    *length = size_t(available);
    return true;
  }
  void advance(size_t count) override { stream_at(stream_).position += int64_t(count); }
  // A refused read takes nothing: the position and the end flag go back to where they were.
  void undo() {
    stream_at(stream_).position = start_;
    met_end = start_eof_;
  }
  // After a read that went through: a line end left open is kept on the stream, and the refusal
  // met while looking past it is raised.
  void finish() {
    stream_at(stream_).open_line_end = open_line_end;
    if (fault != kStreamOk) stream_error_raise(fault);
  }
  int32_t fault = kStreamOk;

 private:
  int32_t stream_;
  int64_t start_;
  bool start_eof_;
};

// Takes the other half of a line end left open by the stream's last text read, when it is
// there. False after raising the refusal that is still in the way.
bool open_line_end_close(int32_t i) {
  const uint8_t end_byte = stream_at(i).open_line_end;
  if (end_byte == 0) return true;
  StreamText text(i);
  const int32_t b = text_peek(text);
  if (b == -2) {
    stream_error_raise(text.fault);
    return false;
  }
  if (b == (end_byte == '\r' ? '\n' : '\r')) text.advance(1);
  stream_at(i).open_line_end = 0;
  return true;
}

// The stream of an input file ready for a text read, or -1 after raising its error.
int32_t text_stream(int32_t n) {
  const int32_t i = input_stream(n);
  return i >= 0 && open_line_end_close(i) ? i : -1;
}

// The line and item texts of the statements, kept to spare an allocation per statement.
std::string scratch;

void scratch_trim() {
  if (scratch.capacity() > (size_t(1) << 20)) std::string().swap(scratch);
}

}  // namespace

int32_t file_read_byte(int32_t stream) {
  if (!stream_valid(stream)) {
    raise_error(258);
    return -2;
  }
  StreamText text(stream);
  const int32_t b = text_peek(text);
  if (b >= 0) text.advance(1);
  if (b == -2) stream_error_raise(text.fault);
  return b;
}

void file_skip_line_end(int32_t stream, int32_t end_byte) {
  if (!stream_valid(stream)) return raise_error(258);
  StreamText text(stream);
  const int32_t other = end_byte == '\r' ? '\n' : '\r';
  const int32_t b = text_peek(text);
  if (b == other) text.advance(1);
  if (b == -2) stream_error_raise(text.fault);
}

void file_print(int32_t n, const StringDesc* text, bool space_after, bool to_next_zone,
                bool line_end) try {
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
  const StreamRecord& s = stream_at(i);
  if (s.mode != kModeOutput) return raise_error(54);
  if (!s.writable) return raise_error(75);

  int64_t column = s.column;
  for (int32_t k = 0; k < text->length; ++k) {
    if (text->text[k] == '\r') {
      column = 1;
    } else if (text->text[k] != '\n') {
      ++column;
    }
  }
  int64_t spaces = space_after ? 1 : 0;
  if (to_next_zone) {
    ++spaces;
    while ((column + spaces - 1) % kZoneWidth != 0) ++spaces;
  }
  // The item goes to the file in one transfer: the text, its spaces and the line end.
  char tail[sizeof kSpaces + 2];
  std::memcpy(tail, kSpaces, size_t(spaces));
  int64_t tail_length = spaces;
  if (line_end) {
    tail[tail_length++] = '\r';
    tail[tail_length++] = '\n';
  }
  const int64_t column_after = line_end ? 1 : column + spaces;
  if (text->length <= kJoinedPrint) {
    char joined[kJoinedPrint + sizeof tail];
    if (text->length > 0) std::memcpy(joined, text->text, size_t(text->length));
    std::memcpy(joined + text->length, tail, size_t(tail_length));
    if (write_checked(i, joined, text->length + tail_length)) stream_at(i).column = column_after;
    return;
  }
  if (!write_checked(i, text->text, text->length)) return;
  stream_at(i).column = column;
  if (tail_length > 0 && write_checked(i, tail, tail_length)) stream_at(i).column = column_after;
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}

void file_line_input(int32_t n, StringDesc* target) try {
  if (error_is_pending()) return;
  const int32_t i = text_stream(n);
  if (i < 0) return;
  TextLine line;
  StreamText text(i);
  const TextRead r = text_line_read(text, &line, &scratch);
  if (r == TextRead::failed) {
    text.undo();
    return stream_error_raise(text.fault);
  }
  if (r == TextRead::past_end) {
    assign_bytes(target, nullptr, 0);
    return raise_error(62);
  }
  assign_bytes(target, line.data, line.length);
  text.finish();
  scratch_trim();
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}

void file_input_string(int32_t n, StringDesc* target) try {
  if (error_is_pending()) return;
  const int32_t i = text_stream(n);
  if (i < 0) return;
  StreamText text(i);
  const TextRead r = text_item_read(text, &scratch);
  if (r == TextRead::failed) {
    text.undo();
    return stream_error_raise(text.fault);
  }
  if (r == TextRead::past_end) {
    assign_bytes(target, nullptr, 0);
    return raise_error(62);
  }
  assign_bytes(target, scratch);
  text.finish();
  scratch_trim();
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}

long double file_input_number(int32_t n, int32_t type) try {
  if (error_is_pending()) return 0;
  const int32_t i = text_stream(n);
  if (i < 0) return 0;
  NumberItem item;
  StreamText text(i);
  const TextRead r = text_number_read(text, &item);
  if (r == TextRead::failed) {
    text.undo();
    stream_error_raise(text.fault);
    return 0;
  }
  if (r == TextRead::past_end) raise_error(62);
  if (r != TextRead::ok || error_is_pending()) return 0;
  // The item is read whole: its value stands even when a refusal met past its line end is
  // raised.
  text.finish();
  long double value;
  if (!number_convert(item, type, &value)) {
    raise_error(6);
    return 0;
  }
  return value;
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}

StringDesc* input_chars(int32_t count, int32_t n, bool file_given) try {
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
    return new_text(bytes);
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
    // One read of count bytes, short at the end of the file. It goes in pieces so that a large
    // count takes memory only for the bytes the file holds.
    // A refused piece refuses the whole read: nothing is taken and the position stays.
    const int64_t start = s.position;
    int64_t left = count;
    int32_t r = count == 0 ? stream_read(i, kStreamNone, nullptr, 0) : kStreamOk;
    while (left > 0 && r == kStreamOk) {
      const int64_t piece = std::min<int64_t>(left, kBinaryPiece);
      const size_t at = bytes.size();
      bytes.resize(at + size_t(piece));
      r = stream_read(i, kStreamNone, bytes.data() + at, piece);
      bytes.resize(at + size_t(bytes_read_last()));
      left -= bytes_read_last();
    }
    if (r != kStreamOk && r != kStreamShortRead) {
      stream_at(i).position = start;
      stream_error_raise(r);
      return string_new(0, true);
    }
    return new_text(bytes);
  }
  if (!open_line_end_close(i)) return string_new(0, true);
  StreamText text(i);
  const TextRead r = text_chars_read(text, count, &bytes);
  if (r == TextRead::failed) {
    text.undo();
    stream_error_raise(text.fault);
    return string_new(0, true);
  }
  if (r == TextRead::past_end) raise_error(62);
  return new_text(bytes);
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}
