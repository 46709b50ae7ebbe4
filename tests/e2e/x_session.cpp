// Processes and X windows for the end-to-end tests.
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "support/x_close.h"

extern char** environ;

#if defined(__SANITIZE_THREAD__)
namespace {
// Executables built with the thread sanitizer stop at their first race, so that a race fails
// the test through the exit status.
const bool children_halt_on_races = [] {
  // Runs during static initialisation, before any Process exists; the value overwrites any
  // inherited one, so every child spawned later inherits these options.
  return setenv("TSAN_OPTIONS", "halt_on_error=1 suppressions=" MESA_SUPPRESSIONS, 1) == 0;
}();
}  // namespace
#endif

// posix_spawn, unlike posix_spawnp, does no PATH search, so path must name the file itself;
// argv[0] is the path, and a failed spawn leaves pid_ at -1, so running() is false and wait_exit
// returns nothing.
Process::Process(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
}

Process::~Process() {
  // A set status_ means the child was already reaped, so only a child still unreaped is killed and
  // waited for.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
  }
}

bool Process::running() {
  if (pid_ <= 0 || status_) return false;
  int status;
  // WNOHANG makes this a poll. Once reaped, status_ is cached and later calls return false without
  // calling waitpid again. A death by signal is stored as 128 + signal, so SIGKILL (9) becomes
  // 137.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (WIFSIGNALED(status)) killed_by_ = WTERMSIG(status);
    return false;
  }
  return true;
}

std::optional<int> Process::wait_exit(std::chrono::milliseconds limit) {
  // The result of eventually is not used: status_ is set only if running() saw the exit within the
  // limit.
  eventually([this] { return !running(); }, limit);
  return status_;
}

namespace {

// A window that went away while we looked at it is not a failure of the test's connection.
int ignore_errors(Display*, XErrorEvent*) {
  return 0;
}

std::string window_name(Display* dpy, Window w) {
  char* name = nullptr;
  std::string result;
  if (XFetchName(dpy, w, &name) && name) result = name;
  if (name) XFree(name);
  return result;
}

}  // namespace

XSession::XSession() {
  // Without DISPLAY, dpy_ stays null and ok() is false, but the error handler is installed
  // process-wide all the same.
  if (std::getenv("DISPLAY")) dpy_ = XOpenDisplay(nullptr);
  XSetErrorHandler(ignore_errors);
}

XSession::~XSession() {
  if (dpy_) XCloseDisplay(dpy_);
}

Window XSession::find(const std::string& title, std::chrono::milliseconds limit) {
  Window found = 0;
  eventually(
      [&] {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        // Only direct children of the root are searched. The tree is queried again on each poll,
        // and a window counts only when its title matches exactly and it is viewable, so a window
        // that is still unmapped keeps the wait going.
        if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count)) {
          for (unsigned int i = 0; i < count && !found; ++i) {
            XWindowAttributes a;
            if (window_name(dpy_, children[i]) == title &&
                XGetWindowAttributes(dpy_, children[i], &a) && a.map_state == IsViewable) {
              found = children[i];
            }
          }
          if (children) XFree(children);
        }
        return found != 0;
      },
      limit);
  return found;
}

bool XSession::exists(Window window) {
  XWindowAttributes a;
  return XGetWindowAttributes(dpy_, window, &a) != 0;
}

std::string XSession::title(Window window) {
  return window_name(dpy_, window);
}

std::pair<int, int> XSession::size(Window window) {
  XWindowAttributes a;
  // A failed query yields 0 x 0, which pixels() takes as a window it cannot read.
  if (!XGetWindowAttributes(dpy_, window, &a)) return {0, 0};
  return {a.width, a.height};
}

XSession::SizeLimits XSession::size_limits(Window window) {
  SizeLimits limits;
  XSizeHints hints{};
  long supplied = 0;
  // When the window has no normal hints, or a flag is missing, those limits stay 0.
  if (!XGetWMNormalHints(dpy_, window, &hints, &supplied)) return limits;
  if (hints.flags & PMinSize) {
    limits.min_width = hints.min_width;
    limits.min_height = hints.min_height;
  }
  if (hints.flags & PMaxSize) {
    limits.max_width = hints.max_width;
    limits.max_height = hints.max_height;
  }
  return limits;
}

void XSession::move_to_origin(Window window) {
  XMoveWindow(dpy_, window, 0, 0);
  // The sync makes the move reach the server before the test reads pixels at the origin.
  XSync(dpy_, False);
}

void XSession::resize(Window window, int width, int height) {
  XResizeWindow(dpy_, window, unsigned(width), unsigned(height));
  XSync(dpy_, False);
}

std::vector<uint32_t> XSession::pixels(Window window) {
  const auto [w, h] = size(window);
  if (w == 0) return {};
  XImage* image = XGetImage(dpy_, window, 0, 0, w, h, AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<uint32_t> out(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    // The top byte is masked off so that the values match the headless frames, which are masked
    // the same way.
    for (int x = 0; x < w; ++x) out[size_t(y) * w + x] = XGetPixel(image, x, y) & 0xFFFFFF;
  }
  XDestroyImage(image);
  return out;
}

void XSession::send_close(Window window) {
  // The flush sends the request at once without waiting for a reply, so a burst of 25 calls stays
  // quick.
  x_send_close(dpy_, window);
  XFlush(dpy_);
}

bool XSession::type_keys(Window window, const std::string& keys) {
  const std::string id = std::to_string(window);
  // The key string goes to the shell unquoted, so space-separated names such as "Pause b c" are
  // typed in order; true only on exit status 0.
  return std::system(("xdotool windowfocus --sync " + id + " key --delay 20 " + keys).c_str()) == 0;
}

std::vector<long> XSession::cardinals(Window window, const char* property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(dpy_, window, XInternAtom(dpy_, property, False), 0, 1 << 16, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data && type == XA_CARDINAL && format == 32) {
    // Xlib hands back format-32 property data as an array of long, so the values are read as long.
    const long* values = reinterpret_cast<const long*>(data);
    out.assign(values, values + count);
  }
  if (data) XFree(data);
  return out;
}
