// The registered flush of held-back output.
#include "core/output_flush.h"

#include <atomic>

#include "platform/x_connection.h"

namespace {
std::atomic<void (*)()> flush_hook{nullptr};
}  // namespace

void output_flush_hook_set(void (*flush)()) {
  flush_hook.store(flush, std::memory_order_release);
  // A lost display ends the process at once; what the files hold back still reaches them.
  platform_x_lost_flush_set(flush);
}

void output_flush() {
  if (void (*flush)() = flush_hook.load(std::memory_order_acquire)) flush();
}
