// The console's output buffer, the code page 437 to UTF-8 translation and the colour sequences.
#include "console/console_output.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/console_terminal.h"
#include "strings/cp437.h"
#include "core/run_state.h"
#include "core/thread_roles.h"
#include "platform/clock.h"
#include "screen/image.h"

namespace {

constexpr size_t kBufferSize = 64 * 1024;
// Into a pipe or a file, a line end writes the buffer when it has held text this long: a reader
// at the other end sees progress, and a program printing many lines still writes in blocks.
constexpr uint32_t kFlushAfterMs = 50;
constexpr uint32_t kDefaultFg = 7;
constexpr uint32_t kDefaultBg = 0;
// ANSI colour numbers of the eight CGA colours (black, blue, green, cyan, red, magenta, brown,
// grey in the CGA's order).
constexpr uint8_t kAnsiOfCga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct OutputState {
  bool checked = false;  // terminal looked at
  bool terminal = false;
  bool broken = false;
  int64_t column = 1;
  uint32_t fg = kDefaultFg;  // colours the terminal shows now
  uint32_t bg = kDefaultBg;
  uint32_t held_since_ms = 0;  // when the buffer last went from empty to holding text
  size_t used = 0;
  uint8_t buffer[kBufferSize];
};
OutputState out;

void check_terminal() {
  if (out.checked) return;
  out.checked = true;
  out.terminal = terminal_is_tty(terminal_out_fd());
}

// Standard output is gone. A run with the console alone ends quietly, as a program in a
// pipeline does when its reader has left; beside a window the text is dropped.
void output_gone() {
  out.broken = true;
  out.used = 0;
  if (console_only() && thread_role() == ThreadRole::program) {
    program_end_request();
    park_program_thread();
  }
}

void write_out(const void* data, size_t length) {
  if (out.broken) return;
  if (!terminal_write(terminal_out_fd(), data, length)) output_gone();
}

void append(const void* data, size_t length) {
  if (out.used + length > kBufferSize) {
    console_flush();
    if (length > kBufferSize) {
      write_out(data, length);
      return;
    }
  }
  if (out.used == 0) out.held_since_ms = platform_clock_ms();
  std::memcpy(out.buffer + out.used, data, length);
  out.used += length;
}

void append_text(const char* text) {
  append(text, std::strlen(text));
}

void colours_follow(const Image* img) {
  const uint32_t fg = img->fg & 31;
  const uint32_t bg = img->bg & 15;
  if (fg == out.fg && bg == out.bg) return;
  out.fg = fg;
  out.bg = bg;
  if (fg == kDefaultFg && bg == kDefaultBg) {
    // The console's start colours stand for the terminal's own.
    append_text("\x1b[0m");
    return;
  }
  const uint32_t f = fg & 15;
  const int fg_code = (f >= 8 ? 90 : 30) + kAnsiOfCga[f & 7];
  const int bg_code = (bg >= 8 ? 100 : 40) + kAnsiOfCga[bg & 7];
  char sgr[32];
  const int n =
      std::snprintf(sgr, sizeof sgr, "\x1b[0;%s%d;%dm", fg >= 16 ? "5;" : "", fg_code, bg_code);
  append(sgr, size_t(n));
}

void line_break() {
  append("\n", 1);
  out.column = 1;
  if (out.terminal || platform_clock_ms() - out.held_since_ms >= kFlushAfterMs) console_flush();
}

void glyph(uint8_t ch) {
  const Utf8Char& c = kCp437Utf8[ch];
  append(c.bytes, c.length);
  ++out.column;
}

// A cursor sequence on a terminal; nothing in a pipe or file.
void cursor_sequence(const char* sequence) {
  if (out.terminal) append_text(sequence);
}

void control(uint8_t ch) {
  switch (ch) {
    case 7:
      cursor_sequence("\a");
      return;
    case 9:
      // Spaces up to the next column 8k + 1, at least one, as on the screen.
      for (bool again = true; again;) {
        again = (out.column & 7) != 0;
        append(" ", 1);
        ++out.column;
      }
      return;
    case 10:
    case 13:
      line_break();
      return;
    case 11:
      cursor_sequence("\x1b[H");
      out.column = 1;
      return;
    case 12:
      cursor_sequence("\x1b[H\x1b[2J");
      out.column = 1;
      return;
    case 28:
      cursor_sequence("\x1b[C");
      ++out.column;
      return;
    case 29:
      cursor_sequence("\x1b[D");
      if (out.column > 1) --out.column;
      return;
    case 30:
      cursor_sequence("\x1b[A");
      return;
    case 31:
      cursor_sequence("\x1b[B");
      return;
    default:
      glyph(ch);
      return;
  }
}

bool is_control(uint8_t ch) {
  return ch == 7 || ch == 9 || (ch >= 10 && ch <= 13) || (ch >= 28 && ch <= 31);
}

}  // namespace

void console_print(Image* img, const uint8_t* text, int32_t length, int32_t line_end) {
  check_terminal();
  if (out.broken) return;
  if (out.terminal) colours_follow(img);
  int32_t i = 0;
  while (i < length) {
    // Printable ASCII goes across in runs.
    int32_t j = i;
    while (j < length && text[j] >= 32 && text[j] < 127) ++j;
    if (j > i) {
      append(text + i, size_t(j - i));
      out.column += j - i;
      i = j;
      continue;
    }
    const uint8_t ch = text[i++];
    if (is_control(ch)) {
      control(ch);
    } else {
      glyph(ch);
    }
  }
  if (line_end) line_break();
  if (out.terminal) console_flush();
  img->cursor_col = int16_t(out.column < 1 ? 1 : out.column > img->width ? img->width : out.column);
}

void console_flush() {
  if (out.used == 0) return;
  const size_t n = out.used;
  out.used = 0;
  write_out(out.buffer, n);
}

void console_write_raw(const char* bytes, size_t length) {
  check_terminal();
  append(bytes, length);
  console_flush();
}

int64_t console_column() {
  return out.column;
}

void console_column_reset() {
  out.column = 1;
}

void console_column_set(int64_t column) {
  out.column = column < 1 ? 1 : column;
}

bool console_output_is_terminal() {
  check_terminal();
  return out.terminal;
}

bool console_output_broken() {
  return out.broken;
}

void console_output_finish() {
  if (out.terminal && (out.fg != kDefaultFg || out.bg != kDefaultBg)) {
    out.fg = kDefaultFg;
    out.bg = kDefaultBg;
    append_text("\x1b[0m");
  }
  console_flush();
}

void console_output_reset() {
  out.checked = false;
  out.terminal = false;
  out.broken = false;
  out.column = 1;
  out.fg = kDefaultFg;
  out.bg = kDefaultBg;
  out.used = 0;
}
