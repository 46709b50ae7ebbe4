// Transfers of values and strings on random and binary files.
#include "files/out_of_memory.h"
#include "files/file_records.h"

#include <cstring>
#include <vector>

#include "errors/errors.h"
#include "files/file_statements.h"
#include "files/net_hooks.h"
#include "files/streams.h"
#include "strings/string_ops.h"
#include "strings/string_store.h"

namespace {

// Longest length that fits the 2-byte prefix; bit 15 of the first two bytes marks the 8-byte form.
constexpr int64_t kShortPrefixLimit = 32767;

// Where a transfer starts, after the mode, direction and place checks; -2 after an error.
int64_t transfer_start(int32_t i, int64_t place, bool place_given, int64_t bytes, bool write) {
  // The checks run in this order: the file must be random or binary (54), open in the right
  // direction (75), and a random transfer must fit one record (59). Without a place, the stream's
  // position is used. A place under 1 raises 63. A binary place is a byte number from 1; a random
  // place is a record number, so place 3 with records of 128 starts at 256. A product past
  // INT64_MAX raises 63.
  const StreamRecord& s = stream_at(i);
  if (s.mode != kModeRandom && s.mode != kModeBinary) {
    raise_error(54);
    return -2;
  }
  if (!(write ? s.writable : s.readable)) {
    raise_error(75);
    return -2;
  }
  if (s.mode == kModeRandom && bytes > s.record_length) {
    raise_error(59);
    return -2;
  }
  if (!place_given) return s.position;
  if (place < 1) {
    raise_error(63);
    return -2;
  }
  if (s.mode == kModeBinary) return place - 1;
  if (place - 1 > INT64_MAX / s.record_length) {
    raise_error(63);
    return -2;
  }
  return (place - 1) * s.record_length;
}

// Random files use one whole record per transfer.
void next_record(int32_t i, int64_t start, int64_t bytes) {
  // A transfer shorter than a record still moves on a whole record: 4 bytes at 256 with length 128
  // leave the position at 384.
  StreamRecord& s = stream_at(i);
  if (s.mode == kModeRandom && bytes < s.record_length) s.position = start + s.record_length;
}

bool read_at(int32_t i, int64_t start, void* target, int64_t bytes) {
  // A short read counts as success; any other failure is raised through stream_error_raise.
  const int32_t r = stream_read(i, start, target, bytes);
  if (r == kStreamOk || r == kStreamShortRead) return true;
  stream_error_raise(r);
  return false;
}

bool write_at(int32_t i, int64_t start, const void* source, int64_t bytes) {
  const int32_t r = stream_write(i, start, source, bytes);
  if (r == kStreamOk) return true;
  stream_error_raise(r);
  return false;
}

// The length prefix of a string in a random record.
std::vector<uint8_t> prefixed(const StringDesc* source) {
  // The prefix is little-endian. Lengths up to 32767 take two bytes. Longer lengths put their low
  // 15 bits with bit 15 set, then the remaining bits in six bytes: 40000 gives 40 9C, then 01 and
  // five zero bytes.
  const uint64_t length = uint64_t(source->length);
  std::vector<uint8_t> bytes;
  if (length <= kShortPrefixLimit) {
    bytes = {uint8_t(length), uint8_t(length >> 8)};
  } else {
    const uint64_t low = (length & 0x7FFF) | 0x8000;
    const uint64_t high = length >> 15;
    bytes = {uint8_t(low), uint8_t(low >> 8)};
    for (int k = 0; k < 6; ++k) bytes.push_back(uint8_t(high >> (8 * k)));
  }
  bytes.insert(bytes.end(), source->text, source->text + source->length);
  return bytes;
}

}  // namespace

void file_get_value(int32_t n, int64_t place, bool place_given, void* target, int64_t bytes) {
  if (error_is_pending()) return;
  if (n < 0) {
    // Negative file numbers go to the network hooks; with no hook installed they raise 52.
    if (!net_file_hooks().read_fixed) return raise_error(52);
    return net_file_hooks().read_fixed(n, static_cast<uint8_t*>(target), bytes);
  }
  const int32_t i = file_stream_checked(n);
  // file_stream_checked has already raised 52 for a number with no open file.
  if (i < 0) return;
  const int64_t start = transfer_start(i, place, place_given, bytes, false);
  if (start < 0) return;
  if (!read_at(i, start, target, bytes)) return;
  next_record(i, start, bytes);
}

