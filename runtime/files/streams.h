// File numbers and streams: the records over open files and serial ports, and the positioned
// transfers, sizes, seeks and byte-range locks the file statements are built on.
#pragma once
#include <cstdint>
#include <vector>

struct StringDesc;

// Result codes of the stream operations.
constexpr int32_t kStreamOk = 0;
constexpr int32_t kStreamShortWrite = -1;
constexpr int32_t kStreamBadIndex = -2;
constexpr int32_t kStreamWrongDirection = -3;  // also: the system cannot tell size or position
constexpr int32_t kStreamNegative = -4;
constexpr int32_t kStreamOpenFailed = -5;
constexpr int32_t kStreamPathNotFound = -6;
constexpr int32_t kStreamAccessDenied = -7;
constexpr int32_t kStreamDeviceNotReady = -8;
constexpr int32_t kStreamIoFailure = -9;
constexpr int32_t kStreamShortRead = -10;
constexpr int32_t kStreamBadPortSpec = -11;

// "No position": the transfer continues at the stream's position; for locks, the whole file.
constexpr int64_t kStreamNone = -1;

// Stream modes, as stored (append is stored as output).
constexpr uint8_t kModeRandom = 1;
constexpr uint8_t kModeBinary = 2;
constexpr uint8_t kModeInput = 3;
constexpr uint8_t kModeOutput = 4;

struct StreamRecord {
  int64_t serial;  // never reused; lets field bindings detect a reused index
  uint8_t in_use;
  uint8_t readable;
  uint8_t writable;
  uint8_t deny_read;
  uint8_t deny_write;
  int64_t position;  // byte offset of the next transfer
  uint8_t at_eof;
  int32_t file_number;  // 0 if none
  uint8_t mode;
  int64_t record_length;
  uint8_t* record_buffer;
  std::vector<StringDesc*> bound_strings;  // strings that show parts of record_buffer
  int64_t column;                          // 1-based print column
  uint8_t com_port;                        // 1-255, 0 for a file
  int32_t baud;
  uint8_t parity;
  uint8_t data_bits;
  uint8_t stop_bits;
  uint8_t ascii;
  uint8_t line_feed;
  uint8_t no_rts;
  uint32_t cd_ms;
  uint32_t cs_ms;
  uint32_t ds_ms;
  uint32_t op_ms;
  // Text reads: a CR or LF taken whose other half could not be looked for (a lock met there);
  // the next text read takes that half first when it is there. 0 when none.
  uint8_t open_line_end;
};

// The open streams, indexed from 0. A record stays at its index while it is open.
StreamRecord& stream_at(int32_t i);
int32_t stream_count();

// -2 if n < 1; 1 if n is bound to a stream; 0 otherwise (the table grows to n).
int32_t file_number_state(int32_t n);
// The smallest free file number.
int32_t file_free_number();
void file_bind(int32_t n, int32_t stream);
void file_unbind(int32_t n);
// Stream bound to file number n, or -1.
int32_t file_stream(int32_t n);

int32_t stream_alloc();
bool stream_valid(int32_t i);
int32_t stream_release(int32_t i);
int32_t stream_close(int32_t i);

// Access bits: 1 read, 2 write. Share bits: 1 deny read, 2 deny write. Creation: 0 open existing,
// 1 open or create, 2 create or truncate, 3 read-write falling back to read-only, then
// write-only. The stream index, or a negative result code.
int32_t stream_open(const uint8_t* name, int32_t length, int32_t access, int32_t share,
                    int32_t creation);

int32_t stream_read(int32_t i, int64_t start, void* buffer, int64_t count);
int32_t stream_write(int32_t i, int64_t start, const void* buffer, int64_t count);
int32_t stream_seek(int32_t i, int64_t offset);
int64_t stream_position(int32_t i);
// Size in bytes, or a negative result code.
int64_t stream_size(int32_t i);
// 1 when position >= size, 0 otherwise, or a negative result code.
int32_t stream_at_end(int32_t i);
int32_t stream_eof_flag(int32_t i);
int32_t stream_lock(int32_t i, int64_t first, int64_t last);
int32_t stream_unlock(int32_t i, int64_t first, int64_t last);
int64_t bytes_read_last();
// Text reads: the bytes of the file from the stream's position on, at least one unless the file
// ends there, from a block read ahead (locks of other handles checked once per block). Valid
// until the next stream operation. kStreamOk or a negative result code.
int32_t stream_read_ahead(int32_t i, const uint8_t** data, int64_t* length);
// Forgets every block read ahead: another program may have changed the files.
void stream_read_ahead_drop_all();
// A command was started without waiting: when it ends, blocks read ahead are read again.
void stream_children_started();

// Output to a sequential file (mode output or append) collects in the stream's buffer. It goes
// to the file when the buffer is full or the stream closes; before any read, seek, lock,
// unlock, size or end-of-file query of the stream, and before any read, write, lock, unlock or
// query through another stream of the same file; before another program runs; when the
// program waits; and at the end of the run. A failed flush drops the bytes and its result (or
// error) belongs to the operation that flushed.

// Flushes every stream's buffer; a failure raises its runtime error (70 for a lock or access
// refusal, else 75). Any thread may call it (a fatal end): off the program thread it only
// writes the buffers out.
void file_flush_all();
// Bytes waiting on a serial port, or -1 when the system cannot tell (or it is a file).
int64_t stream_bytes_waiting(int32_t i);
