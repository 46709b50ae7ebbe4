// The chain statement and the check every program runs at its start.
#include "files/chain.h"
#include "files/out_of_memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/run_state.h"
#include "errors/errors.h"
#include "files/command_line.h"
#include "files/file_names.h"
#include "files/file_records.h"
#include "files/file_statements.h"
#include "files/file_system.h"
#include "files/shell.h"
#include "files/streams.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "screen/screen_state.h"
#include "strings/string_ops.h"
#include "strings/string_store.h"

namespace {

// Carries a program's state over a chain and picks it up in the program that is chained to.
// chain_to_program writes a temporary file holding a marker, the target directory and the screen
// state, then passes that file's name behind a tag as the last command-line argument. It tries to
// start the program in its own folder, then in the runtime's folder, and finally builds it from
// its source. chained_start_check, run as each program starts, finds the tag, reads and deletes
// the file, changes directory, and strips the tag from the command line.
constexpr size_t kChainNameLength = 12;    // "chain" + three digits + ".tmp"
constexpr size_t kChainSuffixLength = 32;  // the tag and the name
constexpr const char* kCompilerName = "tarvex";

// When not empty, this replaces the executable's folder as the place where chain looks for
// programs.
std::string folder_override;

StringDesc* temp_text(const std::string& text) {
  StringDesc* s = string_new(uint32_t(text.size()), true);
  if (!text.empty()) std::memcpy(s->text, text.data(), text.size());
  return s;
}

// Only a-z are upper-cased, so the suffix must be written in capitals; "game.bas" matches ".BAS".
bool ends_with_upper(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (text.size() < n) return false;
  for (size_t k = 0; k < n; ++k) {
    char c = text[text.size() - n + k];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c != suffix[k]) return false;
  }
  return true;
}

// Writes little-endian, the order get_value reassembles: 0x01020304 goes out as 04 03 02 01.
void put_value(std::vector<uint8_t>& out, int32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(uint8_t(uint32_t(v) >> (8 * k)));
}

// Reads a 32-bit value; false (with error 62 raised) when the block ends first.
bool get_value(BlockInput& in, int32_t* v) {
  uint8_t bytes[4];
  if (!block_input_bytes(in, bytes, 4)) return false;
  *v = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
               uint32_t(bytes[3]) << 24);
  return true;
}

// "chain" and three digits from the clock's thousandths, scaled to 100-999.
std::string chain_file_name() {
  // A clock reading of 1234 ms gives 0.234 * 999 = 233.766, so "chain234.tmp". A reading of 50 ms
  // gives 49.95, which is raised to 100. The name is therefore always twelve characters long, as
  // kChainNameLength expects.
  const double thousandths = double(platform_clock_ms() % 1000) / 1000.0;
  long digits = std::lround(thousandths * 999);
  if (digits < 100) digits = 100;
  return "chain" + std::to_string(digits) + ".tmp";
}

std::string program_folder() {
  if (!folder_override.empty()) return folder_override;
  return platform_folder_of(platform_executable_path());
}

std::string with_slash(const std::string& dir) {
  return !dir.empty() && dir.back() == '/' ? dir : dir + "/";
}

// Arguments split at spaces outside double quotes, as a started program receives them.
std::vector<std::string> split_arguments(const std::string& text) {
  // Quotes toggle and are dropped, and a bare "" still yields an empty argument because it sets
  // any. For example, a "b c" gives [a] and [b c].
  std::vector<std::string> args;
  std::string current;
  bool quoted = false;
  bool any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) args.push_back(current);
      current.clear();
      any = false;
    } else {
      current.push_back(c);
      any = true;
    }
  }
  if (any) args.push_back(current);
  return args;
}

// The whole of open file n (stream i), from its start.
std::vector<uint8_t> file_bytes_all(int32_t n, int32_t i) {
  const int64_t size = i >= 0 ? stream_size(i) : -1;
  if (size <= 0) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file_get_value(n, 0, false, bytes.data(), size);
  // Trims to the bytes the get actually read, clamped to 0..size, so a short read leaves no
  // trailing zeros.
  bytes.resize(size_t(std::max<int64_t>(0, std::min(bytes_read_last(), size))));
  return bytes;
}

