// Tests wait for conditions by polling, with a generous limit, never with fixed sleeps.
#pragma once
#include <chrono>
#include <thread>

// Polls the condition every millisecond until it holds (true) or the limit passes (false).
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
