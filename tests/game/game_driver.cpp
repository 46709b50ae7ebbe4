// The in-process game driver.
#include "game/game_driver.h"

#include <array>
#include <map>

#include "core/events.h"
#include "core/run_state.h"
#include "display/frame_build.h"
#include "display/frame_ring.h"
#include "errors/errors.h"
#include "game.h"
#include "input/key_ring.h"
#include "input/window_keys.h"
#include "numbers/timing.h"
#include "platform/clock.h"
#include "platform/key_state.h"
#include "platform/sleep.h"
#include "platform/thread.h"
#include "process/runtime_main.h"
#include "screen/fonts.h"

namespace {

// A text cell is 8 by 16 pixels, so a frame has height/16 rows and width/8 columns.
constexpr int32_t kGlyphWidth = 8;
constexpr int32_t kGlyphHeight = 16;
constexpr int32_t kCountdownRow = 2;

using GlyphRows = std::array<uint8_t, kGlyphHeight>;

// Glyph patterns to characters; where glyphs look alike the printable ASCII one wins.
const std::map<GlyphRows, char>& glyph_index() {
  // Built once, on first use. emplace keeps the first entry for a key, so adding printable ASCII
  // first lets those characters win over any other code with the same bitmap. The second loop
  // fills in the remaining codes.
  static const std::map<GlyphRows, char> index = [] {
    std::map<GlyphRows, char> m;
    auto add = [&m](int code) {
      GlyphRows rows;
      for (int r = 0; r < kGlyphHeight; ++r) rows[r] = kGlyphBits8x16[code * kGlyphHeight + r];
      m.emplace(rows, static_cast<char>(code));
    };
    for (int code = 32; code < 127; ++code) add(code);
    for (int code = 0; code < 256; ++code) add(code);
    return m;
  }();
  return index;
}

// The constructor installs this through platform_key_state_set_for_test, and the destructor
// withdraws it.
const PlatformKeyState kNoLockKeys;

}  // namespace

