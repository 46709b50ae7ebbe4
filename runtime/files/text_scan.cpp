// Lines, items, numeric items and characters of text, read through windows of bytes.
#include "files/text_scan.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kEndOfFileByte = 26;

// Bytes that stop a line: CR, LF and the end-of-file byte.
inline bool stops_line(uint8_t b) {
  return b <= kEndOfFileByte && (b == '\r' || b == '\n' || b == kEndOfFileByte);
}

// Index of the first byte of the window that stops a line, or length. Eight bytes at a time
// while none of them is below 27, which text lines almost never are.
size_t line_stop(const uint8_t* p, size_t length) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  size_t k = 0;
  for (; k + 8 <= length; k += 8) {
    uint64_t word;
    std::memcpy(&word, p + k, 8);
    // Some byte is below 27 (a byte of 0x80 or more never counts).
    if (((word - kOnes * (kEndOfFileByte + 1)) & ~word & kHighs) != 0) break;
  }
  while (k < length && !stops_line(p[k])) ++k;
  return k;
}

class TextByteSource final : public ByteSource {
 public:
  explicit TextByteSource(TextBytes& text) : text_(text) {}
  int32_t peek() override {
    const int32_t b = text_peek(text_);
    if (b == -2) failed = true;
    return b;
  }
  void take() override { text_.advance(1); }
  bool failed = false;

 private:
  TextBytes& text_;
};

// After a CR or LF: takes the next byte when it is the other half of the pair. When that byte
// cannot be looked at, the line end stays open: what ended there is whole all the same.
void take_pair(TextBytes& text, uint8_t end_byte) {
  const int32_t b = text_peek(text);
  if (b == -2) {
    text.open_line_end = end_byte;
    return;
  }
  if (b == (end_byte == '\r' ? '\n' : '\r')) text.advance(1);
}

}  // namespace

int32_t text_peek(TextBytes& text) {
  const uint8_t* data;
  size_t length;
  if (!text.window(&data, &length)) return -2;
  if (length == 0 || data[0] == kEndOfFileByte) {
    text.met_end = true;
    return -1;
  }
  text.met_end = false;
  return data[0];
}

TextRead text_line_read(TextBytes& text, TextLine* line, std::string* scratch) {
  scratch->clear();
  bool spanning = false;  // the line came in more than one window
  bool any = false;
  for (;;) {
    const uint8_t* data;
    size_t length;
    if (!text.window(&data, &length)) return TextRead::failed;
    const size_t k = length == 0 ? 0 : line_stop(data, length);
    if (k > 0) {
      any = true;
      text.met_end = false;
    }
    if (k == length && length > 0) {
      scratch->append(reinterpret_cast<const char*>(data), k);
      spanning = true;
      text.advance(k);
      continue;
    }
    if (spanning) {
      scratch->append(reinterpret_cast<const char*>(data), k);
      line->data = reinterpret_cast<const uint8_t*>(scratch->data());
      line->length = scratch->size();
    } else {
      line->data = data;
      line->length = k;
    }
    text.advance(k);
    if (length == k || data[k] == kEndOfFileByte) {
      text.met_end = true;
      return any ? TextRead::ok : TextRead::past_end;
    }
    const uint8_t end_byte = data[k];
    text.advance(1);
    text.met_end = false;
    if (!spanning && k + 1 == length) {
      // The look at the next byte refills the window, which holds the line: keep it.
      scratch->assign(reinterpret_cast<const char*>(data), k);
      line->data = reinterpret_cast<const uint8_t*>(scratch->data());
    }
    take_pair(text, end_byte);
    return TextRead::ok;
  }
}

TextRead text_item_read(TextBytes& text, std::string* item) {
  item->clear();
  int32_t b = text_peek(text);
  while (b == ' ' || b == '\t') {
    text.advance(1);
    b = text_peek(text);
  }
  if (b == -2) return TextRead::failed;
  if (b == -1) return TextRead::past_end;
  if (b == '"') {
    text.advance(1);
    for (b = text_peek(text); b >= 0 && b != '"'; b = text_peek(text)) {
      item->push_back(char(b));
      text.advance(1);
    }
    if (b == '"') text.advance(1);
    // Whatever follows the closing quote up to the separator is dropped.
    while (b >= 0) {
      b = text_peek(text);
      if (b < 0) break;
      text.advance(1);
      if (b == ',' || b == '\r' || b == '\n') break;
    }
  } else {
    for (; b >= 0; b = text_peek(text)) {
      text.advance(1);
      if (b == ',' || b == '\r' || b == '\n') break;
      item->push_back(char(b));
    }
    while (!item->empty() && (item->back() == ' ' || item->back() == '\t')) item->pop_back();
  }
  if (b == -2) return TextRead::failed;
  if (b == '\r' || b == '\n') take_pair(text, uint8_t(b));
  return TextRead::ok;
}

TextRead text_number_read(TextBytes& text, NumberItem* item) {
  TextByteSource source(text);
  while (source.peek() == ' ') source.take();
  const int32_t first = source.peek();
  if (first == -2) return TextRead::failed;
  if (first == -1) return TextRead::past_end;
  *item = number_scan(source);
  while (source.peek() == ' ') source.take();
  const int32_t separator = source.peek();
  if (separator == ',') {
    source.take();
  } else if (separator == '\r' || separator == '\n') {
    source.take();
    take_pair(text, uint8_t(separator));
  }
  return source.failed ? TextRead::failed : TextRead::ok;
}

TextRead text_chars_read(TextBytes& text, int64_t count, std::string* bytes) {
  bytes->clear();
  while (int64_t(bytes->size()) < count) {
    const uint8_t* data;
    size_t length;
    if (!text.window(&data, &length)) return TextRead::failed;
    const size_t wanted =
        size_t(std::min<int64_t>(count - int64_t(bytes->size()), int64_t(length)));
    const uint8_t* stop = static_cast<const uint8_t*>(std::memchr(data, kEndOfFileByte, wanted));
    const size_t k = stop ? size_t(stop - data) : wanted;
    bytes->append(reinterpret_cast<const char*>(data), k);
    text.advance(k);
    if (k > 0) text.met_end = false;
    if (k < wanted || length == 0) {
      text.met_end = true;
      return TextRead::past_end;
    }
  }
  return TextRead::ok;
}
