// FileNumberTable and StreamTable, and the stream operations over files and serial ports.
#include "files/streams.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "core/output_flush.h"
#include "core/run_state.h"
#include "core/thread_roles.h"
#include "files/file_fields.h"
#include "files/file_names.h"
#include "files/file_statements.h"
#include "files/out_of_memory.h"
#include "files/serial_spec.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "platform/serial.h"
#include "platform/sleep.h"

namespace {

// Bound file numbers and their streams. Numbers reach 2^31 - 1, so only bound ones take room.
std::map<int32_t, int32_t> FileNumberTable;
std::vector<StreamRecord> StreamTable;
std::vector<int> stream_handles;  // parallel to StreamTable

// Text reads take the file a block at a time. A block stays until the stream's reads move past
// it, and goes at once when the stream seeks, any stream of the same file writes, truncates or
// changes a lock, or another program may have changed files.
constexpr int64_t kReadAheadBytes = 65536;
struct ReadAhead {
  std::unique_ptr<uint8_t[]> bytes;  // kReadAheadBytes, made on the stream's first text read
  int64_t start = 0;                 // file offset of bytes[0]
  int64_t length = 0;                // 0: nothing held
};
std::vector<ReadAhead> read_aheads;      // parallel to StreamTable
std::vector<FileIdentity> stream_files;  // parallel to StreamTable
std::vector<int32_t> free_streams;
int64_t next_serial = 0;
int64_t last_read_count = 0;

// Output to a sequential file collects here and goes to the file in one transfer when the
// buffer is full, and whenever someone could look at the file (see streams.h). Errors of the
// buffered bytes surface at the statement that flushes them.
constexpr int64_t kWriteBufferBytes = 65536;
struct WriteBuffer {
  std::unique_ptr<uint8_t[]> bytes;  // kWriteBufferBytes, made on the stream's first print
  int fd = -1;                       // the stream's handle while bytes are held
  int64_t start = 0;                 // file offset of bytes[0]
  int64_t length = 0;                // 0: nothing held
};
std::vector<WriteBuffer> write_buffers;  // parallel to StreamTable
// Buffers holding bytes: while it is 0 no operation needs to look for any.
std::atomic<int32_t> buffers_holding{0};

// The buffers and their table are the program thread's, except at a fatal end, which may come
// from another thread and flushes them there. This guard keeps the two apart: the program
// thread holds it while it changes a buffer or the table.
std::atomic<bool> buffers_guard{false};
thread_local bool guard_held = false;

class BufferGuard {
 public:
  // Waits for the guard, at most limit_ms when limit_ms >= 0. A thread holding it already goes
  // on (a fatal error raised while it is held).
  explicit BufferGuard(int32_t limit_ms = -1) {
    if (guard_held) {
      taken_ = true;
      return;
    }
    for (int32_t waited = 0; buffers_guard.exchange(true, std::memory_order_acquire); ++waited) {
      if (limit_ms >= 0 && waited >= limit_ms) return;
      platform_sleep(1);
    }
    guard_held = true;
    owned_ = true;
    taken_ = true;
  }
  ~BufferGuard() {
    if (!owned_) return;
    guard_held = false;
    buffers_guard.store(false, std::memory_order_release);
  }
  BufferGuard(const BufferGuard&) = delete;
  BufferGuard& operator=(const BufferGuard&) = delete;
  bool taken() const { return taken_; }