void file_put_value(int32_t n, int64_t place, bool place_given, const void* source, int64_t bytes) {
  if (error_is_pending()) return;
  if (n < 0) {
    if (!net_file_hooks().write) return raise_error(52);
    return net_file_hooks().write(n, static_cast<const uint8_t*>(source), bytes);
  }
  const int32_t i = file_stream_checked(n);
  if (i < 0) return;
  const int64_t start = transfer_start(i, place, place_given, bytes, true);
  if (start < 0) return;
  if (!write_at(i, start, source, bytes)) return;
  next_record(i, start, bytes);
}

void file_get_string(int32_t n, int64_t place, bool place_given, StringDesc* target) try {
  if (error_is_pending()) return;
  if (n < 0) {
    if (!net_file_hooks().read_string) return raise_error(52);
    return net_file_hooks().read_string(n, target);
  }
  const int32_t i = file_stream_checked(n);
  if (i < 0) return;
  // Binary reads fill the target's existing bytes up to its current length; the string keeps its
  // length.
  if (stream_at(i).mode == kModeBinary) {
    const int64_t start = transfer_start(i, place, place_given, target->length, false);
    if (start < 0) return;
    read_at(i, start, target->text, target->length);
    return;
  }
  const int64_t record_length = stream_at(i).record_length;
  // Passing 0 bytes lets the size check pass; the whole record is then read into a local buffer.
  const int64_t start = transfer_start(i, place, place_given, 0, false);
  if (start < 0) return;
  std::vector<uint8_t> record(static_cast<size_t>(record_length));
  if (!read_at(i, start, record.data(), record_length)) return;
  // The position moves on a whole record even when fewer bytes came back.
  stream_at(i).position = start + record_length;
  const int64_t got = bytes_read_last();
  // A read that got nothing, as past the end of the file, assigns an empty string.
  if (got == 0) {
    string_assign(target, string_new(0, true));
    return;
  }
  uint64_t length = 0;
  int64_t prefix = 2;
  // Decodes the prefix the same way prefixed writes it. A record shorter than two bytes leaves the
  // length at 0.
  if (record_length >= 2) length = record[0] | (uint64_t(record[1]) << 8);
  if (length & 0x8000) {
    // A long prefix that does not fit the record leaves the target unchanged. So does a length
    // beyond the bytes that follow the prefix.
    if (record_length < 8) return;
    prefix = 8;
    uint64_t high = 0;
    for (int k = 0; k < 6; ++k) high |= uint64_t(record[size_t(2 + k)]) << (8 * k);
    length = (length & 0x7FFF) | (high << 15);
  }
  if (record_length < prefix || length > uint64_t(record_length - prefix)) return;
  StringDesc* text = string_new(uint32_t(length), true);
  if (length > 0) std::memcpy(text->text, record.data() + prefix, size_t(length));
  string_assign(target, text);
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}

void file_put_string(int32_t n, int64_t place, bool place_given, const StringDesc* source) try {
  if (error_is_pending()) return;
  if (n < 0) {
    if (!net_file_hooks().write) return raise_error(52);
    return net_file_hooks().write(n, source->text, source->length);
  }
  const int32_t i = file_stream_checked(n);
  if (i < 0) return;
  if (stream_at(i).mode == kModeBinary) {
    const int64_t start = transfer_start(i, place, place_given, source->length, true);
    if (start >= 0) write_at(i, start, source->text, source->length);
    return;
  }
  // Only random files take the length prefix; other modes raise 54.
  if (stream_at(i).mode != kModeRandom) return raise_error(54);
  const std::vector<uint8_t> bytes = prefixed(source);
  // Going through file_put_value checks prefix plus text against the record length (59 when
  // longer) and moves the position to the next record.
  file_put_value(n, place, place_given, bytes.data(), int64_t(bytes.size()));
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}
