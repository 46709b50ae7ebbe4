// runtime_main and the start-up sequence it runs before the threads and the window.
#include "core/runtime_main.h"

#include <cstring>

#include "core/conv_memory.h"
#include "core/events.h"
#include "display/frame_build.h"
#include "display/frame_ring.h"
#include "display/window.h"
#include "errors/errors.h"
#include "input/input_init.h"
#include "net/net_handles.h"
#include "numbers/timing.h"
#include "platform/directory.h"
#include "platform/process.h"
#include "screen/screen_init.h"
#include "strings/string_store.h"

StringDesc* command_line_text = nullptr;

namespace {

void command_line_build(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  command_line_text = string_new(uint32_t(text.size()), false);
  if (!text.empty()) std::memcpy(command_line_text->text, text.data(), text.size());
}

}  // namespace

std::string executable_folder(const std::string& path) {
  // Backslashes and colons are ordinary characters of a file name here.
  const size_t at = path.rfind('/');
  if (at == std::string::npos) return path;
  return at == 0 ? "/" : path.substr(0, at);
}

void runtime_prepare(int argc, char** argv) {
  net_init();
  frame_ring_reset();
  frame_build_reset();
  events_preset();
  // A failing change of directory leaves the current one.
  if (argv) platform_change_directory(executable_folder(platform_executable_path()));
  conv_memory_reset();
  strings_init();
  command_line_build(argv ? argc : 0, argv);
  clocks_align();
  input_init();
  // Font metrics and the image table come with the rest of the screen: nothing before this
  // step reads them.
  screen_init();
}

int runtime_main(int argc, char** argv, ProgramEntry entry) {
  window_system_prepare();
  runtime_prepare(argc, argv);
  threads_start(entry);
  window_run(&argc, argv);
}

StringDesc* command_line_get() {
  if (error_is_pending()) return string_new(0, true);
  StringDesc* copy = string_new(uint32_t(command_line_text->length), true);
  if (command_line_text->length > 0) {
    std::memcpy(copy->text, command_line_text->text, size_t(command_line_text->length));
  }
  return copy;
}