 private:
  bool owned_ = false;
  bool taken_ = false;
};

// Commands started without waiting may still change files; when one ends, what was read ahead
// is read again.
bool children_running = false;

// Drops what any stream of i's file has read ahead.
void read_ahead_drop_file(int32_t i) {
  const FileIdentity& file = stream_files[size_t(i)];
  for (size_t other = 0; other < StreamTable.size(); ++other) {
    // A port's block holds a byte taken from the device: it stays until it is read.
    if (StreamTable[other].com_port) continue;
    if (other == size_t(i) || stream_files[other] == file) read_aheads[other].length = 0;
  }
}

int32_t read_fault_code(FileFault f) {
  return f == FileFault::access_denied || f == FileFault::lock_violation ? kStreamAccessDenied
                                                                         : kStreamIoFailure;
}

// Writes out what b holds, with the guard held; the result of the write, and the bytes that
// reached the file in *written. The rest are gone, as those of a refused write statement are.
int32_t buffer_write_out(WriteBuffer& b, int64_t* written) {
  *written = 0;
  if (b.length == 0) return kStreamOk;
  FileFault fault;
  const int64_t put = platform_file_write(b.fd, b.start, b.bytes.get(), b.length, &fault);
  const int64_t length = b.length;
  b.length = 0;
  buffers_holding.fetch_sub(1, std::memory_order_relaxed);
  if (put < 0) return read_fault_code(fault);
  *written = put;
  return put < length ? kStreamShortWrite : kStreamOk;
}

// Flushes stream i's buffer on the program thread: other streams of its file read afresh. Bytes
// that did not reach the file do not count: the position goes back to the end of those that did.
int32_t buffer_flush(int32_t i) {
  WriteBuffer& b = write_buffers[size_t(i)];
  if (b.length == 0) return kStreamOk;
  BufferGuard guard;
  read_ahead_drop_file(i);
  const int64_t start = b.start;
  int64_t written;
  const int32_t r = buffer_write_out(b, &written);
  if (r != kStreamOk) StreamTable[size_t(i)].position = start + written;
  return r;
}

// Flushes the buffers of every stream of i's file (with i's own unless others_only); the first
// failure's result.
int32_t file_buffers_flush(int32_t i, bool others_only) {
  if (buffers_holding.load(std::memory_order_relaxed) == 0) return kStreamOk;
  const FileIdentity& file = stream_files[size_t(i)];
  const bool own = !StreamTable[size_t(i)].com_port;
  int32_t result = kStreamOk;
  for (size_t other = 0; other < StreamTable.size(); ++other) {
    if (write_buffers[other].length == 0) continue;
    const bool same = other == size_t(i) ? !others_only : own && stream_files[other] == file;
    if (!same) continue;
    const int32_t r = buffer_flush(int32_t(other));
    if (result == kStreamOk) result = r;
  }
  return result;
}

// Adds bytes to stream i's buffer, flushing it first when they do not follow its bytes or do not
// fit.
int32_t buffer_append(int32_t i, const void* data, int64_t count) {
  StreamRecord& s = StreamTable[size_t(i)];
  WriteBuffer& b = write_buffers[size_t(i)];
  int32_t result = kStreamOk;
  if (b.length > 0 && (b.start + b.length != s.position || b.length + count > kWriteBufferBytes)) {
    result = buffer_flush(i);
    if (result != kStreamOk) return result;
  }
  if (!b.bytes) {
    auto* bytes = new (std::nothrow) uint8_t[size_t(kWriteBufferBytes)];
    if (!bytes) files_out_of_memory(kFileTablesExhausted);
    BufferGuard guard;
    b.bytes.reset(bytes);
  }
  BufferGuard guard;
  if (b.length == 0) {
    b.fd = stream_handles[size_t(i)];
    b.start = s.position;
    buffers_holding.fetch_add(1, std::memory_order_relaxed);
    output_flush_hook_add(file_flush_all);
  }
  std::memcpy(b.bytes.get() + b.length, data, size_t(count));
  b.length += count;
  s.position += count;
  return result;
}

void children_check() {
  if (!children_running) return;
  if (platform_unwaited_reap() > 0) stream_read_ahead_drop_all();
  children_running = platform_unwaited_running();
}

int32_t open_fault_code(FileFault f) {
  switch (f) {
    case FileFault::path_not_found:
      return kStreamPathNotFound;
    case FileFault::too_many_files:
    case FileFault::io_failure:
      return kStreamIoFailure;
    case FileFault::access_denied:
    case FileFault::sharing_violation:
    case FileFault::lock_violation:
      return kStreamAccessDenied;
    case FileFault::not_ready:
      return kStreamDeviceNotReady;
    default:
      return kStreamOpenFailed;
  }
}

int32_t open_serial(int32_t i, const SerialSpec& spec) {
  StreamRecord& s = StreamTable[size_t(i)];
  s.baud = spec.baud;
  s.parity = spec.parity;
  s.data_bits = spec.data_bits;
  s.stop_bits = spec.stop_bits;
  s.ascii = spec.ascii;
  s.line_feed = spec.line_feed;
  s.no_rts = spec.no_rts;
  s.cd_ms = spec.cd_ms;
  s.cs_ms = spec.cs_ms;
  s.ds_ms = spec.ds_ms;
  s.op_ms = spec.op_ms;
  // A port is never shared, not even between two numbers of this program.
  for (size_t other = 0; other < StreamTable.size(); ++other) {
    if (StreamTable[other].in_use && StreamTable[other].com_port == spec.port) {
      stream_release(i);
      return kStreamDeviceNotReady;
    }
  }
  FileFault fault;
  int fd = platform_serial_open(spec.port, s.readable, s.writable, &fault);
  if (fd < 0) {
    stream_release(i);
    return kStreamDeviceNotReady;
  }
  SerialSetup setup;
  setup.baud = spec.baud;
  // Even parity with checking: the port checks every parity it generates.
  setup.parity = spec.parity == 5 ? 1 : spec.parity;
  setup.data_bits = spec.data_bits;
  setup.stop_bits = spec.stop_bits;
  setup.ascii = spec.ascii;
  setup.no_rts = spec.no_rts;
  if (!platform_serial_setup(fd, setup)) {
    platform_serial_close(fd);
    stream_release(i);
    return kStreamDeviceNotReady;
  }
  stream_handles[size_t(i)] = fd;
  s.com_port = uint8_t(spec.port);
  s.in_use = 1;
  return i;
}

int32_t open_file(int32_t i, const std::string& path, int32_t creation) {
  StreamRecord& s = StreamTable[size_t(i)];
  for (;;) {
    FileOpenRequest request;
    request.read = s.readable;
    request.write = s.writable;
    request.deny_read = s.deny_read;
    request.deny_write = s.deny_write;
    request.create = creation != 0;
    FileFault fault;
    int fd = platform_file_open(path.c_str(), request, &fault);
    if (fd >= 0) {
      stream_handles[size_t(i)] = fd;
      stream_files[size_t(i)] = platform_file_identity(fd);
      if (creation == 2 && platform_file_size(fd) > 0) {
        // Bytes other streams hold back would land behind the cut.
        file_buffers_flush(i, true);
        read_ahead_drop_file(i);
        if (!platform_file_truncate(fd)) {
          platform_file_close(fd);
          stream_handles[size_t(i)] = -1;
          stream_release(i);
          return kStreamAccessDenied;
        }
      }
      s.in_use = 1;
      return i;
    }
    if (creation == 3) {
      s.readable = 1;
      s.writable = 0;
      creation = 4;
    } else if (creation == 4) {
      s.readable = 0;
      s.writable = 1;
      creation = 5;
    } else {
      stream_release(i);
      return open_fault_code(fault);
    }
  }
}

}  // namespace

