// Message boxes: test answerer, window dialog, or standard error.
#include "platform/message_box.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {
std::mutex answerer_mutex;
MessageBoxAnswerer answerer;
// Atomic because the backend is set and read without the mutex.
std::atomic<MessageBoxBackend> backend{nullptr};
}  // namespace

void message_box_set_answerer(MessageBoxAnswerer a) {
  std::lock_guard lock(answerer_mutex);
  answerer = std::move(a);
}

void message_box_set_backend(MessageBoxBackend b) { backend.store(b); }

MessageAnswer message_box_show(const MessageBoxRequest& request) {
  {
    std::lock_guard lock(answerer_mutex);
    // The answerer is called with the lock still held, so replacing it from another thread waits
    // until the current answer returns.
    if (answerer) return answerer(request);
  }
  if (auto b = backend.load()) {
    MessageAnswer answer = b(request);
    // A backend that reports failed falls through to standard error, just as when no backend is
    // set.
    if (answer != MessageAnswer::failed) return answer;
  }
  std::fprintf(stderr, "%s\n%s\n", request.caption, request.text);
  std::fflush(stderr);
  return request.buttons == MessageButtons::yes_no ? MessageAnswer::yes : MessageAnswer::ok;
}
