// Measuring tool of the idle benchmark: whole-process CPU, the echo latency of key presses read
// back from the window's pixels, and how fast a closed window and its process go.
//   probe cpu PID SECONDS            percent of one core used by every thread of PID
//   probe echo WINDOW PRESSES [K]    echo latency p50 / p95 in ms (key press -> glyph shown) in
//                                    a window showing the frame K times enlarged (1)
//   probe close WINDOW PID           sends the close button's message; ms until the window and
//                                    the process are gone
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/x_close.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Time on a processor of every thread of the process, in nanoseconds.
uint64_t process_cpu_ns(int pid) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  uint64_t total = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream in(dir + "/" + e->d_name + "/schedstat");
      uint64_t ns = 0;
      if (in >> ns) total += ns;
    }
    closedir(d);
  }
  return total;
}

int cpu(int pid, double seconds) {
  const uint64_t before = process_cpu_ns(pid);
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const uint64_t after = process_cpu_ns(pid);
  const double wall_ns = ms_since(start) * 1e6;
  std::printf("%.3f\n", 100.0 * double(after - before) / wall_ns);
  return 0;
}

bool dark(uint32_t pixel) {
  return (pixel & 0xFFFFFF) == 0;
}

struct Grab {
  Display* dpy;
  Window win;
  // True when some pixel of the rectangle is not black.
  bool inked(int x, int y, int w, int h) {
    XImage* img = XGetImage(dpy, win, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!img) return false;
    bool any = false;
    for (int j = 0; j < h && !any; ++j)
      for (int i = 0; i < w && !any; ++i) any = !dark(uint32_t(XGetPixel(img, i, j)));
    XDestroyImage(img);
    return any;
  }
  std::vector<uint32_t> all(int w, int h) {
    std::vector<uint32_t> px(size_t(w) * h);
    XImage* img = XGetImage(dpy, win, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!img) return px;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) px[size_t(j) * w + i] = uint32_t(XGetPixel(img, i, j));
    XDestroyImage(img);
    return px;
  }
};

void tap(Display* dpy, KeySym sym) {
  const unsigned code = XKeysymToKeycode(dpy, sym);
  XTestFakeKeyEvent(dpy, code, True, 0);
  XTestFakeKeyEvent(dpy, code, False, 0);
  XFlush(dpy);
}

// Polls until the condition holds, at about 0.2 ms; false after limit_ms.
template <typename Condition>
bool poll_until(Condition c, double limit_ms) {
  const auto start = Clock::now();
  while (!c()) {
    if (ms_since(start) > limit_ms) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
  return v[i];
}

// The echo cell is found from the first press: the first text cell below the countdown rows
// that changes. Each measured press types a letter there and a Backspace clears it again. The
// window shows the frame k times enlarged from its corner.
int echo(Window win, int presses, int k) {
  const int cell_w = 8 * k, cell_h = 16 * k;
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 2;
  Grab g{dpy, win};
  XWindowAttributes wa;
  XGetWindowAttributes(dpy, win, &wa);
  const int w = wa.width, h = wa.height;
  const std::vector<uint32_t> before = g.all(w, h);
  tap(dpy, XK_a);
  int cx = -1, cy = -1;
  poll_until(
      [&] {
        const std::vector<uint32_t> now = g.all(w, h);
        for (int y = 2 * cell_h; y < h && cx < 0; ++y)
          for (int x = 0; x < w; ++x)
            if (now[size_t(y) * w + x] != before[size_t(y) * w + x]) {
              cx = x / cell_w * cell_w;
              cy = y / cell_h * cell_h;
              break;
            }
        return cx >= 0;
      },
      5000);
  if (cx < 0) {
    std::fprintf(stderr, "no echo seen\n");
    return 1;
  }
  tap(dpy, XK_BackSpace);
  poll_until([&] { return !g.inked(cx, cy, cell_w, cell_h); }, 5000);
  std::mt19937 rng(15);
  std::uniform_int_distribution<int> pause_ms(40, 140);
  std::vector<double> lat;
  for (int i = 0; i < presses; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(rng)));
    const auto t0 = Clock::now();
    tap(dpy, XK_a);
    if (!poll_until([&] { return g.inked(cx, cy, cell_w, cell_h); }, 5000)) {
      std::fprintf(stderr, "press %d not echoed\n", i);
      return 1;
    }
    lat.push_back(ms_since(t0));
    tap(dpy, XK_BackSpace);
    poll_until([&] { return !g.inked(cx, cy, cell_w, cell_h); }, 5000);
  }
  std::printf("%.1f %.1f %zu\n", percentile(lat, 0.5), percentile(lat, 0.95), lat.size());
  return 0;
}

// Gone once no thread of the process is left: the leader turns zombie as soon as it ends,
// while other threads may still be on their way out.
bool process_gone(int pid) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  if (!d) return true;
  bool alive = false;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(dir + "/" + e->d_name + "/stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    const size_t paren = line.rfind(')');
    const char state =
        paren != std::string::npos && paren + 2 < line.size() ? line[paren + 2] : 'X';
    if (state != 'Z' && state != 'X') alive = true;
  }
  closedir(d);
  return !alive;
}

bool window_error = false;
int ignore_error(Display*, XErrorEvent*) {
  window_error = true;
  return 0;
}

int close_window(Window win, int pid) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 2;
  XSetErrorHandler(ignore_error);
  // Xlib keeps atoms it has interned, so the close below makes no round trip of its own.
  XInternAtom(dpy, "WM_PROTOCOLS", False);
  XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  const auto t0 = Clock::now();
  x_send_close(dpy, win);
  XFlush(dpy);
  double window_ms = -1, process_ms = -1;
  poll_until(
      [&] {
        if (window_ms < 0) {
          window_error = false;
          XWindowAttributes wa;
          if (!XGetWindowAttributes(dpy, win, &wa) || window_error) window_ms = ms_since(t0);
        }
        if (process_ms < 0 && process_gone(pid)) process_ms = ms_since(t0);
        return window_ms >= 0 && process_ms >= 0;
      },
      10000);
  std::printf("%.1f %.1f\n", window_ms, process_ms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "cpu" && argc == 4) return cpu(std::atoi(argv[2]), std::atof(argv[3]));
  if (what == "echo" && (argc == 4 || argc == 5))
    return echo(Window(std::strtoul(argv[2], nullptr, 0)), std::atoi(argv[3]),
                argc == 5 ? std::max(1, std::atoi(argv[4])) : 1);
  if (what == "close" && argc == 4)
    return close_window(Window(std::strtoul(argv[2], nullptr, 0)), std::atoi(argv[3]));
  std::fprintf(stderr,
               "usage: probe cpu PID SECONDS | echo WINDOW PRESSES [K] | close WINDOW PID\n");
  return 2;
}