StreamRecord& stream_at(int32_t i) {
  return StreamTable[size_t(i)];
}
int32_t stream_count() {
  return int32_t(StreamTable.size());
}

int32_t file_number_state(int32_t n) {
  if (n < 1) return -2;
  return FileNumberTable.count(n) != 0 ? 1 : 0;
}

int32_t file_free_number() {
  int32_t n = 1;
  for (const auto& [bound, stream] : FileNumberTable) {
    if (bound != n) break;
    ++n;
  }
  return n;
}

void file_bind(int32_t n, int32_t stream) {
  if (n < 1) return;
  FileNumberTable[n] = stream;
  StreamTable[size_t(stream)].file_number = n;
}

void file_unbind(int32_t n) {
  FileNumberTable.erase(n);
}

int32_t file_stream(int32_t n) {
  const auto found = FileNumberTable.find(n);
  return found == FileNumberTable.end() ? -1 : found->second;
}

int32_t stream_alloc() {
  int32_t i;
  if (!free_streams.empty()) {
    i = free_streams.back();
    free_streams.pop_back();
  } else {
    i = int32_t(StreamTable.size());
    // Every parallel array grows before the stream counts, so a failed growth leaves none half
    // made.
    const size_t count = size_t(i) + 1;
    BufferGuard guard;
    stream_handles.reserve(count);
    read_aheads.reserve(count);
    stream_files.reserve(count);
    write_buffers.reserve(count);
    StreamTable.emplace_back();
    stream_handles.push_back(-1);
    read_aheads.emplace_back();
    stream_files.emplace_back();
    write_buffers.emplace_back();
  }
  StreamTable[size_t(i)] = StreamRecord{};
  stream_handles[size_t(i)] = -1;
  read_aheads[size_t(i)].length = 0;
  stream_files[size_t(i)] = FileIdentity{};
  StreamTable[size_t(i)].serial = ++next_serial;
  return i;
}

