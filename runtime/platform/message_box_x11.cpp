// The X11 dialog behind message_box_show: caption, text lines and Yes/No or OK buttons, drawn
// with the server's "fixed" font on a connection of its own, so that the game window goes on.
#include "platform/message_box_x11.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/desktop_x11_errors.h"

namespace {

// The owner published by message_box_x11_set_owner, 0 until a window is set; stored with release
// and loaded with acquire by each box on its own thread.
std::atomic<unsigned long> owner_window{0};

// A box may open before the game window exists (an error in the program's first statements).
// Each open box registers an eventfd here and is woken when the owner is published, so that it
// can put itself above the new window.
std::mutex open_boxes_mutex;
std::vector<int> open_boxes;

void owner_changes_watch(int fd) {
  std::lock_guard lock(open_boxes_mutex);
  open_boxes.push_back(fd);
}

void owner_changes_unwatch(int fd) {
  std::lock_guard lock(open_boxes_mutex);
  open_boxes.erase(std::remove(open_boxes.begin(), open_boxes.end(), fd), open_boxes.end());
}

// A failed write is ignored: a box only needs its fd to become readable and then rereads
// owner_window itself, never using the count.
void owner_changes_signal() {
  std::lock_guard lock(open_boxes_mutex);
  const uint64_t one = 1;
  for (int fd : open_boxes) {
    if (write(fd, &one, sizeof one) < 0) continue;
  }
}

constexpr int kPad = 14;
constexpr int kButtonGap = 10;
constexpr int kMinButtonWidth = 75;
constexpr int kMinWindowWidth = 220;

struct Button {
  const char* label;
  MessageAnswer answer;
  int x, y, w, h;
};

class Dialog {
 public:
  Dialog(Display* dpy, const MessageBoxRequest& request) : dpy_(dpy), request_(request) {}

  // False when the box cannot be shown (no usable font).
  bool open();
  // Keeps the box above the owner window, which may appear or change while the box is open.
  void follow_owner(Window owner);
  MessageAnswer run();
  // Releases what open created, and also works after a failed open, since each resource is freed
  // only when it was set.
  void close();

 private:
  void layout();
  void set_properties();
  void draw();
  int button_at(int x, int y) const;
  // The answer for a key released in the box; failed when the key does not answer.
  MessageAnswer answer_for_key(KeySym key) const;
  MessageAnswer dismiss_answer() const {
    return request_.buttons == MessageButtons::yes_no ? MessageAnswer::no : MessageAnswer::ok;
  }

  Display* dpy_;
  const MessageBoxRequest& request_;
  Window win_ = 0;
  Window owner_ = 0;
  int owner_changed_fd_ = -1;
  GC gc_ = nullptr;
  XFontStruct* font_ = nullptr;
  unsigned long face_ = 0, ink_ = 0, light_ = 0, shadow_ = 0;
  Atom wm_protocols_ = 0, wm_delete_ = 0;
  std::vector<std::string> lines_;
  Button buttons_[2] = {};
  int button_count_ = 0;
  int focus_ = 0;
  int pressed_ = -1;
  int line_height_ = 0;
  int width_ = 0, height_ = 0;
  // Keys whose press the box saw: only their release answers, so a key pressed in the game
  // window before the box appeared does not answer it.
  std::vector<unsigned int> keys_down_;
};

// Allocates the colour in the default colormap; when that fails the given fallback pixel is used,
// so the box still draws in black and white.
unsigned long colour(Display* dpy, unsigned short r, unsigned short g, unsigned short b,
                     unsigned long fallback) {
  XColor c{};
  c.red = r;
  c.green = g;
  c.blue = b;
  if (XAllocColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), &c)) return c.pixel;
  return fallback;
}

