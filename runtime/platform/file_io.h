// Files of the operating system for the runtime's streams: opening with share modes, positioned
// transfers, sizes, and byte-range locks that other handles of the same file respect.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What the system reported, in the categories the stream layer maps to its result codes.
enum class FileFault {
  none,
  file_not_found,
  path_not_found,
  access_denied,
  sharing_violation,
  lock_violation,
  not_locked,
  too_many_files,
  io_failure,
  not_ready,
  invalid_argument,
  already_exists,
  not_empty,
  other,
};

struct FileOpenRequest {
  bool read = false;
  bool write = false;
  bool deny_read = false;   // later openers may not read
  bool deny_write = false;  // later openers may not write
  bool create = false;      // open or create; otherwise open existing only
};

// Opens a file; the descriptor, or -1 with the fault. Share modes are checked against every
// other open handle of the file that was opened through this function (in any process).
int platform_file_open(const char* path, const FileOpenRequest& request, FileFault* fault);
void platform_file_close(int fd);

// Transfers at an offset; the byte count (short at the end of the file), or -1 with the fault.
// A range locked through another handle refuses the transfer with lock_violation.
int64_t platform_file_read(int fd, int64_t offset, void* buffer, int64_t count, FileFault* fault);
int64_t platform_file_write(int fd, int64_t offset, const void* buffer, int64_t count,
                            FileFault* fault);

// Size in bytes, or -1.
int64_t platform_file_size(int fd);
// Which file the descriptor reaches (device and inode): equal for every handle of one file.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity platform_file_identity(int fd);
// Cuts the file to nothing.
bool platform_file_truncate(int fd);

// Locks first .. first + length - 1 against other handles; length -1 means the whole file.
// Locking a range that overlaps one this handle holds already is a lock_violation; unlocking
// needs exactly a range that was locked (else not_locked).
FileFault platform_file_lock(int fd, int64_t first, int64_t length);
FileFault platform_file_unlock(int fd, int64_t first, int64_t length);

// Fault category of an errno value (for the other platform calls on files and directories).
FileFault platform_file_fault(int error_number, const char* path);
