// The window's process id, host name and icon, as desktops read them.
#include "display/window_identity.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <vector>

namespace {

std::atomic<const uint32_t*> icon_images{nullptr};
std::atomic<size_t> icon_count{0};

// The icon as Xlib wants format-32 data: one long per value. Images that do not fit the data
// given are left out, with everything after them.
std::vector<long> icon_property(const uint32_t* images, size_t count) {
  std::vector<long> out;
  size_t i = 0;
  while (i + 2 <= count) {
    const uint64_t width = images[i], height = images[i + 1];
    if (width == 0 || height == 0 || width > 1024 || height > 1024) break;
    const size_t pixels = size_t(width * height);
    if (count - i - 2 < pixels) break;
    for (size_t k = 0; k < pixels + 2; ++k) out.push_back(long(images[i + k]));
    i += pixels + 2;
  }
  return out;
}

}  // namespace

void window_icon_set(const uint32_t* images, size_t count) {
  icon_count.store(count, std::memory_order_relaxed);
  icon_images.store(images, std::memory_order_release);
}

void window_identity_apply() {
  Display* dpy = glXGetCurrentDisplay();
  const Window window = glXGetCurrentDrawable();
  if (!dpy || !window) return;
  // The process id means something only together with the machine it runs on.
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) == 0 && host[0] != 0) {
    char* names[] = {host};
    XTextProperty machine{};
    if (XStringListToTextProperty(names, 1, &machine)) {
      XSetWMClientMachine(dpy, window, &machine);
      XFree(machine.value);
    }
  }
  const long pid = long(getpid());
  XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  const uint32_t* images = icon_images.load(std::memory_order_acquire);
  if (!images) return;
  const std::vector<long> icon = icon_property(images, icon_count.load(std::memory_order_relaxed));
  if (icon.empty() || icon.size() > size_t(INT_MAX)) return;
  XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                  int(icon.size()));
}
