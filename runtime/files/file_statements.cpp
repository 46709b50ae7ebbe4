// Opening and closing files by number, and the length, end-of-file, seek, position and lock
// statements.
#include "files/out_of_memory.h"
#include "files/file_statements.h"

#include <climits>
#include <cstdlib>

#include "errors/errors.h"
#include "files/net_hooks.h"
#include "files/streams.h"
#include "strings/string_store.h"

namespace {

// Access and creation values handed to stream_open.
struct OpenPlan {
  int32_t access;    // 1 read, 2 write
  int32_t creation;  // as stream_open takes it
};

// Input reads and creates with 0, output writes with creation 2, append writes with creation 1.
// Random and binary files get {3, 3}.
OpenPlan plan_for_mode(int32_t mode) {
  switch (mode) {
    case kOpenInput:
      return {1, 0};
    case kOpenOutput:
      return {2, 2};
    case kOpenAppend:
      return {2, 1};
    default:
      return {3, 3};
  }
}

// Turns the open statement's lock clause into stream_open's share argument: 2 gives 3, 3 gives 1,
// 4 gives 2, and any other value gives 0.
int32_t share_for_lock(int32_t lock) {
  switch (lock) {
    case 2:
      return 3;
    case 3:
      return 1;
    case 4:
      return 2;
    default:
      return 0;
  }
}

// Open failures become program errors; any result not listed raises 53.
void raise_open_failure(int32_t result) {
  switch (result) {
    case kStreamPathNotFound:
      return raise_error(76);
    case kStreamAccessDenied:
      return raise_error(70);
    case kStreamDeviceNotReady:
      return raise_error(68);
    case kStreamBadPortSpec:
      return raise_error(64);
    default:
      return raise_error(53);
  }
}

// Lock and unlock share their range rules and results.
void lock_statement(int32_t n, int64_t first, int64_t last, int32_t which, bool unlock) {
  // Only random and binary files with a bound in which get a byte range; every other case passes
  // kStreamNone for both ends. A missing first bound is 1, and a missing last bound equals the
  // first. Random records f to l cover bytes (f-1)*len to l*len-1, so records 2 to 3 of length 128
  // cover 128 to 383. Binary byte numbers from 1 become offsets from 0.
  if (error_is_pending()) return;
  const int32_t i = file_stream_checked(n);
  if (i < 0) return;
  const StreamRecord& s = stream_at(i);
  int64_t byte_first = kStreamNone;
  int64_t byte_last = kStreamNone;
  if ((s.mode == kModeRandom || s.mode == kModeBinary) && (which & 3) != 0) {
    const int64_t f = (which & kLockFirstGiven) ? first : 1;
    const int64_t l = (which & kLockLastGiven) ? last : f;
    if (f < 1 || l < 1) return raise_error(5);
    if (s.mode == kModeRandom) {
      // Record numbers come from the program: a range beyond 64-bit byte offsets is refused.
      const int64_t len = s.record_length;
      if (__builtin_mul_overflow(f - 1, len, &byte_first) ||
          __builtin_mul_overflow(l, len, &byte_last)) {
        return raise_error(5);
      }
      byte_last -= 1;
    } else {
      byte_first = f - 1;
      byte_last = l - 1;
    }
  }
  const int32_t r =
      unlock ? stream_unlock(i, byte_first, byte_last) : stream_lock(i, byte_first, byte_last);
  // Lock results map to 70, 5 and 258; any other failure raises 75.
  if (r == kStreamOk) return;
  if (r == kStreamAccessDenied) return raise_error(70);
  if (r == kStreamNegative) return raise_error(5);
  if (r == kStreamBadIndex) return raise_error(258);
  raise_error(75);
}

}  // namespace

// The stream index, or a negative value after raising 52.
int32_t file_stream_checked(int32_t n) {
  const int32_t i = file_stream(n);
  if (i < 0) raise_error(52);
  return i;
}

// Maps a stream result to a program error; results not listed raise 75.
void stream_error_raise(int32_t result) {
  switch (result) {
    case kStreamBadIndex:
      return raise_error(258);
    case kStreamWrongDirection:
      return raise_error(54);
    case kStreamNegative:
      return raise_error(5);
    case kStreamAccessDenied:
      return raise_error(70);
    default:
      return raise_error(75);
  }
}

