// Directory operations over the POSIX calls.
#include "platform/directory.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

FileFault fault_of(int result, const std::string& path) {
  // errno is read only on failure, so it must still hold the failing call's value.
  return result == 0 ? FileFault::none : platform_file_fault(errno, path.c_str());
}

bool exists(const std::string& path) {
  struct stat st;
  // lstat is used, so a dangling symbolic link still counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

// Copies then deletes, for a move across file systems.
FileFault copy_then_delete(const std::string& from, const std::string& to) {
  // The source is removed only after the whole copy is written and closed. Any failure before that
  // deletes the partial target and keeps the source. An existing target is truncated first.
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return platform_file_fault(errno, from.c_str());
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    FileFault f = platform_file_fault(errno, to.c_str());
    close(in);
    return f;
  }
  char buffer[65536];
  FileFault fault = FileFault::none;
  for (;;) {
    ssize_t got = read(in, buffer, sizeof buffer);
    // An interrupted read is retried.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) fault = FileFault::io_failure;
      break;
    }
    // A short write counts as a failure.
    if (write(out, buffer, size_t(got)) != got) {
      fault = FileFault::io_failure;
      break;
    }
  }
  close(in);
  // The output's close can report a late write error, so it is checked too.
  if (close(out) != 0 && fault == FileFault::none) fault = FileFault::io_failure;
  if (fault != FileFault::none) {
    unlink(to.c_str());
    return fault;
  }
  return fault_of(unlink(from.c_str()), from);
}

}  // namespace

bool platform_directory_read(const std::string& directory, std::vector<DirectoryEntry>* entries) {
  entries->clear();
  // An empty name lists the current directory.
  const std::string dir = directory.empty() ? "." : directory;
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  // The prefix builds entry paths for stat without doubling a trailing slash.
  const std::string prefix = dir.back() == '/' ? dir : dir + "/";
  while (dirent* e = readdir(d)) {
    bool is_dir = e->d_type == DT_DIR;
    // When the type is unknown or the entry is a link, stat follows it, so a link to a directory
    // counts as one. A failed stat means "not a directory".
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st;
      is_dir = stat((prefix + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    entries->push_back({e->d_name, is_dir});
  }
  closedir(d);
  // readdir order is unspecified, so names are sorted by byte comparison.
  std::sort(entries->begin(), entries->end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return true;
}

std::string platform_current_directory() {
  char buffer[PATH_MAX];
  // A path longer than the buffer, or any other failure, gives an empty string.
  if (!getcwd(buffer, sizeof buffer)) return "";
  return buffer;
}

int64_t platform_free_bytes(const std::string& path) {
  struct statvfs st;
  if (statvfs(path.empty() ? "." : path.c_str(), &st) != 0) return -1;
  // f_bavail counts the blocks open to unprivileged writers, in units of f_frsize. For example,
  // 1000 blocks of 4096 bytes give 4,096,000.
  return int64_t(st.f_bavail) * int64_t(st.f_frsize);
}

FileFault platform_file_delete(const std::string& path) {
  return fault_of(unlink(path.c_str()), path);
}

FileFault platform_rename(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE fails with EEXIST instead of replacing an existing target.
  int result = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  // File systems without the no-replace flag: test first, then rename.
  if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
    if (!exists(from)) return FileFault::file_not_found;
    if (exists(to)) return FileFault::already_exists;
    result = rename(from.c_str(), to.c_str());
  }
  if (result == 0) return FileFault::none;
  // A name that is missing is the source only when the source is missing; otherwise it is the
  // new name's folder.
  if (errno == ENOENT || errno == ENOTDIR) {
    // With the source missing the result is file_not_found. With the source present, a missing
    // part of the new name's folder gives path_not_found.
    return exists(from) ? FileFault::path_not_found : FileFault::file_not_found;
  }
  return platform_file_fault(errno, from.c_str());
}

FileFault platform_file_move(const std::string& from, const std::string& to) {
  // Within one file system, rename replaces an existing target. EXDEV means the two names lie on
  // different file systems.
  if (rename(from.c_str(), to.c_str()) == 0) return FileFault::none;
  if (errno == EXDEV) return copy_then_delete(from, to);
  return platform_file_fault(errno, from.c_str());
}

FileFault platform_change_directory(const std::string& path) {
  return fault_of(chdir(path.c_str()), path);
}

FileFault platform_make_directory(const std::string& path) {
  // The umask narrows the 0777 mode.
  return fault_of(mkdir(path.c_str(), 0777), path);
}

FileFault platform_remove_directory(const std::string& path) {
  return fault_of(rmdir(path.c_str()), path);
}
