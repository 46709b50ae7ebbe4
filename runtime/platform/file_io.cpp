// Files over open(2). Share modes and byte-range locks are open-file-description locks, which
// belong to one open handle and conflict with every other handle, in this process or another.
#include "platform/file_io.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// Share modes are marked by locks far beyond any data. Each of the four marks has its own span:
// one handle's mark is found by any other handle that tests the span.
constexpr int64_t kMarkBase = int64_t(1) << 62;
constexpr int64_t kMarkSpan = int64_t(1) << 20;
enum Mark { kMarkReads = 0, kMarkWrites = 1, kMarkDeniesRead = 2, kMarkDeniesWrite = 3 };

// Program locks stay below the marks; "the whole file" is everything below them. A range locked
// by another handle refuses every transfer, whatever kind of lock that handle could take.
constexpr int64_t kWholeFile = kMarkBase;

struct Range {
  int64_t first;
  int64_t length;
};

// Ranges each descriptor holds, so that double locks and unlocks of unlocked ranges are refused
// as they are for the handles the runtime was written for.
std::unordered_map<int, std::vector<Range>> held_ranges;

bool fd_writable(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}
bool fd_readable(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_WRONLY;
}

// True when another handle holds a lock in the range that a lock of this type would meet.
bool other_holds(int fd, int64_t first, int64_t length, short type) {
  struct flock probe = {};
  probe.l_type = type;
  probe.l_whence = SEEK_SET;
  probe.l_start = first;
  probe.l_len = length;
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

bool set_lock(int fd, int64_t first, int64_t length, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = first;
  lock.l_len = length;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// A lock this descriptor can take: shared needs read access, exclusive needs write access.
short own_lock_type(int fd) {
  return fd_writable(fd) ? F_WRLCK : F_RDLCK;
}
short mark_lock_type(int fd) {
  return fd_readable(fd) ? F_RDLCK : F_WRLCK;
}

int64_t mark_start(Mark mark) {
  return kMarkBase + int64_t(mark) * kMarkSpan;
}

bool mark_held_by_other(int fd, Mark mark) {
  return other_holds(fd, mark_start(mark), kMarkSpan, F_WRLCK);
}

// Shared marks may share a byte; an exclusive one looks for a byte of its own.
bool mark_take(int fd, Mark mark) {
  const short type = mark_lock_type(fd);
  for (int64_t slot = 0; slot < kMarkSpan; ++slot) {
    if (set_lock(fd, mark_start(mark) + slot, 1, type)) return true;
    if (errno != EAGAIN && errno != EACCES) return false;
  }
  return false;
}

bool share_conflict(int fd, const FileOpenRequest& r) {
  return (r.read && mark_held_by_other(fd, kMarkDeniesRead)) ||
         (r.write && mark_held_by_other(fd, kMarkDeniesWrite)) ||
         (r.deny_read && mark_held_by_other(fd, kMarkReads)) ||
         (r.deny_write && mark_held_by_other(fd, kMarkWrites));
}

bool directory_exists(const std::string& path) {
  struct stat st;
  return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool overlaps(const Range& a, int64_t first, int64_t length) {
  return first < a.first + a.length && a.first < first + length;
}

}  // namespace

FileFault platform_file_fault(int error_number, const char* path) {
  switch (error_number) {
    case ENOENT: {
      std::string p = path ? path : "";
      size_t slash = p.find_last_of('/');
      std::string parent = slash == std::string::npos ? "." : p.substr(0, slash + 1);
      return directory_exists(parent) ? FileFault::file_not_found : FileFault::path_not_found;
    }
    case ENOTDIR:
      return FileFault::path_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return FileFault::access_denied;
    case EBUSY:
    case ETXTBSY:
      return FileFault::sharing_violation;
    case EAGAIN:
      return FileFault::lock_violation;
    case EMFILE:
    case ENFILE:
      return FileFault::too_many_files;
    case EIO:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FileFault::io_failure;
    case ENXIO:
    case ENODEV:
      return FileFault::not_ready;
    case EINVAL:
    case ENAMETOOLONG:
      return FileFault::invalid_argument;
    case EEXIST:
      return FileFault::already_exists;
    case ENOTEMPTY:
      return FileFault::not_empty;
    default:
      return FileFault::other;
  }
}

int platform_file_open(const char* path, const FileOpenRequest& request, FileFault* fault) {
  int flags = O_CLOEXEC;
  if (request.read && request.write) {
    flags |= O_RDWR;
  } else if (request.write) {
    flags |= O_WRONLY;
  } else {
    flags |= O_RDONLY;
  }
  if (request.create) flags |= O_CREAT;
  int fd;
  do {
    fd = open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *fault = platform_file_fault(errno, path);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    *fault = FileFault::access_denied;
    return -1;
  }
  if (share_conflict(fd, request)) {
    close(fd);
    *fault = FileFault::sharing_violation;
    return -1;
  }
  // A file system without open-file-description locks still opens; it just cannot share-check.
  if (request.read) mark_take(fd, kMarkReads);
  if (request.write) mark_take(fd, kMarkWrites);
  if (request.deny_read) mark_take(fd, kMarkDeniesRead);
  if (request.deny_write) mark_take(fd, kMarkDeniesWrite);
  *fault = FileFault::none;
  return fd;
}

void platform_file_close(int fd) {
  held_ranges.erase(fd);
  close(fd);
}

int64_t platform_file_read(int fd, int64_t offset, void* buffer, int64_t count, FileFault* fault) {
  *fault = FileFault::none;
  if (count > 0 && other_holds(fd, offset, count, F_WRLCK)) {
    *fault = FileFault::lock_violation;
    return -1;
  }
  int64_t done = 0;
  while (done < count) {
    size_t piece = size_t(std::min<int64_t>(count - done, int64_t(1) << 30));
    ssize_t got = pread(fd, static_cast<uint8_t*>(buffer) + done, piece, offset + done);
    if (got < 0) {
      if (errno == EINTR) continue;
      *fault = platform_file_fault(errno, nullptr);
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

int64_t platform_file_write(int fd, int64_t offset, const void* buffer, int64_t count,
                            FileFault* fault) {
  *fault = FileFault::none;
  if (count > 0 && other_holds(fd, offset, count, F_WRLCK)) {
    *fault = FileFault::lock_violation;
    return -1;
  }
  int64_t done = 0;
  while (done < count) {
    size_t piece = size_t(std::min<int64_t>(count - done, int64_t(1) << 30));
    ssize_t put = pwrite(fd, static_cast<const uint8_t*>(buffer) + done, piece, offset + done);
    if (put < 0) {
      if (errno == EINTR) continue;
      *fault = platform_file_fault(errno, nullptr);
      return done > 0 ? done : -1;
    }
    if (put == 0) break;
    done += put;
  }
  return done;
}

int64_t platform_file_size(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

FileIdentity platform_file_identity(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return {};
  return {uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

bool platform_file_truncate(int fd) {
  return ftruncate(fd, 0) == 0;
}

FileFault platform_file_lock(int fd, int64_t first, int64_t length) {
  if (length < 0) length = kWholeFile - first;
  if (first < 0 || first >= kWholeFile || length <= 0) return FileFault::invalid_argument;
  if (length > kWholeFile - first) length = kWholeFile - first;
  std::vector<Range>& held = held_ranges[fd];
  for (const Range& r : held) {
    if (overlaps(r, first, length)) return FileFault::lock_violation;
  }
  // Every program lock is exclusive: a read-only handle's shared lock must keep others out too.
  if (other_holds(fd, first, length, F_WRLCK)) return FileFault::lock_violation;
  if (!set_lock(fd, first, length, own_lock_type(fd))) {
    return errno == EAGAIN || errno == EACCES ? FileFault::lock_violation
                                              : platform_file_fault(errno, nullptr);
  }
  held.push_back({first, length});
  return FileFault::none;
}

FileFault platform_file_unlock(int fd, int64_t first, int64_t length) {
  if (length < 0) length = kWholeFile - first;
  if (first < 0 || first >= kWholeFile || length <= 0) return FileFault::invalid_argument;
  if (length > kWholeFile - first) length = kWholeFile - first;
  auto found = held_ranges.find(fd);
  if (found == held_ranges.end()) return FileFault::not_locked;
  std::vector<Range>& held = found->second;
  for (size_t i = 0; i < held.size(); ++i) {
    if (held[i].first == first && held[i].length == length) {
      if (!set_lock(fd, first, length, F_UNLCK)) return platform_file_fault(errno, nullptr);
      held.erase(held.begin() + long(i));
      return FileFault::none;
    }
  }
  return FileFault::not_locked;
}