bool stream_valid(int32_t i) {
  return i >= 0 && size_t(i) < StreamTable.size() && StreamTable[size_t(i)].in_use;
}

int32_t stream_release(int32_t i) {
  if (i < 0 || size_t(i) >= StreamTable.size()) return kStreamBadIndex;
  StreamRecord& s = StreamTable[size_t(i)];
  s.in_use = 0;
  read_aheads[size_t(i)].length = 0;
  if (s.file_number != 0) {
    file_unbind(s.file_number);
    s.file_number = 0;
  }
  free_streams.push_back(i);
  return kStreamOk;
}

int32_t stream_close(int32_t i) {
  if (!stream_valid(i)) return kStreamBadIndex;
  const int32_t flushed = buffer_flush(i);
  field_bindings_release(i);
  StreamRecord& s = StreamTable[size_t(i)];
  std::free(s.record_buffer);
  s.record_buffer = nullptr;
  s.bound_strings.clear();
  s.bound_strings.shrink_to_fit();
  const int fd = stream_handles[size_t(i)];
  if (fd >= 0) {
    if (s.com_port) {
      platform_serial_close(fd);
    } else {
      platform_file_close(fd);
    }
  }
  stream_handles[size_t(i)] = -1;
  const int32_t released = stream_release(i);
  return flushed != kStreamOk ? flushed : released;
}

int32_t stream_open(const uint8_t* name, int32_t length, int32_t access, int32_t share,
                    int32_t creation) {
  const int32_t i = stream_alloc();
  StreamRecord& s = StreamTable[size_t(i)];
  s.readable = (access & 1) ? 1 : 0;
  s.writable = (access & 2) ? 1 : 0;
  s.deny_read = (share & 1) ? 1 : 0;
  s.deny_write = (share & 2) ? 1 : 0;
  const SerialSpec spec = serial_spec_parse(name, length);
  if (spec.malformed) {
    stream_release(i);
    return kStreamBadPortSpec;
  }
  if (spec.is_port) return open_serial(i, spec);
  return open_file(i, file_name_convert(name, length), creation);
}

int32_t stream_seek(int32_t i, int64_t offset) {
  if (!stream_valid(i)) return kStreamBadIndex;
  if (offset < 0) return kStreamNegative;
  const int32_t flushed = buffer_flush(i);
  StreamTable[size_t(i)].position = offset;
  StreamTable[size_t(i)].open_line_end = 0;
  read_aheads[size_t(i)].length = 0;
  return flushed;
}

namespace {

// The checks reads and writes share, then the seek to start when one is given.
int32_t stream_transfer_begin(int32_t i, bool reading, int64_t start, int64_t count) {
  if (!stream_valid(i)) return kStreamBadIndex;
  const StreamRecord& s = StreamTable[size_t(i)];
  if (!(reading ? s.readable : s.writable)) return kStreamWrongDirection;
  if (count < 0) return kStreamNegative;
  return start != kStreamNone ? stream_seek(i, start) : kStreamOk;
}

}  // namespace

