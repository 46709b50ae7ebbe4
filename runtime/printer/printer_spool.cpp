// The spooler thread and its queue of finished pages.
#include "printer/printer_spool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/thread.h"

namespace {

// Never destroyed: the detached spooler may still wait on them while the process exits.
struct Spool {
  // Guards pages, sending, started and last_failure.
  std::mutex mutex;
  std::condition_variable work;  // a page was queued
  std::condition_variable idle;  // the queue ran empty
  std::deque<std::string> pages;
  // Without this flag, wait_idle could return while the last page is already off the queue but
  // still on its way.
  bool sending = false;  // a page has been taken and is being sent
  bool started = false;
  std::string last_failure;
};
Spool& spool = *new Spool;

// Kept outside the mutex so that printer statements can check it cheaply.
std::atomic<int32_t> fault{0};
std::atomic<PrinterSender> sender{nullptr};

void spool_thread() {
  std::unique_lock lock(spool.mutex);
  for (;;) {
    // The predicate covers spurious wake-ups; one page is taken on each pass.
    spool.work.wait(lock, [] { return !spool.pages.empty(); });
    std::string page = std::move(spool.pages.front());
    spool.pages.pop_front();
    spool.sending = true;
    // Unlocked while sending, so a slow server never blocks printer_spool_submit.
    lock.unlock();
    const PrinterSender send = sender.load(std::memory_order_acquire);
    std::string why;
    // The sender is read for each page, so a change made through the test seam applies from the
    // next page on.
    const bool sent = (send ? send : printer_cups_send)(page, &why);
    lock.lock();
    spool.sending = false;
    if (!sent) {
      // A later refusal replaces the reason for an earlier one; the fault code is always 25.
      spool.last_failure = why.empty() ? "the printer refused the page" : why;
      fault.store(25, std::memory_order_release);
    }
    if (spool.pages.empty()) spool.idle.notify_all();
  }
}

}  // namespace

void printer_spool_submit(std::string page) {
  std::lock_guard lock(spool.mutex);
  spool.pages.push_back(std::move(page));
  // Checked and set under the mutex, so only one spooler thread is ever started.
  if (!spool.started) {
    spool.started = true;
    platform_thread_start(spool_thread);
  }
  spool.work.notify_one();
}

int32_t printer_spool_take_fault() {
  // The plain load skips the exchange in the usual case of no fault; the exchange clears the
  // fault, so each one is reported once.
  if (fault.load(std::memory_order_relaxed) == 0) return 0;
  return fault.exchange(0, std::memory_order_acquire);
}

bool printer_spool_wait_idle(int32_t limit_ms) {
  std::unique_lock lock(spool.mutex);
  const auto done = [] { return spool.pages.empty() && !spool.sending; };
  if (limit_ms < 0) {
    spool.idle.wait(lock, done);
    return true;
  }
  // Returns the predicate's final value: false when the limit ran out with pages still queued or
  // being sent.
  return spool.idle.wait_for(lock, std::chrono::milliseconds(limit_ms), done);
}

std::string printer_spool_last_failure() {
  std::lock_guard lock(spool.mutex);
  return spool.last_failure;
}

void printer_sender_set(PrinterSender s) {
  sender.store(s, std::memory_order_release);
}
