// The frame builder reads the visible page while the program thread draws on it, by design: a
// frame may show a page in the middle of an update. Thread-sanitizer builds are told so for the
// few places that read the page; everything else stays checked.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define RUNTIME_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RUNTIME_TSAN 1
#endif
#endif

#ifdef RUNTIME_TSAN
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
struct RacyPageRead {
  RacyPageRead() { __tsan_ignore_thread_begin(); }
  ~RacyPageRead() { __tsan_ignore_thread_end(); }
};
#else
struct RacyPageRead {
  RacyPageRead() {}
};
#endif
