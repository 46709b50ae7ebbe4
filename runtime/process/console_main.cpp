// runtime_main_console: start-up without the window.
#include "process/console_main.h"

#include "console/console.h"
#include "platform/sleep.h"
#include "process/runtime_main.h"

int runtime_main_console(int argc, char** argv, ProgramEntry entry) {
  runtime_prepare(argc, argv);
  console_only_start();
  threads_start(entry);
  // The main thread has no window to run; the frame thread ends the process.
  platform_sleep_forever();
}
