// The fuzz targets' shared start-up and checks.
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/run_state.h"
#include "errors/errors.h"
#include "input/input_init.h"
#include "platform/key_state.h"
#include "platform/message_box.h"
#include "process/startup.h"
#include "screen/screen_init.h"
#include "strings/string_store.h"

// The static flag makes every call after the first do nothing.
void fuzz_runtime_start() {
  static bool started = false;
  if (started) return;
  started = true;
  runtime_init_headless();
  // Every box is logged. A critical one aborts, so a fatal end becomes a crash the fuzzer records.
  message_box_set_answerer([](const MessageBoxRequest& r) {
    std::fprintf(stderr, "fuzz: message box \"%s\": %s\n", r.caption, r.text);
    if (r.critical) std::abort();
    return MessageAnswer::ok;
  });
  static const PlatformKeyState all_off;
  platform_key_state_set_for_test(&all_off);
  input_init();
  screen_init();
  // mkdtemp fills in the template in place, so this static array holds the real path that the exit
  // handler removes. If mkdtemp fails, the directory stays as it was.
  static char folder[] = "/tmp/funhouse-fuzz-XXXXXX";
  if (mkdtemp(folder)) {
    std::filesystem::current_path(folder);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
  }
  // These are cleared so that nothing left from start-up is charged to the first input.
  error_pending.store(0);
  attention_pending.store(0);
}

uint32_t fuzz_statement_end() {
  release_temps(1, 0);
  attention_pending.store(0);
  // The exchange takes and clears the error in one step, so each call reports only what was raised
  // since the last one.
  return error_pending.exchange(0);
}

void fuzz_check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz: check failed: %s\n", what);
  std::abort();
}

void fuzz_check(bool ok, const std::string& what) {
  fuzz_check(ok, what.c_str());
}

std::string text_of(const StringDesc* s) {
  return std::string(reinterpret_cast<const char*>(s->text), size_t(s->length));
}

StringDesc* fuzz_string(const std::string& bytes, bool temporary) {
  StringDesc* d = string_new(uint32_t(bytes.size()), temporary);
  if (!bytes.empty()) std::memcpy(d->text, bytes.data(), bytes.size());
  return d;
}
