// A program logic for the end-to-end tests, on the real runtime and window. The first argument
// names the scene:
//   screens        start-up screen, mode 12 after a key, then statements until closed
//   prompt         mode 12 lines, then the end prompt
//   error          error 9 at statement 60; after Yes a line and the end prompt
//   handles-close  the program takes close requests and counts them in the title; a key ends it
//   quit           ends the run by itself once the window shows a frame
//   keys           shows every key read in the title (character byte, or 0:scan)
//   fatal          an exhausted store: the fatal box, then the end of the process
//   resize         the start-up screen in a window the user may resize, keeping proportions
//   file PATH      prints numbered lines to the file PATH, one per statement, until ended
//   stuck          never reaches a checkpoint, so an orderly end waits for it for good
#include <cstdio>
#include <cstring>
#include <string>

#include "core/events.h"
#include "core/run_state.h"
#include "display/frame_ring.h"
#include "display/window.h"
#include "errors/errors.h"
#include "files/file_statements.h"
#include "files/file_text.h"
#include "input/key_ring.h"
#include "platform/sleep.h"
#include "process/program_end.h"
#include "process/runtime_main.h"
#include "scenes.h"
#include "screen/text_output.h"
#include "strings/string_store.h"

namespace {

std::string scene;
std::string file_path;
uint32_t statement_mark = 0;

// One statement boundary of the program logic.
void statement_end(int32_t line) {
  release_temps(statement_mark, 0);
  if (attention_pending.load(kRelaxed)) check_statement(line);
}

bool key_pressed() {
  return read_key()->length != 0;
}

void title(const std::string& text) {
  window_title_set(string_literal(text.data(), uint32_t(text.size())));
}

void run_scene() {
  statement_mark = temp_mark();
  if (scene == "screens") {
    draw_start_scene();
    while (!key_pressed()) statement_end(1);
    draw_game_scene();
    for (;;) {
      platform_sleep(1);
      statement_end(2);
    }
  }
  title("e2e " + scene);
  if (scene == "prompt") {
    draw_game_scene();
    end_program();
  }
  if (scene == "error") {
    draw_game_scene();
    raise_error(9);
    statement_end(60);
    print_string(string_literal_z("continued"), 1);
    end_program();
  }
  if (scene == "handles-close") {
    close_request_take();
    draw_game_scene();
    int32_t closes = 0;
    while (!key_pressed()) {
      if (close_request_take() & 1) title("e2e handles-close " + std::to_string(++closes));
      platform_sleep(1);
      statement_end(3);
    }
    end_program();
  }
  if (scene == "quit") {
    draw_game_scene();
    // Ends while the window thread is busy in the toolkit, as soon as it has shown a frame.
    while (window_created.load() == 0 || newest_slot.load() == 0 ||
           !FrameRing[newest_slot.load()].shown.load()) {
      platform_sleep(1);
    }
    program_ended.store(1);
    park_program_thread();
  }
  if (scene == "keys") {
    draw_game_scene();
    std::string keys = "e2e keys";
    for (;;) {
      StringDesc* key = read_key();
      if (key->length == 1) keys += " " + std::to_string(key->text[0]);
      if (key->length == 2) keys += " 0:" + std::to_string(key->text[1]);
      if (key->length != 0) title(keys);
      platform_sleep(1);
      statement_end(4);
    }
  }
  if (scene == "fatal") {
    draw_game_scene();
    raise_error(512);
  }
  if (scene == "resize") {
    resize_mode_set(1, 1);
    draw_start_scene();
    for (;;) {
      platform_sleep(1);
      statement_end(5);
    }
  }
  if (scene == "file") {
    draw_game_scene();
    file_open(string_literal(file_path.data(), uint32_t(file_path.size())), kOpenOutput, 0, 0, 1, 0,
              false);
    statement_end(6);
    for (int32_t n = 1;; ++n) {
      const std::string line = "line " + std::to_string(n);
      file_print(1, string_literal(line.data(), uint32_t(line.size())), false, false, true);
      platform_sleep(1);
      statement_end(7);
    }
  }
  if (scene == "stuck") {
    draw_game_scene();
    for (;;) platform_sleep(1);
  }
  std::fprintf(stderr, "unknown scene %s\n", scene.c_str());
  program_ended.store(1);
  park_program_thread();
}

}  // namespace

int main(int argc, char** argv) {
  scene = argc > 1 ? argv[1] : "";
  file_path = argc > 2 ? argv[2] : "";
  return runtime_main(argc, argv, run_scene);
}
