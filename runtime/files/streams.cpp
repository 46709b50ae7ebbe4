// FileNumberTable and StreamTable, and the stream operations over files and serial ports.
#include "files/streams.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "files/file_fields.h"
#include "files/file_names.h"
#include "files/serial_spec.h"
#include "platform/file_io.h"
#include "platform/serial.h"

namespace {

std::vector<int32_t> FileNumberTable(1, -1);  // slot 0 unused; file numbers start at 1
std::vector<StreamRecord> StreamTable;
std::vector<int> stream_handles;  // parallel to StreamTable
std::vector<int32_t> free_streams;
int64_t next_serial = 0;
int64_t last_read_count = 0;

int32_t read_fault_code(FileFault f) {
  return f == FileFault::access_denied || f == FileFault::lock_violation ? kStreamAccessDenied
                                                                         : kStreamIoFailure;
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
      if (creation == 2 && platform_file_size(fd) > 0 && !platform_file_truncate(fd)) {
        platform_file_close(fd);
        stream_release(i);
        return kStreamAccessDenied;
      }
      stream_handles[size_t(i)] = fd;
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
  if (size_t(n) >= FileNumberTable.size()) FileNumberTable.resize(size_t(n) + 1, -1);
  return FileNumberTable[size_t(n)] >= 0 ? 1 : 0;
}

int32_t file_free_number() {
  for (size_t n = 1; n < FileNumberTable.size(); ++n) {
    if (FileNumberTable[n] < 0) return int32_t(n);
  }
  return int32_t(FileNumberTable.size());
}

void file_bind(int32_t n, int32_t stream) {
  file_number_state(n);
  FileNumberTable[size_t(n)] = stream;
  StreamTable[size_t(stream)].file_number = n;
}

void file_unbind(int32_t n) {
  if (n >= 1 && size_t(n) < FileNumberTable.size()) FileNumberTable[size_t(n)] = -1;
}

int32_t file_stream(int32_t n) {
  if (n < 1 || size_t(n) >= FileNumberTable.size()) return -1;
  return FileNumberTable[size_t(n)];
}

int32_t stream_alloc() {
  int32_t i;
  if (!free_streams.empty()) {
    i = free_streams.back();
    free_streams.pop_back();
  } else {
    i = int32_t(StreamTable.size());
    StreamTable.emplace_back();
    stream_handles.push_back(-1);
  }
  StreamTable[size_t(i)] = StreamRecord{};
  stream_handles[size_t(i)] = -1;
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
  if (s.file_number != 0) {
    file_unbind(s.file_number);
    s.file_number = 0;
  }
  free_streams.push_back(i);
  return kStreamOk;
}

int32_t stream_close(int32_t i) {
  if (!stream_valid(i)) return kStreamBadIndex;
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
  return stream_release(i);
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
  StreamTable[size_t(i)].position = offset;
  return kStreamOk;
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
  StreamRecord& s = StreamTable[size_t(i)];
  const int fd = stream_handles[size_t(i)];
  FileFault fault;
  const int64_t got = s.com_port ? platform_serial_read(fd, buffer, count, s.ds_ms, &fault)
                                 : platform_file_read(fd, s.position, buffer, count, &fault);
  if (got < 0) return read_fault_code(fault);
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
  const int fd = stream_handles[size_t(i)];
  FileFault fault;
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
  int64_t size = platform_file_size(stream_handles[size_t(i)]);
  return size < 0 ? kStreamWrongDirection : size;
}

int32_t stream_at_end(int32_t i) {
  int64_t size = stream_size(i);
  if (size < 0) return int32_t(size);
  return StreamTable[size_t(i)].position >= size ? 1 : 0;
}

int32_t stream_eof_flag(int32_t i) {
  if (!stream_valid(i)) return kStreamBadIndex;
  return StreamTable[size_t(i)].at_eof;
}

int32_t stream_lock(int32_t i, int64_t first, int64_t last) {
  if (!stream_valid(i)) return kStreamBadIndex;
  if (first < kStreamNone || last < kStreamNone) return kStreamNegative;
  if (first == kStreamNone) first = 0;
  if (last != kStreamNone && last < first) return kStreamNegative;
  if (StreamTable[size_t(i)].com_port) return kStreamIoFailure;
  const int64_t length = last == kStreamNone ? -1 : last - first + 1;
  FileFault f = platform_file_lock(stream_handles[size_t(i)], first, length);
  if (f == FileFault::none) return kStreamOk;
  return f == FileFault::access_denied || f == FileFault::lock_violation ? kStreamAccessDenied
                                                                         : kStreamIoFailure;
}

int32_t stream_unlock(int32_t i, int64_t first, int64_t last) {
  if (!stream_valid(i)) return kStreamBadIndex;
  if (first < kStreamNone || last < kStreamNone) return kStreamNegative;
  if (first == kStreamNone) first = 0;
  if (last != kStreamNone && last < first) return kStreamNegative;
  if (StreamTable[size_t(i)].com_port) return kStreamIoFailure;
  const int64_t length = last == kStreamNone ? -1 : last - first + 1;
  FileFault f = platform_file_unlock(stream_handles[size_t(i)], first, length);
  if (f == FileFault::none) return kStreamOk;
  return f == FileFault::access_denied || f == FileFault::lock_violation ||
                 f == FileFault::not_locked
             ? kStreamAccessDenied
             : kStreamIoFailure;
}

int64_t bytes_read_last() {
  return last_read_count;
}

int64_t stream_bytes_waiting(int32_t i) {
  if (!stream_valid(i) || !StreamTable[size_t(i)].com_port) return -1;
  return platform_serial_waiting(stream_handles[size_t(i)]);
}
