// Serialises the keyboard layer's writers: the window thread's key events and the frame
// thread's lock-key synchronisation both update the held keys, the queues and the flag bytes.
#pragma once

// Held for the lifetime of the object; nests on the same thread. The critical sections are a
// few hundred instructions, so waiting spins with zero-length sleeps.
class KeyboardWriterGuard {
 public:
  KeyboardWriterGuard();
  ~KeyboardWriterGuard();
  KeyboardWriterGuard(const KeyboardWriterGuard&) = delete;
  KeyboardWriterGuard& operator=(const KeyboardWriterGuard&) = delete;
};
