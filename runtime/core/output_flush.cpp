// The registered flushes of held-back output.
#include "core/output_flush.h"

#include <atomic>

#include "platform/x_connection.h"

namespace {

constexpr int kFlushHooks = 4;
std::atomic<void (*)()> flush_hooks[kFlushHooks];

}  // namespace

void output_flush_hook_add(void (*flush)()) {
  if (flush == nullptr) return;
  for (auto& hook : flush_hooks) {
    if (hook.load(std::memory_order_acquire) == flush) return;
  }
  for (auto& hook : flush_hooks) {
    void (*empty)() = nullptr;
    if (hook.compare_exchange_strong(empty, flush, std::memory_order_acq_rel)) break;
  }
  // A lost display ends the process at once; what the layers hold back still reaches its place.
  platform_x_lost_flush_set(output_flush);
}

void output_flush_hook_remove(void (*flush)()) {
  for (auto& hook : flush_hooks) {
    void (*expected)() = flush;
    hook.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
  }
}

void output_flush() {
  for (auto& hook : flush_hooks) {
    if (void (*flush)() = hook.load(std::memory_order_acquire)) flush();
  }
}
