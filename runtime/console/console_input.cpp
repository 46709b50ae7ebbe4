// Reading standard input a block at a time and handing it out by lines.
#include "console/console_input.h"

#include <algorithm>
#include <cstring>

#include "console/console_terminal.h"
#include "strings/cp437.h"
#include "core/events.h"
#include "core/output_flush.h"
#include "core/run_state.h"
#include "errors/errors.h"

namespace {

constexpr size_t kBlock = 64 * 1024;
constexpr int32_t kCheckpointMs = 25;
// Bytes of one line kept at most; the rest of a longer line is read and dropped.
constexpr size_t kLineLimit = size_t(1) << 28;

struct InputState {
  uint8_t block[kBlock];
  size_t at = 0;
  size_t filled = 0;
};
InputState in;

// True when the line is complete (LF met); takes what the block holds of it.
bool take_from_block(std::string* raw) {
  const uint8_t* start = in.block + in.at;
  const size_t available = in.filled - in.at;
  const void* lf = std::memchr(start, '\n', available);
  const size_t n = lf ? size_t(static_cast<const uint8_t*>(lf) - start) : available;
  const size_t room = raw->size() < kLineLimit ? kLineLimit - raw->size() : 0;
  raw->append(reinterpret_cast<const char*>(start), std::min(n, room));
  in.at += n + (lf ? 1 : 0);
  return lf != nullptr;
}

}  // namespace

ConsoleLine console_line_read(std::string* line) {
  // Whoever feeds standard input may be waiting for what the program wrote to its files.
  output_flush();
  std::string raw;
  bool any = false;
  const int fd = terminal_in_fd();
  for (;;) {
    if (in.at < in.filled) {
      any = true;
      if (take_from_block(&raw)) break;
      continue;
    }
    const TerminalWait w = terminal_wait_input(fd, kCheckpointMs);
    if (w == TerminalWait::timeout) {
      if (attention_pending.load(kRelaxed) != 0 || error_is_pending()) check_statement(0);
      continue;
    }
    const int64_t n = w == TerminalWait::closed ? -1 : terminal_read(fd, in.block, kBlock);
    if (n == -2) continue;
    if (n <= 0) {
      if (!any) return ConsoleLine::end;
      break;
    }
    in.at = 0;
    in.filled = size_t(n);
  }
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  cp437_from_utf8(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), line);
  return ConsoleLine::ok;
}

void console_input_reset() {
  in.at = 0;
  in.filled = 0;
}

bool console_input_is_terminal() {
  return terminal_is_tty(terminal_in_fd());
}
