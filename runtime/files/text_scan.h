// Text as the input statements read it, over bytes that arrive in windows: from a file's
// read-ahead block, or from a plain buffer. Lines, input items, numeric items and runs of
// characters end at byte 26 as at the end of the data.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/number_scan.h"

// The bytes being read, from the current place on.
class TextBytes {
 public:
  virtual ~TextBytes() = default;
  // The bytes at the current place: at least one unless the data ends there. False after an
  // error (raised by the source). The bytes stay valid across advance, and across a later window
  // that starts inside this one.
  virtual bool window(const uint8_t** data, size_t* length) = 0;
  // Takes count bytes of the current window.
  virtual void advance(size_t count) = 0;
  // Whether the last look at a byte met the end of the data or byte 26 (a file's end flag).
  bool met_end = false;
  // A line end (CR or LF) that ended what was read, whose other half could not be looked for
  // because the source failed there; 0 when there is none. What was read is whole all the same.
  uint8_t open_line_end = 0;
};

// A byte buffer as text: the buffer-level entry of every reader below.
class BufferText final : public TextBytes {
 public:
  BufferText(const uint8_t* data, size_t length) : data_(data), length_(length) {}
  bool window(const uint8_t** data, size_t* length) override {
    *data = data_ + cursor_;
    *length = length_ - cursor_;
    return true;
  }
  void advance(size_t count) override { cursor_ += count; }
  size_t cursor() const { return cursor_; }

 private:
  const uint8_t* data_;
  size_t length_;
  size_t cursor_ = 0;
};

enum class TextRead {
  ok,
  past_end,  // the text ended before anything was read (error 62 for the statements)
  failed,    // the source raised an error
};

// The next byte, not taken: 0-255; -1 at the end or at byte 26; -2 after an error.
int32_t text_peek(TextBytes& text);

// A line up to CR, LF or the end; the line end and the other half of a CR LF or LF CR pair are
// taken (a failed look for the other half leaves it open, see open_line_end). The line is valid
// until the next read on the same text; it points into the window or into scratch.
struct TextLine {
  const uint8_t* data = nullptr;
  size_t length = 0;
};
TextRead text_line_read(TextBytes& text, TextLine* line, std::string* scratch);

// An input item: quoted up to the next double quote, or plain up to a comma or line end with
// trailing spaces and tabs dropped; its separator is taken.
TextRead text_item_read(TextBytes& text, std::string* item);

// A numeric item after leading spaces, and the separator after it (comma, or a line end with its
// pair, after spaces).
TextRead text_number_read(TextBytes& text, NumberItem* item);

// Up to count bytes: past_end when the text ends before count bytes were taken (bytes holds the
// ones that were).
TextRead text_chars_read(TextBytes& text, int64_t count, std::string* bytes);
