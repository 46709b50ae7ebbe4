// runtime_main and the start-up sequence it runs before the threads and the window.
#include "process/runtime_main.h"

#include <algorithm>

#include "core/conv_memory.h"
#include "core/events.h"
#include "devices/devices.h"
#include "display/frame_build.h"
#include "display/frame_ring.h"
#include "display/window.h"
#include "errors/errors.h"
#include "files/command_line.h"
#include "input/input_init.h"
#include "machine/machine.h"
#include "memory/conv_access.h"
#include "net/net_handles.h"
#include "numbers/timing.h"
#include "platform/directory.h"
#include "platform/process.h"
#include "printer/printer.h"
#include "screen/screen_init.h"
#include "strings/string_store.h"

namespace {

// The mouse driver of the machine code asks where a window pixel lies on the frame.
void window_to_frame(int32_t* x, int32_t* y) {
  const auto& m = MouseMapping;
  const int32_t dx =
      std::clamp(*x + m.map_offset_x.load(kRelaxed), 0, std::max(0, m.map_limit_x.load(kRelaxed)));
  const int32_t dy =
      std::clamp(*y + m.map_offset_y.load(kRelaxed), 0, std::max(0, m.map_limit_y.load(kRelaxed)));
  *x = int32_t(float(dx) * m.map_scale_x.load(kRelaxed));
  *y = int32_t(float(dy) * m.map_scale_y.load(kRelaxed));
}

}  // namespace

void runtime_prepare(int argc, char** argv) {
  errors_init();
  net_init();
  frame_ring_reset();
  frame_build_reset();
  events_preset();
  machine_init();
  machine_window_mapping_set(window_to_frame);
  // A failing change of directory leaves the current one.
  if (argv) platform_change_directory(platform_folder_of(platform_executable_path()));
  conv_memory_reset();
  strings_init();
  command_line_build(argc, argv);
  clocks_align();
  input_init();
  // Font metrics and the image table come with the rest of the screen: nothing before this
  // step reads them.
  screen_init();
  printer_reset();
  devices_init();
  memory_init();
}

int runtime_main(int argc, char** argv, ProgramEntry entry) {
  window_system_prepare();
  runtime_prepare(argc, argv);
  threads_start(entry);
  window_run(&argc, argv);
}
