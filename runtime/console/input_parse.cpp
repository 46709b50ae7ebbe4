// Splitting an input line into fields and reading each as the file statements read items.
#include "console/input_parse.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "files/number_scan.h"
#include "files/out_of_memory.h"
#include "files/text_scan.h"
#include "strings/string_ops.h"
#include "strings/string_store.h"

namespace {

// Byte range [start, end) of one field; start includes its leading blanks, and a quoted field's
// end includes the closing quote and the blanks after it.
struct Field {
  size_t start;
  size_t end;
};

bool blank(uint8_t b) {
  return b == ' ' || b == '\t';
}

// Fields at the commas outside quotes. A field that starts with a quote runs to the next quote
// (to the end when it is left open); after the closing quote only blanks may come before the
// comma. False for anything else after a closing quote.
bool split_fields(const uint8_t* line, size_t length, std::vector<Field>* fields) {
  fields->clear();
  size_t pos = 0;
  for (;;) {
    // start is taken before the blanks are skipped, so the item readers see the leading blanks
    // too.
    const size_t start = pos;
    size_t k = pos;
    while (k < length && blank(line[k])) ++k;
    size_t end;
    if (k < length && line[k] == '"') {
      const void* close = std::memchr(line + k + 1, '"', length - k - 1);
      if (!close) {
        fields->push_back({start, length});
        return true;
      }
      // For ` "a,b" , 3` the first field is bytes 0 to 7, up to the comma, and the second is ` 3`.
      end = size_t(static_cast<const uint8_t*>(close) - line) + 1;
      while (end < length && blank(line[end])) ++end;
      if (end < length && line[end] != ',') return false;
    } else {
      const void* comma = std::memchr(line + k, ',', length - k);
      end = comma ? size_t(static_cast<const uint8_t*>(comma) - line) : length;
    }
    fields->push_back({start, end});
    // A comma at the very end loops once more with pos equal to length and adds an empty last
    // field, so "1," has two fields.
    if (end >= length) return true;
    pos = end + 1;  // past the comma
  }
}

// The class number_convert reads the digits in; the signed integer types and both 64-bit signed
// types fall to the default.
int32_t number_class(int32_t type) {
  switch (type) {
    case kInputUint8:
    case kInputUint16:
    case kInputUint32:
    case kInputUint64:
      return kNumberUnsigned;
    case kInputSingle:
    case kInputDouble:
    case kInputFloat:
      return kNumberFloat;
    default:
      return kNumberSigned;
  }
}

bool in_range(int32_t type, long double v) {
  switch (type) {
    case kInputInt8:
      // Compared as long double: 255 passes kInputUint8, while 256 and -1 fail.
      return v >= INT8_MIN && v <= INT8_MAX;
    case kInputUint8:
      return v >= 0 && v <= UINT8_MAX;
    case kInputInt16:
      return v >= INT16_MIN && v <= INT16_MAX;
    case kInputUint16:
      return v >= 0 && v <= UINT16_MAX;
    case kInputInt32:
      return v >= INT32_MIN && v <= INT32_MAX;
    case kInputUint32:
      return v >= 0 && v <= UINT32_MAX;
    case kInputSingle:
      return std::isfinite(v) && std::fabs(v) <= FLT_MAX;
    case kInputDouble:
      return std::isfinite(v) && std::fabs(v) <= DBL_MAX;
    case kInputFloat:
      return std::isfinite(v);
    default:
      return true;  // the 64-bit types are checked by the conversion itself
  }
}

bool parse_string(const uint8_t* data, size_t length, std::string* text) {
  BufferText source(data, length);
  const TextRead r = text_item_read(source, text);
  // When the reader finds no item, the variable gets the empty string.
  if (r == TextRead::past_end) {
    text->clear();
    return true;
  }
  // A line end or an end-of-file byte inside the field would cut it short.
  return r == TextRead::ok && source.cursor() == length;
}

bool parse_number(const uint8_t* data, size_t length, int32_t type, long double* value) {
  BufferText source(data, length);
  NumberItem item;
  const TextRead r = text_number_read(source, &item);
  if (r == TextRead::past_end) {
    *value = 0;
    // No number still gives 0, but only if the reader consumed the whole field, as with a field of
    // blanks.
    return source.cursor() == length;
  }
  // The number must fill the field: "12x" or a cut-off read makes the line fail.
  if (r != TextRead::ok || source.cursor() != length) return false;
  long double v;
  // A failed conversion and an out-of-range value both reject the whole line.
  if (!number_convert(item, number_class(type), &v) || !in_range(type, v)) return false;
  *value = v;
  return true;
}

}  // namespace

bool input_parse(const uint8_t* line, size_t length, const int32_t* types, int32_t count,
                 std::vector<InputValue>* values) {
  // Every value starts empty or 0, which is what a blank line leaves.
  values->assign(size_t(count > 0 ? count : 0), InputValue{});
  if (count <= 0) return true;
  size_t k = 0;
  while (k < length && blank(line[k])) ++k;
  if (k == length) return true;  // Enter alone: empty strings and zeros
  std::vector<Field> fields;
  // Field and variable counts must match exactly: "1,2" for three variables fails.
  if (!split_fields(line, length, &fields) || fields.size() != size_t(count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* data = line + fields[i].start;
    const size_t n = fields[i].end - fields[i].start;
    InputValue& v = (*values)[i];
    const int32_t type = types[i];
    // An unknown type rejects the line instead of indexing past the known readers.
    if (type < 0 || type >= kInputTypeCount) return false;
    const bool ok = type == kInputString ? parse_string(data, n, &v.text)
                                         : parse_number(data, n, type, &v.number);
    if (!ok) return false;
  }
  return true;
}

void input_assign(const InputVariable& variable, const InputValue& value) {
  void* t = variable.target;
  // A null target is skipped without storing anything.
  if (!t) return;
  const long double v = value.number;
  switch (variable.type) {
    case kInputString: {
      // A new string of the text's length is filled and handed to string_assign; an empty text
      // copies no bytes.
      StringDesc* s = string_new_checked(value.text.size());
      if (!value.text.empty()) std::memcpy(s->text, value.text.data(), value.text.size());
      string_assign(static_cast<StringDesc*>(t), s);
      return;
    }
    case kInputInt8:
      *static_cast<int8_t*>(t) = int8_t(v);
      return;
    case kInputUint8:
      *static_cast<uint8_t*>(t) = uint8_t(v);
      return;
    case kInputInt16:
      *static_cast<int16_t*>(t) = int16_t(v);
      return;
    case kInputUint16:
      *static_cast<uint16_t*>(t) = uint16_t(v);
      return;
    case kInputInt32:
      *static_cast<int32_t*>(t) = int32_t(v);
      return;
    case kInputUint32:
      *static_cast<uint32_t*>(t) = uint32_t(v);
      return;
    case kInputInt64:
      *static_cast<int64_t*>(t) = int64_t(v);
      return;
    case kInputUint64:
      *static_cast<uint64_t*>(t) = uint64_t(v);
      return;
    case kInputSingle:
      *static_cast<float*>(t) = float(v);
      return;
    case kInputDouble:
      *static_cast<double*>(t) = double(v);
      return;
    case kInputFloat:
      *static_cast<long double*>(t) = v;
      return;
    default:
      return;
  }
}
