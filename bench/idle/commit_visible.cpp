// Frame committed -> visible: a program logic of its own on the real runtime commits frames of
// alternating colour in manual display, and a thread of this process with its own X connection
// reads a pixel of the window until the colour shows. Prints "p50 p95 count" in milliseconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "core/run_state.h"
#include "display/frame_build.h"
#include "display/window.h"
#include "platform/sleep.h"
#include "process/runtime_main.h"
#include "screen/cursor_colour.h"
#include "screen/screen_mode.h"
#include "strings/string_store.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 80;
constexpr char kTitle[] = "commit visible bench";
// Background colours 1 and 4 of the default palette, as the window shows them.
constexpr uint32_t kColours[2] = {0x0000AA, 0xAA0000};

std::vector<Clock::time_point> committed(kFrames), shown(kFrames);
std::atomic<int> committed_count{0};
std::atomic<bool> watcher_ready{false};

Window find_window(Display* dpy, Window w) {
  char* name = nullptr;
  if (XFetchName(dpy, w, &name) && name) {
    const bool match = std::strcmp(name, kTitle) == 0;
    XFree(name);
    if (match) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = find_window(dpy, children[i]);
  if (children) XFree(children);
  return found;
}

uint32_t pixel(Display* dpy, Window w) {
  XImage* img = XGetImage(dpy, w, 100, 100, 1, 1, AllPlanes, ZPixmap);
  if (!img) return 0xFFFFFFFF;
  const uint32_t p = uint32_t(XGetPixel(img, 0, 0)) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}

int ignore_error(Display*, XErrorEvent*) {
  return 0;
}

void watch() {
  Display* dpy = XOpenDisplay(nullptr);
  Window w = 0;
  while (dpy && !(w = find_window(dpy, DefaultRootWindow(dpy)))) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Without a window manager the window may sit partly off the screen, where its pixels cannot
  // be read; a read that fails (the window not yet moved) is simply repeated.
  if (dpy) {
    XSetErrorHandler(ignore_error);
    XMoveWindow(dpy, w, 0, 0);
    XSync(dpy, False);
  }
  watcher_ready.store(true);
  for (int k = 0; k < kFrames && dpy; ++k) {
    // The warm-up frames show the same colours: frame k is looked for once it is committed.
    while (committed_count.load() <= k) std::this_thread::sleep_for(std::chrono::microseconds(50));
    while (pixel(dpy, w) != kColours[k % 2]) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    shown[k] = Clock::now();
  }
}

void show(int k) {
  colour_set(7, k % 2 == 0 ? 1 : 4, 0, kColourFgGiven | kColourBgGiven);
  clear_screen(0, 0, 0);
  display_now();
}

void program() {
  window_title_set(string_literal_z(kTitle));
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  std::thread watcher(watch);
  while (!watcher_ready.load()) platform_sleep(10);
  // The window takes the frame's size and shows the first frames before measuring starts.
  for (int k = 0; k < 4; ++k) {
    show(k);
    platform_sleep(200);
  }
  for (int k = 0; k < kFrames; ++k) {
    platform_sleep(40 + (k * 37) % 60);
    show(k);
    committed[k] = Clock::now();
    committed_count.store(k + 1);
  }
  watcher.join();
  std::vector<double> ms;
  for (int k = 0; k < kFrames; ++k) {
    ms.push_back(std::chrono::duration<double, std::milli>(shown[k] - committed[k]).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("%.2f %.2f %d\n", ms[ms.size() / 2], ms[size_t(0.95 * double(ms.size() - 1) + 0.5)],
              kFrames);
  std::fflush(stdout);
  program_ended.store(1, kRelaxed);
  park_program_thread();
}

}  // namespace

int main(int argc, char** argv) {
  return runtime_main(argc, argv, program);
}
