// Game controllers from the kernel's input devices, read through libevdev without blocking.
#include <dirent.h>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "devices/device_source.h"

namespace {

struct Controller {
  int fd = -1;
  libevdev* dev = nullptr;
  std::string key;
  std::vector<int> buttons;  // key codes, ascending: button n is buttons[n - 1]
  std::vector<int> axes;     // absolute axis codes, ascending
};

bool is_controller(libevdev* dev) {
  // A joystick or gamepad button, and no sign of a touch surface or a motion sensor.
  bool has_button = false;
  for (int code = BTN_JOYSTICK; code <= BTN_THUMBR && !has_button; ++code)
    has_button = libevdev_has_event_code(dev, EV_KEY, code);
  return has_button && !libevdev_has_event_code(dev, EV_KEY, BTN_TOOL_FINGER) &&
         !libevdev_has_property(dev, INPUT_PROP_ACCELEROMETER);
}

float axis_value(libevdev* dev, int code, int value) {
  const int lo = libevdev_get_abs_minimum(dev, code);
  const int hi = libevdev_get_abs_maximum(dev, code);
  if (hi <= lo) return 0.0f;
  return float((double(value) - lo) * 2.0 / (double(hi) - lo) - 1.0);
}

class EvdevSource : public DeviceSource {
 public:
  explicit EvdevSource(const char* folder) : folder_(folder) {
    // Hot-plug: new nodes, and nodes whose permissions are set after they appear.
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0 && inotify_add_watch(watch_, folder, IN_CREATE | IN_ATTRIB) < 0) {
      close(watch_);
      watch_ = -1;
    }
  }
  ~EvdevSource() override {
    for (auto& [path, c] : open_) close_controller(c);
    if (watch_ >= 0) close(watch_);
  }

  void poll(DeviceSink& sink) override {
    if (!scanned_) {
      scanned_ = true;
      scan(sink);
    } else if (plugged()) {
      scan(sink);
    }
    for (auto it = open_.begin(); it != open_.end();) {
      if (drain(it->second, sink)) {
        ++it;
      } else {
        sink.controller_vanished(it->second.key);
        close_controller(it->second);
        it = open_.erase(it);
      }
    }
  }

 private:
  // True when the folder changed since the last look. A node created anew may be another
  // device under a name seen before.
  bool plugged() {
    if (watch_ < 0) return false;
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    ssize_t got;
    while ((got = read(watch_, buffer, sizeof buffer)) > 0) {
      any = true;
      for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((ev->mask & IN_CREATE) && ev->len > 0) ignored_.erase(folder_ + "/" + ev->name);
        at += ssize_t(sizeof(inotify_event) + ev->len);
      }
    }
    return any;
  }

  void scan(DeviceSink& sink) {
    DIR* dir = opendir(folder_.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
      if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
      const std::string path = folder_ + "/" + entry->d_name;
      if (open_.count(path) || ignored_.count(path)) continue;
      open_controller(path, sink);
    }
    closedir(dir);
  }

  void open_controller(const std::string& path, DeviceSink& sink) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A node not readable yet is tried again at the next change of the folder.
    if (fd < 0) return;
    libevdev* dev = nullptr;
    if (libevdev_new_from_fd(fd, &dev) < 0 || !is_controller(dev)) {
      if (dev) libevdev_free(dev);
      close(fd);
      ignored_.insert(path);
      return;
    }
    Controller c;
    c.fd = fd;
    c.dev = dev;
    const char* name = libevdev_get_name(dev);
    const char* phys = libevdev_get_phys(dev);
    const char* uniq = libevdev_get_uniq(dev);
    c.key = std::string(name ? name : "") + "|" + (uniq && *uniq ? uniq : phys ? phys : path);
    for (int code = BTN_MISC; code <= KEY_MAX; ++code)
      if (libevdev_has_event_code(dev, EV_KEY, code)) c.buttons.push_back(code);
    for (int code = 0; code < ABS_MT_SLOT; ++code)
      if (libevdev_has_event_code(dev, EV_ABS, code)) c.axes.push_back(code);
    const bool wheel = libevdev_has_event_code(dev, EV_REL, REL_WHEEL);
    sink.controller_appeared(c.key, name ? name : "", int32_t(c.buttons.size()),
                             int32_t(c.axes.size()), wheel);
    // The state it is in now, for a controller held before it was found.
    for (size_t i = 0; i < c.buttons.size(); ++i)
      if (libevdev_get_event_value(dev, EV_KEY, c.buttons[i]))
        sink.controller_button(c.key, int32_t(i + 1), true);
    for (size_t i = 0; i < c.axes.size(); ++i)
      sink.controller_axis(
          c.key, int32_t(i + 1),
          axis_value(dev, c.axes[i], libevdev_get_event_value(dev, EV_ABS, c.axes[i])));
    open_.emplace(path, std::move(c));
  }

  static int index_of(const std::vector<int>& codes, int code) {
    for (size_t i = 0; i < codes.size(); ++i)
      if (codes[i] == code) return int(i + 1);
    return 0;
  }

  void report(const Controller& c, const input_event& ev, DeviceSink& sink) {
    if (ev.type == EV_KEY) {
      if (const int n = index_of(c.buttons, ev.code))
        sink.controller_button(c.key, n, ev.value != 0);
    } else if (ev.type == EV_ABS) {
      if (const int n = index_of(c.axes, ev.code))
        sink.controller_axis(c.key, n, axis_value(c.dev, ev.code, ev.value));
    }
  }

  // Reports the events waiting; false when the device is gone.
  bool drain(Controller& c, DeviceSink& sink) {
    unsigned flag = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
      input_event ev;
      const int rc = libevdev_next_event(c.dev, flag, &ev);
      if (rc == LIBEVDEV_READ_STATUS_SYNC) {
        // Events were dropped: libevdev replays the differences.
        flag = LIBEVDEV_READ_FLAG_SYNC;
        report(c, ev, sink);
      } else if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
        report(c, ev, sink);
      } else if (rc == -EAGAIN) {
        if (flag == LIBEVDEV_READ_FLAG_SYNC) {
          flag = LIBEVDEV_READ_FLAG_NORMAL;
          continue;
        }
        return true;
      } else {
        return rc != -ENODEV && rc != -EIO;
      }
    }
  }

  static void close_controller(Controller& c) {
    if (c.dev) libevdev_free(c.dev);
    if (c.fd >= 0) close(c.fd);
    c.dev = nullptr;
    c.fd = -1;
  }

  std::string folder_;
  int watch_ = -1;
  bool scanned_ = false;
  std::map<std::string, Controller> open_;
  std::set<std::string> ignored_;
};

}  // namespace

DeviceSource* evdev_source_create(const char* folder) {
  return new EvdevSource(folder);
}
