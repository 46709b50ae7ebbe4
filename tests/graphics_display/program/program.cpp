// Draws one of the display tests' pictures in the real window (the first argument names it:
// "graphics" or "imaging") and waits until it is closed.
#include <cstring>

#include "core/events.h"
#include "core/run_state.h"
#include "imaging_scene.h"
#include "platform/sleep.h"
#include "process/runtime_main.h"
#include "scene.h"
#include "strings/string_store.h"

namespace {

void (*scene)() = draw_graphics_scene;

void run() {
  scene();
  const uint32_t mark = temp_mark();
  for (;;) {
    platform_sleep(1);
    release_temps(mark, 0);
    if (attention_pending.load(kRelaxed)) check_statement(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "imaging") == 0) scene = draw_imaging_scene;
  return runtime_main(argc, argv, run);
}