// Never returns, so nothing after a successful start runs in this program.
[[noreturn]] void end_for_chain() {
  program_ended.store(1, kRelaxed);
  park_program_thread();
}

}  // namespace

// Reads the layout chain_file_write produces: marker, length, directory bytes, screen state, then
// a trailing value. Any short read returns false.
bool chain_file_read(BlockInput& in, std::string* directory) {
  int32_t marker, length;
  if (!get_value(in, &marker) || !get_value(in, &length)) return false;
  // Anything else is no chain file of this runtime, whatever its name.
  if (marker != kChainFileMarker || length < 0 || length > kChainDirectoryMax) {
    raise_error(5);
    return false;
  }
  // The extra byte holds the terminator after the longest allowed directory.
  char buffer[kChainDirectoryMax + 1];
  if (!block_input_bytes(in, buffer, length)) return false;
  buffer[length] = 0;
  *directory = buffer;
  // The trailing value only lines up if this consumes exactly what save_screen_state wrote.
  restore_screen_state(in);
  int32_t end;
  return get_value(in, &end);
}

void chain_program_folder_override(const std::string& folder) {
  folder_override = folder;
}

// Builds the whole image in memory and writes it with one put. A failed allocation in the vector
// lands in the catch as a file-transfer store failure.
void chain_file_write(const std::string& file_name, const std::string& directory) try {
  if (error_is_pending()) return;
  // Deleting first leaves the file with only these bytes.
  platform_file_delete(file_name);
  const int32_t n = file_free_number();
  file_open(temp_text(file_name), kOpenBinary, 0, 0, n, 0, false);
  if (error_is_pending()) return;
  std::vector<uint8_t> bytes;
  put_value(bytes, kChainFileMarker);
  put_value(bytes, int32_t(directory.size()));
  bytes.insert(bytes.end(), directory.begin(), directory.end());
  save_screen_state(bytes);
  put_value(bytes, 0);
  if (!error_is_pending()) file_put_value(n, 0, false, bytes.data(), int64_t(bytes.size()));
  const int32_t i = file_stream(n);
  // The stream is closed even when writing the screen state raised an error.
  if (i >= 0) stream_close(i);
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}

bool chain_file_read_buffer(const uint8_t* data, size_t length, std::string* directory) try {
  if (error_is_pending()) return false;
  BlockInput in{data, int64_t(length), 0};
  return chain_file_read(in, directory);
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}

void chained_start_check() try {
  if (error_is_pending() || !command_line_text) return;
  const std::string line(reinterpret_cast<const char*>(command_line_text->text),
                         size_t(command_line_text->length));
  // The line must hold at least the 32-character tail, end in .TMP in any case, and have that tail
  // begin with the tag followed by "chain". The file name is then the last twelve characters, for
  // example "chain234.tmp".
  if (line.size() < kChainSuffixLength || !ends_with_upper(line, ".TMP")) return;
  if (line.compare(line.size() - kChainSuffixLength, std::strlen(kChainTag) + 5,
                   std::string(kChainTag) + "chain") != 0) {
    return;
  }
  const std::string name = line.substr(line.size() - kChainNameLength);
  const int32_t n = file_free_number();
  file_open(temp_text(name), kOpenBinary, 0, 0, n, 0, false);
  if (error_is_pending()) return;
  std::string directory;
  const int32_t i = file_stream(n);
  const std::vector<uint8_t> bytes = file_bytes_all(n, i);
  const bool read = chain_file_read_buffer(bytes.data(), bytes.size(), &directory);
  // The file is closed and deleted even when it was malformed: it is of no use to anyone.
  if (i >= 0) stream_close(i);
  platform_file_delete(name);
  if (!read) return;
  // The new program continues in the directory the chaining program handed over.
  change_directory(temp_text(directory));

  // Drops the tail and the space before it, so "foo x " plus the tail becomes "foo x". A line that
  // is only the tail becomes empty.
  size_t keep = line.size() - kChainSuffixLength;
  if (keep > 0) --keep;
  string_assign(command_line_text, temp_text(line.substr(0, keep)));
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}

