// A real X client for the desktop tests: an override-redirect window of one colour at a known
// place that takes the input focus and records the key and button events it receives.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

class XObserver {
 public:
  XObserver(int x, int y, int width, int height, unsigned long rgb) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return;
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    attributes.background_pixel = rgb;
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            ExposureMask | StructureNotifyMask;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y, unsigned(width),
                            unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display_, window_);
    XEvent event;
    do XNextEvent(display_, &event);
    while (event.type != MapNotify);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
  }
  ~XObserver() {
    if (display_ == nullptr) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  bool ready() const { return display_ != nullptr; }
  Display* display() const { return display_; }

  // Every key and button event delivered so far (a round trip makes sure of "so far").
  std::vector<XEvent> input_events() {
    XSync(display_, False);
    std::vector<XEvent> events;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == KeyPress || event.type == KeyRelease || event.type == ButtonPress ||
          event.type == ButtonRelease) {
        events.push_back(event);
      }
    }
    return events;
  }

  // Key events as "+Name" and "-Name", with "^" before names typed while Control was held.
  std::string key_trace(const std::vector<XEvent>& events) {
    std::string trace;
    for (XEvent event : events) {
      if (event.type != KeyPress && event.type != KeyRelease) continue;
      const KeySym keysym = XLookupKeysym(&event.xkey, 0);
      const char* name = XKeysymToString(keysym);
      trace += event.type == KeyPress ? "+" : "-";
      if ((event.xkey.state & ControlMask) != 0) trace += "^";
      trace += name != nullptr ? name : "?";
      trace += " ";
    }
    return trace;
  }

  // The characters the key presses type, as a client reading them would see them.
  std::string typed_text(const std::vector<XEvent>& events) {
    std::string text;
    for (XEvent event : events) {
      if (event.type != KeyPress) continue;
      char buffer[8];
      const int n = XLookupString(&event.xkey, buffer, sizeof buffer, nullptr, nullptr);
      text.append(buffer, size_t(n > 0 ? n : 0));
    }
    return text;
  }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
};