bool Dialog::open() {
  font_ = XLoadQueryFont(dpy_, "fixed");
  // Any font at all is tried before giving up; with none, open returns false and
  // message_box_x11_show returns failed.
  if (!font_) font_ = XLoadQueryFont(dpy_, "*");
  if (!font_) return false;
  const int screen = DefaultScreen(dpy_);
  face_ = colour(dpy_, 0xD400, 0xD000, 0xC800, WhitePixel(dpy_, screen));
  ink_ = BlackPixel(dpy_, screen);
  light_ = WhitePixel(dpy_, screen);
  shadow_ = colour(dpy_, 0x8000, 0x8000, 0x8000, ink_);

  std::string text = request_.text;
  // Splits on every newline and keeps empty lines: "a\n\nb" gives "a", "", "b", and a trailing
  // newline adds one empty last line.
  for (size_t start = 0;;) {
    size_t end = text.find('\n', start);
    lines_.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (request_.buttons == MessageButtons::yes_no) {
    buttons_[0].label = "Yes";
    buttons_[0].answer = MessageAnswer::yes;
    buttons_[1].label = "No";
    buttons_[1].answer = MessageAnswer::no;
    button_count_ = 2;
  } else {
    buttons_[0].label = "OK";
    buttons_[0].answer = MessageAnswer::ok;
    button_count_ = 1;
  }
  layout();

  const int sw = DisplayWidth(dpy_, screen), sh = DisplayHeight(dpy_, screen);
  const int x = std::max(0, (sw - width_) / 2), y = std::max(0, (sh - height_) / 2);
  win_ = XCreateSimpleWindow(dpy_, RootWindow(dpy_, screen), x, y, width_, height_, 1, ink_, face_);
  set_properties();
  XSelectInput(dpy_, win_,
               ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                   StructureNotifyMask);
  gc_ = XCreateGC(dpy_, win_, 0, nullptr);
  XSetFont(dpy_, gc_, font_->fid);
  Bool supported;
  // With detectable auto-repeat a held key sends repeated presses but no release until it is let
  // go, so holding Enter does not answer on its first repeat.
  XkbSetDetectableAutoRepeat(dpy_, True, &supported);
  XMapRaised(dpy_, win_);
  // Watched before the owner is read, so that a window published meanwhile still wakes the box.
  owner_changed_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (owner_changed_fd_ >= 0) owner_changes_watch(owner_changed_fd_);
  follow_owner(owner_window.load(std::memory_order_acquire));
  return true;
}

void Dialog::follow_owner(Window owner) {
  if (owner == 0 || owner == owner_) return;
  if (owner_ != 0) XSelectInput(dpy_, owner_, NoEventMask);
  owner_ = owner;
  XSetTransientForHint(dpy_, win_, owner);
  // Without a window manager the owner, mapped after the box, would cover it: the box raises
  // itself whenever the owner is mapped or restacked. The selection comes before the raise, so
  // a map that reaches the server after the raise is still seen.
  XSelectInput(dpy_, owner, StructureNotifyMask);
  XRaiseWindow(dpy_, win_);
  XFlush(dpy_);
}

void Dialog::layout() {
  // Three pixels of leading per line. Example: ascent 11 and descent 2 give line_height_ 16 and
  // buttons 26 high.
  line_height_ = font_->ascent + font_->descent + 3;
  int text_width = 0;
  for (const std::string& line : lines_) {
    text_width = std::max(text_width, XTextWidth(font_, line.data(), int(line.size())));
  }
  int button_width = kMinButtonWidth;
  for (int i = 0; i < button_count_; ++i) {
    const char* label = buttons_[i].label;
    // Every button gets the width of the widest label plus 24 pixels, at least kMinButtonWidth.
    button_width = std::max(button_width, XTextWidth(font_, label, int(strlen(label))) + 24);
  }
  const int button_height = line_height_ + 10;
  const int buttons_width = button_count_ * button_width + (button_count_ - 1) * kButtonGap;
  // The content is at least kMinWindowWidth minus both margins wide. Example: two 75-pixel buttons
  // and the gap make 160, raised to 192, so the box is 220 wide and the buttons start at x 30.
  width_ = std::max({text_width, buttons_width, kMinWindowWidth - 2 * kPad}) + 2 * kPad;
  const int buttons_y = kPad + int(lines_.size()) * line_height_ + kPad;
  height_ = buttons_y + button_height + kPad;
  int x = (width_ - buttons_width) / 2;
  for (int i = 0; i < button_count_; ++i) {
    buttons_[i].x = x;
    buttons_[i].y = buttons_y;
    buttons_[i].w = button_width;
    buttons_[i].h = button_height;
    x += button_width + kButtonGap;
  }
}

void Dialog::set_properties() {
  XStoreName(dpy_, win_, request_.caption);
  Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
  XChangeProperty(dpy_, win_, XInternAtom(dpy_, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(request_.caption),
                  int(strlen(request_.caption)));
  XClassHint class_hint{const_cast<char*>("message_box"), const_cast<char*>("MessageBox")};
  XSetClassHint(dpy_, win_, &class_hint);

  XSizeHints* size = XAllocSizeHints();
  // Equal minimum and maximum sizes ask the window manager not to let the box be resized.
  size->flags = PPosition | PMinSize | PMaxSize;
  size->min_width = size->max_width = width_;
  size->min_height = size->max_height = height_;
  XSetWMNormalHints(dpy_, win_, size);
  XFree(size);

  XWMHints* hints = XAllocWMHints();
  hints->flags = InputHint;
  hints->input = True;
  XSetWMHints(dpy_, win_, hints);
  XFree(hints);

  Atom type = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(dpy_, win_, XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
  Atom states[2] = {XInternAtom(dpy_, "_NET_WM_STATE_MODAL", False),
                    XInternAtom(dpy_, "_NET_WM_STATE_ABOVE", False)};
  XChangeProperty(dpy_, win_, XInternAtom(dpy_, "_NET_WM_STATE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(states),
                  request_.system_modal ? 2 : 1);
  wm_protocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  wm_delete_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
  // Registering WM_DELETE_WINDOW turns the window manager's close button into a ClientMessage,
  // which run answers like Escape.
  XSetWMProtocols(dpy_, win_, &wm_delete_, 1);
}

void Dialog::draw() {
  // Repaints everything on each call: background, text lines, then each button with a bevel whose
  // light and shadow edges swap while it is pressed.
  XSetForeground(dpy_, gc_, face_);
  XFillRectangle(dpy_, win_, gc_, 0, 0, width_, height_);
  XSetForeground(dpy_, gc_, ink_);
  int y = kPad + font_->ascent;
  for (const std::string& line : lines_) {
    XDrawString(dpy_, win_, gc_, kPad, y, line.data(), int(line.size()));
    y += line_height_;
  }
  for (int i = 0; i < button_count_; ++i) {
    const Button& b = buttons_[i];
    const bool sunk = pressed_ == i;
    XSetForeground(dpy_, gc_, sunk ? shadow_ : light_);
    XDrawLine(dpy_, win_, gc_, b.x, b.y, b.x + b.w - 1, b.y);
    XDrawLine(dpy_, win_, gc_, b.x, b.y, b.x, b.y + b.h - 1);
    XSetForeground(dpy_, gc_, sunk ? light_ : shadow_);
    XDrawLine(dpy_, win_, gc_, b.x + b.w - 1, b.y, b.x + b.w - 1, b.y + b.h - 1);
    XDrawLine(dpy_, win_, gc_, b.x, b.y + b.h - 1, b.x + b.w - 1, b.y + b.h - 1);
    XSetForeground(dpy_, gc_, ink_);
    // Focused button: a solid outer frame and a dashed inner rectangle; the line style is set back
    // to solid so that later bevels stay solid.
    if (i == focus_) {
      XDrawRectangle(dpy_, win_, gc_, b.x - 1, b.y - 1, b.w + 1, b.h + 1);
      XSetLineAttributes(dpy_, gc_, 1, LineOnOffDash, CapButt, JoinMiter);
      XDrawRectangle(dpy_, win_, gc_, b.x + 3, b.y + 3, b.w - 7, b.h - 7);
      XSetLineAttributes(dpy_, gc_, 1, LineSolid, CapButt, JoinMiter);
    }
    const int label_width = XTextWidth(font_, b.label, int(strlen(b.label)));
    // The label is centred, with its baseline at (h + ascent - descent) / 2; a pressed button
    // shifts it one pixel right and down.
    XDrawString(dpy_, win_, gc_, b.x + (b.w - label_width) / 2 + (sunk ? 1 : 0),
                b.y + (b.h + font_->ascent - font_->descent) / 2 + (sunk ? 1 : 0), b.label,
                int(strlen(b.label)));
  }
  XFlush(dpy_);
}

int Dialog::button_at(int x, int y) const {
  for (int i = 0; i < button_count_; ++i) {
    const Button& b = buttons_[i];
    if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return i;
  }
  return -1;
}

MessageAnswer Dialog::answer_for_key(KeySym key) const {
  const bool yes_no = request_.buttons == MessageButtons::yes_no;
  switch (key) {
    // Letter keys answer only for buttons the box shows (Y and N for Yes/No, O for OK); otherwise
    // they give failed and are ignored.
    case XK_y:
      return yes_no ? MessageAnswer::yes : MessageAnswer::failed;
    case XK_n:
      return yes_no ? MessageAnswer::no : MessageAnswer::failed;
    case XK_o:
      return yes_no ? MessageAnswer::failed : MessageAnswer::ok;
    case XK_Return:
    case XK_KP_Enter:
    case XK_space:
      return buttons_[focus_].answer;
    case XK_Escape:
      return dismiss_answer();
    default:
      return MessageAnswer::failed;
  }
}

MessageAnswer Dialog::run() {
  for (;;) {
    // Queued events are handled first; only with an empty queue does the loop sleep in poll on the
    // X connection and the owner eventfd, so no event already in Xlib's queue waits behind poll.
    if (XPending(dpy_) == 0) {
      pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {owner_changed_fd_, POLLIN, 0}};
      poll(fds, owner_changed_fd_ >= 0 ? 2 : 1, -1);
      if (owner_changed_fd_ >= 0 && (fds[1].revents & POLLIN) != 0) {
        uint64_t count;
        // Reading resets the eventfd counter so that poll blocks again; its value is unused, only
        // the fact that the owner may have changed.
        if (read(owner_changed_fd_, &count, sizeof count) < 0) count = 0;
        follow_owner(owner_window.load(std::memory_order_acquire));
      }
      continue;
    }
    XEvent ev;
    XNextEvent(dpy_, &ev);
    // Owner events only affect stacking: a map or restack of the owner raises the box again, and
    // its destruction stops the following.
    if (owner_ != 0 && ev.xany.window == owner_) {
      if (ev.type == MapNotify || ev.type == ConfigureNotify) {
        XRaiseWindow(dpy_, win_);
        XFlush(dpy_);
      } else if (ev.type == DestroyNotify) {
        owner_ = 0;
      }
      continue;
    }
    switch (ev.type) {
      case Expose:
        if (ev.xexpose.count == 0) draw();
        break;
      case MapNotify:
        // Focus is taken only once the box is mapped, since focus on an unmapped window fails.
        XSetInputFocus(dpy_, win_, RevertToParent, CurrentTime);
        break;
      case KeyPress: {
        // Every press is recorded, auto-repeats included, each as its own entry; a release removes
        // one entry.
        keys_down_.push_back(ev.xkey.keycode);
        const KeySym key = XLookupKeysym(&ev.xkey, 0);
        if (key == XK_Tab || key == XK_ISO_Left_Tab || key == XK_Left || key == XK_Right) {
          // Focus cycles: Tab and Right step forward, Left and Shift-Tab step back by adding
          // button_count_ - 1. With two buttons both move to the other button; with one, focus
          // stays 0.
          focus_ = (focus_ + (key == XK_Left || key == XK_ISO_Left_Tab ? button_count_ - 1 : 1)) %
                   button_count_;
          draw();
        }
        break;
      }
      case KeyRelease: {
        auto seen = std::find(keys_down_.begin(), keys_down_.end(), ev.xkey.keycode);
        // A release without a recorded press belongs to a key pressed before the box had focus and
        // is ignored.
        if (seen == keys_down_.end()) break;
        keys_down_.erase(seen);
        const MessageAnswer answer = answer_for_key(XLookupKeysym(&ev.xkey, 0));
        if (answer != MessageAnswer::failed) return answer;
        break;
      }
      case ButtonPress:
        if (ev.xbutton.button == Button1) {
          pressed_ = button_at(ev.xbutton.x, ev.xbutton.y);
          if (pressed_ >= 0) focus_ = pressed_;
          draw();
        }
        break;
      case ButtonRelease:
        if (ev.xbutton.button == Button1 && pressed_ >= 0) {
          const int was = pressed_;
          pressed_ = -1;
          // A click answers only when released over the button it was pressed on; dragging off
          // cancels it and redraws the button raised.
          if (button_at(ev.xbutton.x, ev.xbutton.y) == was) return buttons_[was].answer;
          draw();
        }
        break;
      case ClientMessage:
        if (ev.xclient.message_type == wm_protocols_ && Atom(ev.xclient.data.l[0]) == wm_delete_) {
          return dismiss_answer();
        }
        break;
      default:
        break;
    }
  }
}

void Dialog::close() {
  // Unwatched before the descriptor is closed, so owner_changes_signal never writes to a closed or
  // reused descriptor.
  if (owner_changed_fd_ >= 0) {
    owner_changes_unwatch(owner_changed_fd_);
    ::close(owner_changed_fd_);
  }
  if (owner_ != 0) XSelectInput(dpy_, owner_, NoEventMask);
  if (gc_) XFreeGC(dpy_, gc_);
  if (win_) XDestroyWindow(dpy_, win_);
  if (font_) XFreeFont(dpy_, font_);
  // XSync waits until the server has handled these requests, so errors they raise arrive before
  // message_box_x11_show calls x11_errors_loud.
  XSync(dpy_, False);
}

}  // namespace

void message_box_x11_set_owner(unsigned long window) {
  // The release store pairs with the boxes' acquire loads, and the signal comes after it, so a
  // woken box reads the new window.
  owner_window.store(window, std::memory_order_release);
  owner_changes_signal();
}

MessageAnswer message_box_x11_show(const MessageBoxRequest& request) {
  // The box runs on a connection of its own, so its event loop never reads from the game window's
  // event queue.
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return MessageAnswer::failed;
  // The owner window may be gone by the time the box speaks to it.
  x11_errors_quiet(dpy);
  MessageAnswer answer = MessageAnswer::failed;
  {
    Dialog dialog(dpy, request);
    if (dialog.open()) answer = dialog.run();
    dialog.close();
  }
  x11_errors_loud(dpy);
  XCloseDisplay(dpy);
  return answer;
}