void chain_to_program(StringDesc* target) try {
  if (error_is_pending()) return;
  // An empty name is reported as error 53.
  if (target->length == 0) return raise_error(53);
  // The next program starts before this one has closed its files.
  file_flush_all();
  if (error_is_pending()) return;
  const std::string text(reinterpret_cast<const char*>(target->text), size_t(target->length));

  // The program runs without an extension here; its source keeps ".bas".
  std::string program, source, arguments;
  // "prog.bas" and "prog.exe" both give program "prog" and source "prog.bas". Only the last branch
  // splits off arguments, so "prog a b" gives program "prog" and arguments "a b".
  if (ends_with_upper(text, ".BAS")) {
    program = text.substr(0, text.size() - 4);
    source = text;
  } else if (ends_with_upper(text, ".EXE")) {
    program = text.substr(0, text.size() - 4);
    source = program + ".bas";
  } else {
    const size_t space = text.find(' ');
    program = text.substr(0, space);
    if (space != std::string::npos) arguments = text.substr(space + 1);
    source = program + ".bas";
  }
  program =
      file_name_convert(reinterpret_cast<const uint8_t*>(program.data()), int32_t(program.size()));
  source =
      file_name_convert(reinterpret_cast<const uint8_t*>(source.data()), int32_t(source.size()));

  const std::string current = platform_current_directory();
  const size_t slash = program.rfind('/');
  const bool has_directory = slash != std::string::npos;
  std::string target_dir = with_slash(current);
  if (has_directory) {
    target_dir = program.substr(0, slash + 1);
    program = program.substr(slash + 1);
    // Source shares program's directory prefix, so cutting at the same position leaves just its
    // file name.
    source = source.substr(std::min(source.size(), slash + 1));
    // The new program starts in its own folder: a relative directory would mean another place.
    if (target_dir[0] != '/') target_dir = with_slash(current) + target_dir;
  }
  const std::string own_dir = with_slash(program_folder());

  const std::string name = chain_file_name();
  // The trailing slash is dropped unless the directory is the root "/".
  const std::string handed_dir =
      target_dir.size() > 1 ? target_dir.substr(0, target_dir.size() - 1) : target_dir;
  chain_file_write(name, handed_dir);
  if (error_is_pending()) return;

  std::vector<std::string> args = split_arguments(arguments);
  // Put last so that chained_start_check finds it at the end of the new program's command line.
  args.push_back(std::string(kChainTag) + name);

  // The chain file is moved beside each program that is tried, and a start result of 0 ends this
  // program. With a directory, the target folder is tried only if that move succeeded. Without
  // one, the current directory is tried.
  std::string chain_file_at = name;
  if (has_directory && platform_file_move(name, target_dir + name) == FileFault::none) {
    chain_file_at = target_dir + name;
    if (platform_program_start(target_dir + program, args, false) == 0) end_for_chain();
  } else if (!has_directory) {
    if (platform_program_start(target_dir + program, args, false) == 0) end_for_chain();
  }

  // Skips the move when the file already sits in the runtime's folder.
  if (chain_file_at != own_dir + name &&
      platform_file_move(chain_file_at, own_dir + name) == FileFault::none) {
    chain_file_at = own_dir + name;
  }
  if (platform_program_start(own_dir + program, args, false) == 0) end_for_chain();

  // Build it from its source, when the compiler is there to do it.
  std::string compiler = own_dir + kCompilerName;
  // The runtime's folder is searched first, then the search path.
  if (!platform_is_executable(compiler)) compiler = platform_path_search(kCompilerName);
  if (!compiler.empty()) {
    // The names come from the program's data: they go to the compiler as arguments, never
    // through a shell that would run what they hold.
    run_program_value(compiler, {"-c", target_dir + source});
    if (platform_program_start(own_dir + program, args, false) == 0) end_for_chain();
  }

  // Every attempt failed: the chain file is removed from wherever it was last moved, and the name
  // is reported as not found.
  platform_file_delete(chain_file_at);
  raise_error(53);
} catch (...) {
  files_store_failed(kFileTransferExhausted);
}
