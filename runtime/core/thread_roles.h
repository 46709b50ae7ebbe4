// Which of the process's threads the caller is, and the hold handshake other threads use to
// stop the frame and timer threads for a while.
#pragma once
#include <atomic>
#include <cstdint>

enum class ThreadRole : uint8_t { main, program, timer, frame };
ThreadRole thread_role();
// Each worker names itself once, first thing on its thread.
void thread_role_set(ThreadRole role);

// Waits as a hold requester: stores 1 into the word when it is 0 and polls until the worker
// answers 2, for at most limit_ms. True when the hold was granted.
bool thread_hold_request(std::atomic<int32_t>& hold, uint32_t limit_ms);
