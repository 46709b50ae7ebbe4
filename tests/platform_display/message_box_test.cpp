// The message box as a real X client sees it: it stays above the window it belongs to, even
// when that window appears only after the box (an error before the game window exists).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/message_box_x11.h"
#include "support/eventually.h"
#include "support/x_close.h"

namespace {

// A connection of the test's own, standing in for the game's window and for the user.
class Desktop {
 public:
  Desktop() : dpy_(XOpenDisplay(nullptr)) {}
  ~Desktop() {
    if (dpy_ != nullptr) XCloseDisplay(dpy_);
  }
  bool ok() const { return dpy_ != nullptr; }

  // A plain top-level window, unmapped.
  Window window_new() {
    const Window w = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 640, 480, 0, 0, 0);
    XSync(dpy_, False);
    return w;
  }
  void map(Window w) {
    XMapWindow(dpy_, w);
    XSync(dpy_, False);
  }
  void destroy(Window w) {
    XDestroyWindow(dpy_, w);
    XSync(dpy_, False);
  }

  // The mapped top-level window with this title; 0 if none.
  Window find(const std::string& title) {
    Window found = 0;
    for (Window w : stack()) {
      char* name = nullptr;
      if (XFetchName(dpy_, w, &name) != 0 && name != nullptr) {
        if (title == name) found = w;
        XFree(name);
      }
    }
    return found;
  }

  // Position of a mapped top-level window from the bottom of the stack; -1 when not there.
  int stack_position(Window w) {
    const std::vector<Window> windows = stack();
    for (size_t i = 0; i < windows.size(); ++i) {
      if (windows[i] == w) return int(i);
    }
    return -1;
  }

  Window transient_for(Window w) {
    Window owner = 0;
    return XGetTransientForHint(dpy_, w, &owner) != 0 ? owner : 0;
  }

  // The close button, as a window manager sends it.
  void send_close(Window w) {
    x_send_close(dpy_, w);
    XSync(dpy_, False);
  }

 private:
  // Mapped children of the root, bottom first.
  std::vector<Window> stack() {
    std::vector<Window> out;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count) == 0) {
      return out;
    }
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(dpy_, children[i], &a) != 0 && a.map_state == IsViewable) {
        out.push_back(children[i]);
      }
    }
    if (children != nullptr) XFree(children);
    return out;
  }

  Display* dpy_;
};

TEST(MessageBoxX11, StaysAboveAnOwnerWindowThatAppearsAfterIt) {
  Desktop desktop;
  if (!desktop.ok()) GTEST_SKIP() << "no X display";
  // The owner may be published before or after its window is mapped.
  for (const bool map_first : {true, false}) {
    SCOPED_TRACE(map_first ? "mapped, then published" : "published, then mapped");
    message_box_x11_set_owner(0);
    std::atomic<int> answer{-1};
    std::thread box([&] {
      MessageBoxRequest request;
      request.caption = "Unhandled Error #9";
      request.text = "Line:60\nSubscript out of range\nContinue?";
      request.buttons = MessageButtons::yes_no;
      request.system_modal = true;
      answer.store(int(message_box_x11_show(request)));
    });
    Window dialog = 0;
    ASSERT_TRUE(eventually([&] { return (dialog = desktop.find("Unhandled Error #9")) != 0; }));

    const Window game = desktop.window_new();
    if (map_first) desktop.map(game);
    message_box_x11_set_owner(game);
    if (!map_first) desktop.map(game);

    EXPECT_TRUE(eventually([&] {
      const int g = desktop.stack_position(game);
      return g >= 0 && desktop.stack_position(dialog) > g;
    })) << "dialog at "
        << desktop.stack_position(dialog) << ", game window at " << desktop.stack_position(game);
    EXPECT_TRUE(eventually([&] { return desktop.transient_for(dialog) == game; }));

    desktop.send_close(dialog);
    box.join();
    EXPECT_EQ(answer.load(), int(MessageAnswer::no));
    desktop.destroy(game);
  }
  message_box_x11_set_owner(0);
}

// A box opened while the owner exists is above it from the start, and an owner that goes away
// while the box is open does not disturb it.
TEST(MessageBoxX11, OwnerThatGoesAwayLeavesTheBoxWorking) {
  Desktop desktop;
  if (!desktop.ok()) GTEST_SKIP() << "no X display";
  const Window game = desktop.window_new();
  desktop.map(game);
  message_box_x11_set_owner(game);
  std::atomic<int> answer{-1};
  std::thread box([&] {
    MessageBoxRequest request;
    request.caption = "Critical Error #305";
    request.text = "Line:7\nSource memory has been freed";
    answer.store(int(message_box_x11_show(request)));
  });
  Window dialog = 0;
  ASSERT_TRUE(eventually([&] { return (dialog = desktop.find("Critical Error #305")) != 0; }));
  EXPECT_GT(desktop.stack_position(dialog), desktop.stack_position(game));
  EXPECT_EQ(desktop.transient_for(dialog), game);

  desktop.destroy(game);
  // A new owner published after the old one is gone.
  const Window next = desktop.window_new();
  desktop.map(next);
  message_box_x11_set_owner(next);
  EXPECT_TRUE(
      eventually([&] { return desktop.stack_position(dialog) > desktop.stack_position(next); }));

  desktop.send_close(dialog);
  box.join();
  EXPECT_EQ(answer.load(), int(MessageAnswer::ok));
  desktop.destroy(next);
  message_box_x11_set_owner(0);
}

}  // namespace