void file_open(StringDesc* name, int32_t mode, int32_t access, int32_t lock, int32_t n,
               int64_t length, bool length_given) try {
  if (error_is_pending()) return;
  // A mode of 0 opens a random file.
  if (mode == 0) mode = kOpenRandom;
  // A length equal to kStreamNone counts as no length given.
  if (length_given && length == kStreamNone) length_given = false;
  // A record is at most as long as a string can be.
  if (length_given && (length <= 0 || length > INT32_MAX)) return raise_error(5);
  if (mode < kOpenRandom || mode > kOpenAppend) return raise_error(54);
  // A file-number state of -2 raises 52, and 1 (already open) raises 55.
  const int32_t state = file_number_state(n);
  if (state == -2) return raise_error(52);
  if (state == 1) return raise_error(55);

  OpenPlan plan = plan_for_mode(mode);
  // An access clause of 1, 2 or 3 replaces the mode's access with 3, 1 or 2. For random and binary
  // files it also turns creation 3 into 1.
  if (access >= 1 && access <= 3) {
    static constexpr int32_t kAccessBits[] = {0, 3, 1, 2};
    plan.access = kAccessBits[access];
    if (plan.creation == 3) plan.creation = 1;
  }
  const int32_t i =
      stream_open(name->text, name->length, plan.access, share_for_lock(lock), plan.creation);
  if (i < 0) return raise_open_failure(i);

  // The number is bound to the stream before the mode and buffer are set. So the closes below, on
  // a failed buffer or first read, run with the number already bound.
  file_bind(n, i);
  StreamRecord& s = stream_at(i);
  // Append files are output streams from here on, placed at the end of the file below.
  s.mode = uint8_t(mode == kOpenAppend ? kModeOutput : mode);
  s.column = 1;
  if (mode == kOpenRandom) {
    // A random file's record defaults to 128 bytes, zero-filled. When the buffer cannot be had,
    // the stream closes and 7 is raised.
    s.record_length = length_given ? length : 128;
    s.record_buffer = static_cast<uint8_t*>(std::calloc(size_t(s.record_length), 1));
    if (!s.record_buffer) {
      stream_close(i);
      return raise_error(7);
    }
  }
  const int64_t size = stream_size(i);
  if (mode == kOpenAppend && size > 0) stream_seek(i, size);
  // A first byte of 26 marks an input file as ended from the start. The peek's position is undone
  // by seeking back to 0, and a failed peek closes the stream.
  if (mode == kOpenInput && size > 0) {
    uint8_t first = 0;
    const int32_t r = stream_read(i, 0, &first, 1);
    if (r != kStreamOk) {
      stream_close(i);
      return raise_error(r == kStreamAccessDenied ? 70 : 75);
    }
    if (first == 26) s.at_eof = 1;
    stream_seek(i, 0);
  }
} catch (...) {
  files_store_failed(kFileTablesExhausted);
}

void file_open_legacy(StringDesc* mode, int32_t n, StringDesc* name, int64_t length,
                      bool length_given) try {
  if (error_is_pending()) return;
  // Only the mode's first character counts, case folded by | 0x20: "R" and "r" both open random.
  // An empty or unknown mode raises 54. Access and lock stay 0.
  int32_t open_mode = 0;
  if (mode->length > 0) {
    switch (mode->text[0] | 0x20) {
      case 'r':
        open_mode = kOpenRandom;
        break;
      case 'b':
        open_mode = kOpenBinary;
        break;
      case 'i':
        open_mode = kOpenInput;
        break;
      case 'o':
        open_mode = kOpenOutput;
        break;
      case 'a':
        open_mode = kOpenAppend;
        break;
      default:
        break;
    }
  }
  if (open_mode == 0) return raise_error(54);
  file_open(name, open_mode, 0, 0, n, length, length_given);
} catch (...) {
  files_store_failed(kFileTablesExhausted);
}

namespace {

// Closes every network connection and every file; the first error the files' last bytes met is
// the result.
int32_t close_everything() {
  // Network connections close first, then every valid stream. Closing goes on past failures, and
  // the first result that is not kStreamOk is returned.
  if (net_file_hooks().close_all) net_file_hooks().close_all();
  int32_t result = kStreamOk;
  for (int32_t i = 0; i < stream_count(); ++i) {
    if (!stream_valid(i)) continue;
    const int32_t r = stream_close(i);
    if (result == kStreamOk) result = r;
  }
  return result;
}

}  // namespace

