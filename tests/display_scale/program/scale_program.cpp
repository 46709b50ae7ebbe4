// A program logic for the scaled-window tests, on the real runtime and window. The first
// argument names the scene:
//   mouse   mode 12; each press of the left button shows its position in the title
//           ("scale mouse X Y"); a key goes to the end prompt
#include <cstdio>
#include <string>

#include "core/events.h"
#include "core/run_state.h"
#include "display/window.h"
#include "input/key_ring.h"
#include "input/mouse.h"
#include "platform/sleep.h"
#include "process/program_end.h"
#include "process/runtime_main.h"
#include "program/scenes.h"
#include "strings/string_store.h"

namespace {

std::string scene;
uint32_t statement_mark = 0;

void statement_end(int32_t line) {
  release_temps(statement_mark, 0);
  if (attention_pending.load(kRelaxed)) check_statement(line);
}

void title(const std::string& text) {
  window_title_set(string_literal(text.data(), uint32_t(text.size())));
}

void run_scene() {
  statement_mark = temp_mark();
  if (scene == "mouse") {
    draw_game_scene();
    title("scale mouse");
    uint32_t held = 0;
    while (read_key()->length == 0) {
      MouseMessage m;
      while (mouse_next_message(&m)) {
        if ((m.buttons & 1) && !(held & 1)) {
          title("scale mouse " + std::to_string(m.x) + " " + std::to_string(m.y));
        }
        held = m.buttons;
      }
      platform_sleep(1);
      statement_end(1);
    }
    end_program();
  }
  std::fprintf(stderr, "unknown scene %s\n", scene.c_str());
  program_ended.store(1);
  park_program_thread();
}

}  // namespace

int main(int argc, char** argv) {
  scene = argc > 1 ? argv[1] : "";
  return runtime_main(argc, argv, run_scene);
}