std::string FrameText::row(int32_t r) const {
  if (r < 1 || r > rows) return "";
  std::string s = text[r - 1];
  // For an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

uint32_t FrameText::colour(int32_t r, int32_t c) const {
  // Cells outside the frame read as black, the same as an empty cell.
  if (r < 1 || r > rows || c < 1 || c > cols) return kFrameBlack;
  return ink[r - 1][c - 1];
}

std::string FrameText::dump() const {
  std::string out;
  for (int32_t r = 1; r <= rows; ++r) {
    // Row numbers are padded to two columns so the bars line up.
    out += std::string(r < 10 ? " " : "") + std::to_string(r) + "|" + text[r - 1] + "|\n";
  }
  return out;
}

// Integer division drops any partial cell at the right or bottom edge.
FrameText frame_to_text(const uint32_t* pixels, int32_t width, int32_t height) {
  FrameText f;
  f.rows = height / kGlyphHeight;
  f.cols = width / kGlyphWidth;
  f.text.assign(f.rows, std::string(f.cols, ' '));
  f.ink.assign(f.rows, std::vector<uint32_t>(f.cols, kFrameBlack));
  const auto& index = glyph_index();
  for (int32_t row = 0; row < f.rows; ++row) {
    for (int32_t col = 0; col < f.cols; ++col) {
      GlyphRows bits{};
      uint32_t ink = kFrameBlack;
      for (int32_t y = 0; y < kGlyphHeight; ++y) {
        const uint32_t* line = pixels + size_t(row * kGlyphHeight + y) * width + col * kGlyphWidth;
        for (int32_t x = 0; x < kGlyphWidth; ++x) {
          // Any non-black pixel sets its bit, with the leftmost pixel in bit 7. The cell's ink is
          // the last such pixel met, scanning top to bottom and left to right.
          if (line[x] != kFrameBlack) {
            bits[y] |= uint8_t(0x80 >> x);
            ink = line[x];
          }
        }
      }
      const auto it = index.find(bits);
      // A pattern that matches no glyph, such as a cell caught mid-draw, reads as '?'.
      f.text[row][col] = it == index.end() ? '?' : it->second;
      f.ink[row][col] = ink;
    }
  }
  return f;
}

GameDriver::GameDriver() {
  // Every box is recorded; while the driver stops a running game it answers No, which parks
  // the program thread.
  message_box_set_answerer([this](const MessageBoxRequest& r) {
    // Boxes answered No are not recorded.
    if (answer_no_.load()) return MessageAnswer::no;
    std::function<void()> action;
    {
      std::lock_guard lock(boxes_mutex_);
      boxes_.push_back(std::string(r.caption) + ": " + r.text);
      // The swap empties the stored action under the same lock, so a queued action runs at most
      // once. It runs outside the lock, on the thread that raised the box.
      action.swap(program_thread_action_);
    }
    if (action) action();
    return MessageAnswer::yes;
  });

  // All runtime setup happens before platform_thread_start runs the game.
  run_state_reset();
  platform_key_state_set_for_test(&kNoLockKeys);
  runtime_prepare(0, nullptr);
  sleep_wake.store(0);
  limit_last = 0;

  pump_ = std::thread([this] { pump(); });
  // The builder runs beside the program from now on, so screen changes hold it.
  threads_started.store(1);
  platform_thread_start(run_game);
}

GameDriver::~GameDriver() {
  // A game still running is stopped: the end prompt takes a key, anywhere else an error that is
  // answered No parks the program thread.
  answer_no_.store(true);
  for (int attempt = 0; attempt < 50 && !game_parked(); ++attempt) {
    if (program_thread_parked.load() != 0) {
      press(' ');
    } else if (!error_is_pending()) {
      raise_error(5);
    }
    wait_until_parked(std::chrono::milliseconds(200));
  }
  stop_.store(true);
  pump_.join();
  threads_started.store(0);
  message_box_set_answerer({});
  platform_key_state_set_for_test(nullptr);
}

void GameDriver::pump() {
  // Polls every 2 ms until the destructor sets stop_.
  while (!stop_.load()) {
    // Acquire: the program thread built the frames of manual display before it switched back.
    if (auto_display.load(std::memory_order_acquire) != 0) build_frame();
    take_newest_frame();
    platform_sleep(2);
  }
}

void GameDriver::take_newest_frame() {
  const int32_t slot = newest_slot.load(std::memory_order_acquire);
  // Slot 0 means there is no frame yet. A slot already taken is skipped, so each frame is decoded
  // only once.
  if (slot == 0 || slot == last_slot_) return;
  FrameSlot& s = FrameRing[slot];
  const uint32_t* pixels = s.pixels.load(kRelaxed);
  const int32_t width = s.width.load(kRelaxed);
  const int32_t height = s.height.load(kRelaxed);
  if (!pixels || width <= 0 || height <= 0) return;
  // The frame is decoded and its pixels copied before the slot is marked shown and older slots
  // superseded. The copy is what frame_pixels returns.
  FrameText f = frame_to_text(pixels, width, height);
  std::vector<uint32_t> copy(pixels, pixels + size_t(width) * height);
  s.shown.store(1, kRelaxed);
  last_slot_ = slot;
  frame_ring_supersede_older();
  std::lock_guard lock(mutex_);
  // serial is one more than the serial of the frame it replaces.
  f.serial = latest_.serial + 1;
  if (f.rows >= kCountdownRow) {
    // The frame builder reads the page while the prompt redraws it, so a frame may catch the
    // countdown mid-draw: a cell that matches no glyph reads as '?'. Only whole rows count.
    const std::string countdown = f.row(kCountdownRow);
    const bool whole = countdown.find('?') == std::string::npos;
    // A text is added only if it differs from the last one recorded, so a countdown that returns
    // after a different one is recorded again.
    if (!countdown.empty() && whole && (countdowns_.empty() || countdowns_.back() != countdown)) {
      countdowns_.push_back(countdown);
    }
  }
  latest_ = std::move(f);
  latest_pixels_ = std::move(copy);
}

void GameDriver::press(unsigned char character) {
  on_char_key(character, true, 0);
  on_char_key(character, false, 0);
}

void GameDriver::type(const std::string& keys) {
  for (char c : keys) press(static_cast<unsigned char>(c));
}

void GameDriver::advance_clock_ms(int64_t ms) {
  platform_clock_advance(ms);
}

FrameText GameDriver::screen() {
  std::lock_guard lock(mutex_);
  return latest_;
}

std::vector<uint32_t> GameDriver::frame_pixels() {
  std::lock_guard lock(mutex_);
  return latest_pixels_;
}

bool GameDriver::wait_for(const std::function<bool(const FrameText&)>& pred,
                          std::chrono::milliseconds limit) {
  // The predicate is tested before the deadline, so it is checked at least once, even with a zero
  // limit.
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (pred(screen())) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    platform_sleep(2);
  }
}

