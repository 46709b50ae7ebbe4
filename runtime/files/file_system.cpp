// Directory listing, deleting, renaming and the directory statements.
#include "files/out_of_memory.h"
#include "files/file_system.h"

#include <vector>

#include "errors/errors.h"
#include "files/file_names.h"
#include "platform/directory.h"
#include "screen/cursor_colour.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

namespace {

// A pattern split into the directory part (through its last "/") and the name pattern.
struct SplitPattern {
  // Keeps the trailing "/", so directory + entry name is a full path; it is empty when the pattern
  // has no "/".
  std::string directory;
  std::string name;
};

SplitPattern split(const std::string& pattern) {
  const size_t slash = pattern.rfind('/');
  if (slash == std::string::npos) return {"", pattern};
  return {pattern.substr(0, slash + 1), pattern.substr(slash + 1)};
}

void print_text(const std::string& text, int32_t line_end) {
  print_bytes(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), line_end);
}

}  // namespace

// Characters compare exactly, so case matters. The "*.*" shortcut also matches names without a
// dot. Example: "a*c" against "abbc": the star first takes nothing and 'c' fails against 'b'. The
// retries let it take "b", then "bb", and then 'c' matches.
bool wildcard_match(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*") return true;
  // Greedy, going back only to the last star: each star takes one more character of the name
  // per retry, so the work is at most pattern length x name length.
  size_t p = 0, n = 0;
  size_t star = std::string::npos, star_name = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_name = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (star != std::string::npos) {
      // Goes back to the last star and lets it take one more character of the name.
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string list_entry_text(const std::string& name, bool is_directory) {
  std::string text = name;
  // Names longer than 11 characters are printed as they stand, with no column padding.
  if (name.size() <= 11) {
    const size_t dot = name.rfind('.');
    // "." and ".." and names that begin with a dot have no extension.
    const bool has_extension = dot != std::string::npos && name.find_first_not_of('.') < dot;
    // "prog.bas": the dot is at 4 and 8 - 4 <= 4, so this gives "prog" plus four spaces plus
    // ".bas", 12 characters with the extension in column 9. Shorter results are padded to 12 by
    // the resize.
    if (has_extension && dot <= 8 && name.size() - dot <= 4) {
      text = name.substr(0, dot) + std::string(8 - dot, ' ') + name.substr(dot);
    }
    text.resize(12, ' ');
  }
  return text + (is_directory ? "<DIR> " : "      ");
}

void list_files(const StringDesc* pattern, bool pattern_given) try {
  // Like every statement here, this does nothing while an earlier error is pending.
  if (error_is_pending()) return;
  std::string p = pattern_given ? file_name_convert(pattern) : "";
  if (p.empty() || p.back() == '/') p += "*";
  const SplitPattern parts = split(p);

  const std::string current = platform_current_directory();
  if (current.empty()) return raise_error(5);
  print_text(current, 1);

  std::vector<DirectoryEntry> entries;
  platform_directory_read(parts.directory, &entries);
  bool any = false;
  for (const DirectoryEntry& e : entries) {
    if (!wildcard_match(parts.name, e.name)) continue;
    any = true;
    // Entries are printed with no line end, so they run on across the line.
    print_text(list_entry_text(e.name, e.is_directory), 0);
  }
  // The current directory line has already been printed when no name matches; the free-space line
  // is then skipped.
  if (!any) return raise_error(53);

  int64_t free_bytes = platform_free_bytes(parts.directory);
  if (free_bytes < 0) free_bytes = 0;
  // Ends the run of entries with a line break unless the cursor is already at column 1.
  if (cursor_col_get() != 1) print_string(empty_string, 1);
  std::string free_line = " ";
  free_line += std::to_string(free_bytes);
  free_line += " Bytes free";
  print_text(free_line, 1);
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}

void delete_files(const StringDesc* pattern) try {
  if (error_is_pending()) return;
  const SplitPattern parts = split(file_name_convert(pattern));
  std::vector<DirectoryEntry> entries;
  platform_directory_read(parts.directory, &entries);
  bool deleted = false;
  for (const DirectoryEntry& e : entries) {
    // Directories are never deleted, so a pattern that matches only directories raises 53.
    if (e.is_directory || !wildcard_match(parts.name, e.name)) continue;
    const FileFault f = platform_file_delete(parts.directory + e.name);
    if (f == FileFault::none) {
      deleted = true;
      continue;
    }
    const bool refused = f == FileFault::access_denied || f == FileFault::sharing_violation ||
                         f == FileFault::lock_violation;
    // The first failure stops the loop, and matching files deleted before it stay deleted.
    return raise_error(refused ? 55 : 53);
  }
  if (!deleted) raise_error(53);
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}

void rename_file(const StringDesc* old_name, const StringDesc* new_name) try {
  if (error_is_pending()) return;
  // Faults map to error codes: not found gives 53, a bad argument 64, access denied 75, and any
  // other fault 5.
  switch (platform_rename(file_name_convert(old_name), file_name_convert(new_name))) {
    case FileFault::none:
      return;
    case FileFault::file_not_found:
      return raise_error(53);
    case FileFault::invalid_argument:
      return raise_error(64);
    case FileFault::access_denied:
      return raise_error(75);
    default:
      return raise_error(5);
  }
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}

void change_directory(const StringDesc* path) try {
  if (error_is_pending()) return;
  if (platform_change_directory(file_name_convert(path)) != FileFault::none) raise_error(76);
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}

void make_directory(const StringDesc* path) try {
  if (error_is_pending()) return;
  const FileFault f = platform_make_directory(file_name_convert(path));
  if (f == FileFault::none) return;
  // An existing directory raises 75; every other failure raises 76.
  raise_error(f == FileFault::already_exists ? 75 : 76);
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}

void remove_directory(const StringDesc* path) try {
  if (error_is_pending()) return;
  const FileFault f = platform_remove_directory(file_name_convert(path));
  if (f == FileFault::none) return;
  // A directory that is not empty (or reported as existing) raises 75; other failures raise 76.
  raise_error(f == FileFault::not_empty || f == FileFault::already_exists ? 75 : 76);
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}