int32_t stream_read(int32_t i, int64_t start, void* buffer, int64_t count) {
  last_read_count = 0;
  const int32_t begun = stream_transfer_begin(i, true, start, count);
  if (begun != kStreamOk) return begun;
  const int32_t flushed = file_buffers_flush(i, false);
  if (flushed != kStreamOk) return flushed;
  StreamRecord& s = StreamTable[size_t(i)];
  const int fd = stream_handles[size_t(i)];
  FileFault fault;
  int64_t held = 0;
  ReadAhead& block = read_aheads[size_t(i)];
  if (s.com_port && block.length > 0 && block.start == s.position && count > 0) {
    // The byte a text read took from the port comes first.
    held = 1;
    *static_cast<uint8_t*>(buffer) = block.bytes[0];
    block.length = 0;
  }
  uint8_t* rest = static_cast<uint8_t*>(buffer) + held;
  int64_t got = s.com_port ? platform_serial_read(fd, rest, count - held, s.ds_ms, &fault)
                           : platform_file_read(fd, s.position, rest, count, &fault);
  if (got < 0 && held == 0) return read_fault_code(fault);
  got = std::max<int64_t>(got, 0) + held;
  s.position += got;
  last_read_count = got;
  if (got < count) {
    std::memset(static_cast<uint8_t*>(buffer) + got, 0, size_t(count - got));
    s.at_eof = 1;
    return kStreamShortRead;
  }
  s.at_eof = 0;
  return kStreamOk;
}

int32_t stream_write(int32_t i, int64_t start, const void* buffer, int64_t count) {
  const int32_t begun = stream_transfer_begin(i, false, start, count);
  if (begun != kStreamOk) return begun;
  StreamRecord& s = StreamTable[size_t(i)];
  if (!s.com_port) {
    const int32_t flushed = file_buffers_flush(i, true);
    if (flushed != kStreamOk) return flushed;
    if (s.mode == kModeOutput && count <= kWriteBufferBytes) return buffer_append(i, buffer, count);
    const int32_t own = buffer_flush(i);
    if (own != kStreamOk) return own;
  }
  const int fd = stream_handles[size_t(i)];
  FileFault fault;
  if (!s.com_port) read_ahead_drop_file(i);
  const int64_t put = s.com_port ? platform_serial_write(fd, buffer, count, s.cs_ms, &fault)
                                 : platform_file_write(fd, s.position, buffer, count, &fault);
  if (put < 0) return read_fault_code(fault);
  s.position += put;
  return put < count ? kStreamShortWrite : kStreamOk;
}

int64_t stream_position(int32_t i) {
  if (!stream_valid(i)) return kStreamBadIndex;
  return StreamTable[size_t(i)].position;
}

int64_t stream_size(int32_t i) {
  if (!stream_valid(i)) return kStreamBadIndex;
  if (StreamTable[size_t(i)].com_port) return kStreamWrongDirection;
  const int32_t flushed = file_buffers_flush(i, false);
  if (flushed != kStreamOk) return flushed;
  int64_t size = platform_file_size(stream_handles[size_t(i)]);
  return size < 0 ? kStreamWrongDirection : size;
}

int32_t stream_at_end(int32_t i) {
  // Bytes read ahead at the position are bytes before the end, as the next read will see them.
  if (stream_valid(i)) {
    children_check();
    const int32_t flushed = file_buffers_flush(i, false);
    if (flushed != kStreamOk) return flushed;
    const ReadAhead& block = read_aheads[size_t(i)];
    const int64_t position = StreamTable[size_t(i)].position;
    if (block.length > 0 && position >= block.start && position < block.start + block.length) {
      return 0;
    }
  }
  int64_t size = stream_size(i);
  if (size < 0) return int32_t(size);
  return StreamTable[size_t(i)].position >= size ? 1 : 0;
}

int32_t stream_eof_flag(int32_t i) {
  if (!stream_valid(i)) return kStreamBadIndex;
  return StreamTable[size_t(i)].at_eof;
}

namespace {

// The byte count of a lock range, -1 for the whole file; kStreamNegative for a range that is
// reversed or longer than 64-bit counts reach.
int64_t lock_length(int64_t* first, int64_t last) {
  if (*first < kStreamNone || last < kStreamNone) return kStreamNegative;
  if (*first == kStreamNone) *first = 0;
  if (last == kStreamNone) return -1;
  int64_t length;
  if (last < *first || __builtin_add_overflow(last - *first, 1, &length)) return kStreamNegative;
  return length;
}

int32_t lock_change(int32_t i, int64_t first, int64_t last, bool unlock) {
  if (!stream_valid(i)) return kStreamBadIndex;
  const int64_t length = lock_length(&first, last);
  if (length == kStreamNegative) return kStreamNegative;
  if (StreamTable[size_t(i)].com_port) return kStreamIoFailure;
  const int32_t flushed = file_buffers_flush(i, false);
  if (flushed != kStreamOk) return flushed;
  const int fd = stream_handles[size_t(i)];
  // Another stream of this file may now be refused what it read ahead.
  read_ahead_drop_file(i);
  const FileFault f =
      unlock ? platform_file_unlock(fd, first, length) : platform_file_lock(fd, first, length);
  switch (f) {
    case FileFault::none:
      return kStreamOk;
    case FileFault::access_denied:
    case FileFault::lock_violation:
      return kStreamAccessDenied;
    case FileFault::not_locked:
      return unlock ? kStreamAccessDenied : kStreamIoFailure;
    case FileFault::invalid_argument:
      return kStreamNegative;
    default:
      return kStreamIoFailure;
  }
}

}  // namespace