bool GameDriver::wait_for_row(int32_t r, const std::string& text) {
  return wait_for([&](const FrameText& f) { return f.row(r) == text; });
}

int32_t GameDriver::prompt_row(const FrameText& f) {
  // The scan runs from the bottom, so the lowest row that starts with '>' wins.
  for (int32_t r = f.rows; r >= 1; --r) {
    if (f.row(r).rfind(">", 0) == 0) return r;
  }
  return 0;
}

bool fresh_prompt(const FrameText& f) {
  const int32_t r = GameDriver::prompt_row(f);
  // row() trims trailing blanks, so an empty prompt "> " reads as ">". A blank row 2 means no
  // countdown is drawn.
  return r != 0 && f.row(r) == ">" && !f.row(kCountdownRow).empty();
}

bool GameDriver::wait_for_prompt_within(std::chrono::milliseconds limit) {
  return wait_for(fresh_prompt, limit);
}

// Backspace (8) removes the last echoed character, if there is one. Lower-case letters become
// upper case by subtracting 32, spaces stay, and digits and punctuation are dropped. For example,
// "nor" gives "NOR" and " Exit " gives " EXIT ".
std::string GameDriver::echo_of(const std::string& keys) {
  std::string echo;
  for (char c : keys) {
    if (c == 8) {
      if (!echo.empty()) echo.pop_back();
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ') {
      echo += static_cast<char>(c >= 'a' ? c - 32 : c);
    }
  }
  return echo;
}

bool GameDriver::submit(const std::string& keys) {
  if (!wait_for_prompt()) return false;
  type(keys);
  std::string shown = "> " + echo_of(keys);
  // Trailing blanks are removed because row() drops them too: for " Exit " the prompt row must
  // read ">  EXIT".
  shown.erase(shown.find_last_not_of(' ') + 1);
  const bool echoed = wait_for([&](const FrameText& f) {
    const int32_t r = prompt_row(f);
    return r != 0 && f.row(r) == shown;
  });
  // Enter is pressed even if the echo never appeared; the result only reports whether it did.
  enter();
  return echoed;
}

bool GameDriver::command(const std::string& keys) {
  return submit(keys) && wait_for_prompt();
}

std::vector<std::string> GameDriver::countdowns_seen() {
  std::lock_guard lock(mutex_);
  return countdowns_;
}

bool GameDriver::game_parked() const {
  // Bit 0 of thread_exit_bits marks the program thread as parked.
  return (thread_exit_bits.load() & 1) != 0;
}

bool GameDriver::wait_until_parked(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!game_parked()) {
    if (std::chrono::steady_clock::now() > until) return false;
    platform_sleep(2);
  }
  return true;
}

std::vector<std::string> GameDriver::boxes() {
  std::lock_guard lock(boxes_mutex_);
  return boxes_;
}

bool GameDriver::wait_until_keys_taken() {
  // Polls every 1 ms, for up to 20 seconds, until the head and tail of the key ring meet.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (key_ring_head() != key_ring_tail()) {
    if (std::chrono::steady_clock::now() > until) return false;
    platform_sleep(1);
  }
  return true;
}

bool GameDriver::wait_until_sleeping() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The sleep counts as begun once sleep_wake reads 0. The same 20-second limit applies.
  while (sleep_wake.load() != 0) {
    if (std::chrono::steady_clock::now() > until) return false;
    platform_sleep(1);
  }
  return true;
}

bool GameDriver::leave_screen() {
  const std::string top = screen().row(1);
  // Up to 10 presses, each given one second to change row 1 after the earlier keys are taken.
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (!wait_until_keys_taken()) return false;
    press('k');
    if (wait_for([&](const FrameText& f) { return f.row(1) != top; },
                 std::chrono::milliseconds(1000))) {
      return true;
    }
  }
  return false;
}

bool GameDriver::end_run() {
  // Up to 10 presses, each followed by a wait of up to one second for the park.
  for (int attempt = 0; attempt < 10 && !game_parked(); ++attempt) {
    press('k');
    wait_until_parked(std::chrono::milliseconds(1000));
  }
  return game_parked();
}

void GameDriver::run_on_program_thread(std::function<void()> action) {
  {
    std::lock_guard lock(boxes_mutex_);
    program_thread_action_ = std::move(action);
  }
  raise_error(5);
}
