// Directories and names in the file system: listing, free space, deleting, renaming, moving,
// and the current directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_io.h"

struct DirectoryEntry {
  std::string name;
  bool is_directory;
};

// Entries of a directory (empty: the current one), "." and ".." included, sorted by name;
// false when the directory cannot be read.
bool platform_directory_read(const std::string& directory, std::vector<DirectoryEntry>* entries);

// The current directory, or empty when the system cannot tell.
std::string platform_current_directory();

// Bytes the caller may still write on the file system holding the path (empty: the current
// directory), or -1 when the system cannot tell.
int64_t platform_free_bytes(const std::string& path);

FileFault platform_file_delete(const std::string& path);
// Renames without replacing an existing target. file_not_found only when the source is missing.
FileFault platform_rename(const std::string& from, const std::string& to);
// Moves a file into another place, replacing a file of the same name there.
FileFault platform_file_move(const std::string& from, const std::string& to);
FileFault platform_change_directory(const std::string& path);
FileFault platform_make_directory(const std::string& path);
FileFault platform_remove_directory(const std::string& path);
