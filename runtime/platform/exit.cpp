// Process end shared by the orderly shutdown and the fatal errors.
#include "platform/exit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kMaxHooks = 8;
std::atomic<void (*)()> hooks[kMaxHooks];
std::atomic<int> hook_count{0};
}  // namespace

void platform_exit_hook_add(void (*hook)()) {
  int slot = hook_count.fetch_add(1);
  if (slot < kMaxHooks) hooks[slot].store(hook);
}

void platform_exit(int status) {
  int n = hook_count.load();
  for (int i = 0; i < n && i < kMaxHooks; ++i) {
    if (auto hook = hooks[i].load()) hook();
  }
  std::fflush(nullptr);
  std::quick_exit(status);
}