void file_close(int32_t n, int32_t one) {
  if (error_is_pending()) return;
  // A zero one closes everything; the first close failure is raised.
  if (!one) {
    const int32_t r = close_everything();
    if (r != kStreamOk) stream_error_raise(r);
    return;
  }
  if (n < 0) {
    // Negative numbers close through the network hook, or raise 52 when none is installed.
    if (net_file_hooks().close) return net_file_hooks().close(n);
    return raise_error(52);
  }
  const int32_t i = file_stream(n);
  // A number with no open file closes nothing and raises nothing.
  if (i < 0) return;
  // The stream closes whatever its last bytes met; their error is the statement's.
  const int32_t r = stream_close(i);
  if (r != kStreamOk) stream_error_raise(r);
}

void file_close_all() {
  // The end of the run: nobody is left to be told of an error.
  close_everything();
}

int64_t file_length(int32_t n) {
  if (error_is_pending()) return 0;
  if (n < 0) {
    if (net_file_hooks().length) return net_file_hooks().length(n);
    raise_error(52);
    return 0;
  }
  const int32_t i = file_stream_checked(n);
  if (i < 0) return 0;
  const int64_t size = stream_size(i);
  // Negative sizes are stream results and become program errors.
  if (size >= 0) return size;
  if (size == kStreamBadIndex) {
    raise_error(258);
  } else if (size == kStreamWrongDirection) {
    raise_error(54);
  } else {
    // A lock met by the bytes flushed first is refused permission.
    raise_error(size == kStreamAccessDenied ? 70 : 75);
  }
  return 0;
}

// Gives -1 for true and 0 for false. Input files go by stream_at_end reporting 1; every mode also
// goes by the at_eof flag, which a leading 26 sets.
int32_t file_eof(int32_t n) {
  if (error_is_pending()) return 0;
  if (n < 0) {
    if (net_file_hooks().eof) return net_file_hooks().eof(n);
    raise_error(52);
    return 0;
  }
  const int32_t i = file_stream_checked(n);
  if (i < 0) return 0;
  const int32_t end = stream_at_end(i);
  // Refused: the bytes flushed before the look met a lock or an error.
  if (end == kStreamAccessDenied || end == kStreamIoFailure || end == kStreamShortWrite) {
    stream_error_raise(end);
    return 0;
  }
  const StreamRecord& s = stream_at(i);
  if (s.mode == kModeInput && end == 1) return -1;
  return s.at_eof ? -1 : 0;
}

void file_seek(int32_t n, int64_t position) {
  if (error_is_pending()) return;
  const int32_t i = file_stream_checked(n);
  if (i < 0) return;
  // Positions count from 1. For random files a record number becomes a byte offset: record 3 of
  // 128 bytes seeks to 256. A product past INT64_MAX raises 63.
  if (position < 1) return raise_error(63);
  const StreamRecord& s = stream_at(i);
  int64_t offset = position - 1;
  if (s.mode == kModeRandom) {
    if (offset > INT64_MAX / s.record_length) return raise_error(63);
    offset *= s.record_length;
  }
  const int32_t r = stream_seek(i, offset);
  if (r != kStreamOk) stream_error_raise(r);
}

int64_t file_seek_position(int32_t n) {
  if (error_is_pending()) return 0;
  const int32_t i = file_stream_checked(n);
  if (i < 0) return 0;
  const StreamRecord& s = stream_at(i);
  // The record holding the position, from 1: position 300 with 128-byte records gives 3.
  if (s.mode == kModeRandom) return s.position / s.record_length + 1;
  return s.position + 1;
}

int64_t file_loc(int32_t n) {
  if (error_is_pending()) return 0;
  const int32_t i = file_stream_checked(n);
  if (i < 0) return 0;
  const StreamRecord& s = stream_at(i);
  // Communication ports give the bytes waiting, with a negative result shown as 0.
  if (s.com_port) {
    const int64_t waiting = stream_bytes_waiting(i);
    return waiting < 0 ? 0 : waiting;
  }
  if (s.mode == kModeRandom) return s.position / s.record_length + 1;
  if (s.mode == kModeBinary) return s.position;
  // Other files count in 128-byte blocks: positions 0 to 128 give 1, and 129 gives 2.
  return s.position == 0 ? 1 : (s.position - 1) / 128 + 1;
}

void file_lock(int32_t n, int64_t first, int64_t last, int32_t which) {
  // Lock and unlock differ only in the stream call lock_statement makes.
  lock_statement(n, first, last, which, false);
}

void file_unlock(int32_t n, int64_t first, int64_t last, int32_t which) {
  lock_statement(n, first, last, which, true);
}
