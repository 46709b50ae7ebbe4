// Plays the game in process: the game on its own program thread, keys pressed through the
// window's entry points, the clock moved through its seam, and what the window would show read
// back from the newest frame as text and colours.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_box.h"

// The colours of the game's palette that it prints in, as frames show them.
constexpr uint32_t kFrameBlack = 0xFF000000;
constexpr uint32_t kFrameGreen = 0xFF00AA00;      // colour 2
constexpr uint32_t kFrameLightGrey = 0xFFAAAAAA;  // colour 7

// One presented frame of the 80 x 30 text grid: the character of every cell, matched against
// the 8 x 16 glyphs, and the colour its glyph is drawn in (black for an empty cell).
struct FrameText {
  int32_t rows = 0;
  int32_t cols = 0;
  std::vector<std::string> text;  // rows top first
  std::vector<std::vector<uint32_t>> ink;
  uint64_t serial = 0;  // counts the frames the driver has taken

  // Row r (1-based) with its trailing blanks removed; "" beyond the frame.
  std::string row(int32_t r) const;
  // The colour of the cell at row r, column c (1-based).
  uint32_t colour(int32_t r, int32_t c) const;
  // Every row, numbered, for failure messages.
  std::string dump() const;
};

// Decodes a 32-bit frame into text, cell by cell.
FrameText frame_to_text(const uint32_t* pixels, int32_t width, int32_t height);

// True for the prompt of a turn with nothing typed yet and the countdown running.
bool fresh_prompt(const FrameText& f);

class GameDriver {
 public:
  // A fresh runtime, the frame builder standing in for the frame thread, and the game started.
  GameDriver();
  // Parks the game's thread if it still runs, then stops the frame builder.
  ~GameDriver();

  // Presses and releases one character key, as the window's keyboard callbacks do.
  void press(unsigned char character);
  // Presses the characters in turn.
  void type(const std::string& keys);
  void enter() { press('\r'); }
  void backspace() { press(8); }

  // Leaves a screen that waits for a fresh key: once the game has taken the keys already
  // typed, presses one and waits for row 1 to change. A press that lands while the game is still
  // dropping the earlier keys is dropped with them, so an unanswered press is repeated.
  bool leave_screen();
  // Waits until the game has taken every key from the key ring.
  bool wait_until_keys_taken();
  // Waits until a sleep that a key press ends has begun.
  bool wait_until_sleeping();

  // Answers the end prompt: presses a key until the program thread parks (a press that lands
  // while the prompt still drops earlier keys is dropped with them). True once parked.
  bool end_run();

  // Moves the runtime's clock forward.
  void advance_clock_ms(int64_t ms);

  // The newest frame presented so far, as text and as its pixels (0xAARRGGBB, rows top first).
  FrameText screen();
  std::vector<uint32_t> frame_pixels();
  // Polls the newest frame until pred holds; false after the time limit.
  bool wait_for(const std::function<bool(const FrameText&)>& pred,
                std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Waits until row r reads exactly text (trailing blanks ignored).
  bool wait_for_row(int32_t r, const std::string& text);
  // Waits for the prompt of a turn with nothing typed yet and the countdown running.
  bool wait_for_prompt() { return wait_for_prompt_within(std::chrono::seconds(20)); }
  bool wait_for_prompt_within(std::chrono::milliseconds limit);
  // At a fresh prompt: types the keys, waits until the prompt echoes what they type (letters
  // upper-cased, Backspace applied, anything else dropped), then presses Enter.
  bool submit(const std::string& keys);
  // submit, then waits for the next fresh prompt.
  bool command(const std::string& keys);
  // The echo a sequence of keys should leave at the prompt.
  static std::string echo_of(const std::string& keys);

  // The row the prompt "> " stands on in a frame, 0 when there is none.
  static int32_t prompt_row(const FrameText& f);

  // Every distinct countdown text seen on row 2 while frames were taken.
  std::vector<std::string> countdowns_seen();

  // True once the program thread has parked for good (the run ended).
  bool game_parked() const;
  // Waits until the program thread has parked.
  bool wait_until_parked(std::chrono::milliseconds limit = std::chrono::seconds(20));

  // Runs an action on the program thread: raises error 5, and when the game reports it at its
  // next checkpoint, the answer runs the action before it lets the game go on.
  void run_on_program_thread(std::function<void()> action);

  // Texts of the message boxes the run has shown (runtime errors).
  std::vector<std::string> boxes();

 private:
  void pump();
  void take_newest_frame();

  std::mutex boxes_mutex_;
  std::vector<std::string> boxes_;
  std::atomic<bool> answer_no_{false};
  std::function<void()> program_thread_action_;
  std::atomic<bool> stop_{false};
  std::thread pump_;
  std::mutex mutex_;
  FrameText latest_;
  std::vector<uint32_t> latest_pixels_;
  int32_t last_slot_ = 0;
  std::vector<std::string> countdowns_;
};