int32_t stream_lock(int32_t i, int64_t first, int64_t last) {
  return lock_change(i, first, last, false);
}

int32_t stream_unlock(int32_t i, int64_t first, int64_t last) {
  return lock_change(i, first, last, true);
}

int64_t bytes_read_last() {
  return last_read_count;
}

int64_t stream_bytes_waiting(int32_t i) {
  if (!stream_valid(i) || !StreamTable[size_t(i)].com_port) return -1;
  const int64_t waiting = platform_serial_waiting(stream_handles[size_t(i)]);
  if (waiting < 0) return waiting;
  // A byte a text read looked at but did not take is still waiting for the program.
  const ReadAhead& block = read_aheads[size_t(i)];
  const bool held = block.length > 0 && block.start == StreamTable[size_t(i)].position;
  return waiting + (held ? 1 : 0);
}

int32_t stream_read_ahead(int32_t i, const uint8_t** data, int64_t* length) {
  *data = nullptr;
  *length = 0;
  if (!stream_valid(i)) return kStreamBadIndex;
  const StreamRecord& s = StreamTable[size_t(i)];
  if (!s.readable) return kStreamWrongDirection;
  children_check();
  const int32_t flushed = file_buffers_flush(i, false);
  if (flushed != kStreamOk) return flushed;
  ReadAhead& block = read_aheads[size_t(i)];
  const int64_t position = s.position;
  if (block.length == 0 || position < block.start || position >= block.start + block.length) {
    if (!block.bytes) {
      block.bytes.reset(new (std::nothrow) uint8_t[size_t(kReadAheadBytes)]);
      if (!block.bytes) files_out_of_memory(kFileTablesExhausted);
    }
    block.length = 0;
    block.start = position;
    const int fd = stream_handles[size_t(i)];
    FileFault fault;
    int64_t got;
    if (s.com_port) {
      // A port's bytes are gone once read: take one, as the statement asks for it.
      got = platform_serial_read(fd, block.bytes.get(), 1, s.ds_ms, &fault);
    } else {
      got = platform_file_read(fd, position, block.bytes.get(), kReadAheadBytes, &fault);
      // Another handle's lock inside the block: the bytes before it may still be read, one by
      // one, as the statement reaches them.
      if (got < 0 && fault == FileFault::lock_violation) {
        got = platform_file_read(fd, position, block.bytes.get(), 1, &fault);
      }
    }
    if (got < 0) return read_fault_code(fault);
    block.length = got;
  }
  *data = block.bytes.get() + (position - block.start);
  *length = block.length - (position - block.start);
  return kStreamOk;
}

void stream_read_ahead_drop_all() {
  for (ReadAhead& block : read_aheads) block.length = 0;
}

void stream_children_started() {
  children_running = true;
}

void file_flush_all() {
  if (buffers_holding.load(std::memory_order_relaxed) == 0) return;
  if (threads_started.load(kRelaxed) != 0 && thread_role() != ThreadRole::program) {
    // A fatal end on another thread: the program thread may be inside a file statement, so
    // only the buffers are touched, and not for long.
    BufferGuard guard(200);
    if (!guard.taken()) return;
    int64_t written;
    for (WriteBuffer& b : write_buffers) buffer_write_out(b, &written);
    return;
  }
  int32_t result = kStreamOk;
  for (size_t i = 0; i < write_buffers.size(); ++i) {
    const int32_t r = buffer_flush(int32_t(i));
    if (result == kStreamOk) result = r;
  }
  if (result != kStreamOk) stream_error_raise(result);
}
