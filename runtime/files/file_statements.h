// The statement-level file operations: open, close, length, end of file, seek, position and
// locks, on file numbers (negative numbers name network connections).
#pragma once
#include <cstdint>

struct StringDesc;

// Open modes as the program passes them.
constexpr int32_t kOpenRandom = 1;  // 0 means random too
constexpr int32_t kOpenBinary = 2;
constexpr int32_t kOpenInput = 3;
constexpr int32_t kOpenOutput = 4;
constexpr int32_t kOpenAppend = 5;

// Access clause: 0 none, 1 read write, 2 read, 3 write. Lock clause: 0 none, 1 shared,
// 2 lock read write, 3 lock read, 4 lock write.
void file_open(StringDesc* name, int32_t mode, int32_t access, int32_t lock, int32_t n,
               int64_t length, bool length_given);
// The older form: the first letter of mode (R, B, I, O, A in either case) selects the mode.
void file_open_legacy(StringDesc* mode, int32_t n, StringDesc* name, int64_t length,
                      bool length_given);

// one = 0: every network connection, then every file; otherwise file (or connection) n.
void file_close(int32_t n, int32_t one);
// Closes everything: program end and shutdown. An error the files' last bytes meet here has no
// statement left to be raised at, so none is.
void file_close_all();

// Length in bytes of file n; -1 at its end (0 otherwise); moving to a position (records
// of a random file, bytes otherwise, from 1) and the position now; the last position read or
// written.
int64_t file_length(int32_t n);
int32_t file_eof(int32_t n);
void file_seek(int32_t n, int64_t position);
int64_t file_seek_position(int32_t n);
int64_t file_loc(int32_t n);

// Flags of file_lock and file_unlock.
constexpr int32_t kLockFirstGiven = 1;
constexpr int32_t kLockLastGiven = 2;
// Locks or unlocks records (bytes of a binary file) first to last of file n against other
// processes; without them, the whole file.
void file_lock(int32_t n, int64_t first, int64_t last, int32_t which);
void file_unlock(int32_t n, int64_t first, int64_t last, int32_t which);

// The stream of a bound file number, or -1 after raising 52.
int32_t file_stream_checked(int32_t n);
// Raises the error of a failed stream operation: -2 258, -3 54, -4 5, -7 70, otherwise 75.
void stream_error_raise(int32_t result);
