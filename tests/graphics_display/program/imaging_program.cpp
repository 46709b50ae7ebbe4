// Draws the imaging display test's picture in the real window and waits until it is closed.
#include "core/events.h"
#include "core/run_state.h"
#include "imaging_scene.h"
#include "platform/sleep.h"
#include "process/runtime_main.h"
#include "strings/string_store.h"

namespace {

void run() {
  draw_imaging_scene();
  const uint32_t mark = temp_mark();
  for (;;) {
    platform_sleep(1);
    release_temps(mark, 0);
    if (attention_pending.load(kRelaxed)) check_statement(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return runtime_main(argc, argv, run);
}
