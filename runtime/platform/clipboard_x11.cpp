// CLIPBOARD selection served by a hidden window on a connection and thread of its own. The
// caller's thread hands each request over and waits for the service thread's answer, so only
// that thread ever touches the connection.
#include "platform/clipboard_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/desktop_x11_errors.h"
#include "platform/sleep.h"
#include "platform/text_utf8.h"

namespace {

enum class RequestKind { set, get };

struct Request {
  RequestKind kind;
  std::string text;  // set: the new text; get: the answer
  std::atomic<int> done{0};
};

// How long another owner may take to answer before the clipboard reads as empty.
constexpr uint32_t kOwnerAnswerMs = 2000;

// ---- State of the service thread ----
Display* display = nullptr;
Window window = 0;
Atom atom_clipboard, atom_targets, atom_utf8, atom_text, atom_incr, atom_property;
std::string owned_text;  // what we serve while we own the selection

// Hand-over between the caller and the service thread.
std::atomic<Request*> pending{nullptr};
int wake_pipe[2] = {-1, -1};
// 0 not tried yet, 1 running, -1 no display.
std::atomic<int> service_state{0};

// ---- Serving the selection ----

// A text too large for one request goes out in pieces (the INCR protocol): each piece once the
// requestor has deleted the previous one, then an empty piece to end it.
struct Transfer {
  Window requestor;
  Atom property;
  Atom type;
  std::shared_ptr<const std::string> data;
  size_t sent = 0;
  uint32_t active_ms;  // when the requestor last took a piece
};
std::vector<Transfer> transfers;

// A requestor that takes no piece for this long has gone away or given up.
constexpr uint32_t kTransferIdleMs = 10000;

// The service thread talks to real clients in real time, whatever a test does to the clock.
uint32_t now_ms() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// Largest property value one request can carry, in bytes.
size_t request_bytes() {
  const long units = XExtendedMaxRequestSize(display) != 0 ? XExtendedMaxRequestSize(display)
                                                           : XMaxRequestSize(display);
  return size_t(units) * 4 - 256;
}

size_t piece_bytes() {
  return std::min<size_t>(request_bytes(), size_t(1) << 20);
}

void transfer_end(size_t index) {
  const Window requestor = transfers[index].requestor;
  transfers.erase(transfers.begin() + long(index));
  for (const Transfer& t : transfers) {
    if (t.requestor == requestor) return;
  }
  XSelectInput(display, requestor, NoEventMask);
}

size_t transfer_find(Window requestor, Atom property) {
  for (size_t i = 0; i < transfers.size(); ++i) {
    if (transfers[i].requestor == requestor && transfers[i].property == property) return i;
  }
  return transfers.size();
}

void transfer_start(Window requestor, Atom property, Atom type,
                    std::shared_ptr<const std::string> data) {
  const size_t old = transfer_find(requestor, property);
  if (old < transfers.size()) transfer_end(old);
  // Watched before the announcement, so that the requestor's deletion cannot be missed.
  XSelectInput(display, requestor, PropertyChangeMask | StructureNotifyMask);
  const long size = long(data->size());
  XChangeProperty(display, requestor, property, atom_incr, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  transfers.push_back({requestor, property, type, std::move(data), 0, now_ms()});
}

// The requestor deleted the property: the next piece, or the empty one that ends the transfer.
void transfer_continue(size_t index) {
  Transfer& t = transfers[index];
  const size_t length = std::min(piece_bytes(), t.data->size() - t.sent);
  XChangeProperty(display, t.requestor, t.property, t.type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(t.data->data() + t.sent), int(length));
  t.sent += length;
  t.active_ms = now_ms();
  if (length == 0) transfer_end(index);
  XFlush(display);
}

void transfers_prune() {
  for (size_t i = transfers.size(); i-- > 0;) {
    if (now_ms() - transfers[i].active_ms >= kTransferIdleMs) transfer_end(i);
  }
}

void answer_request(const XSelectionRequestEvent& request) {
  XSelectionEvent reply;
  std::memset(&reply, 0, sizeof reply);
  reply.type = SelectionNotify;
  reply.display = request.display;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = None;
  const Atom property = request.property != None ? request.property : request.target;
  if (request.selection == atom_clipboard && request.owner == window) {
    if (request.target == atom_targets) {
      const Atom targets[] = {atom_targets, atom_utf8, XA_STRING, atom_text};
      XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(targets), 4);
      reply.property = property;
    } else if (request.target == atom_utf8 || request.target == XA_STRING ||
               request.target == atom_text) {
      const bool utf8 = request.target == atom_utf8;
      const Atom type = utf8 ? atom_utf8 : XA_STRING;
      auto data =
          std::make_shared<const std::string>(utf8 ? latin1_to_utf8(owned_text) : owned_text);
      if (data->size() <= request_bytes()) {
        XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data->data()), int(data->size()));
      } else {
        transfer_start(request.requestor, property, type, std::move(data));
      }
      reply.property = property;
    }
  }
  XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(display);
}

void handle_event(const XEvent& event) {
  if (event.type == SelectionRequest) {
    answer_request(event.xselectionrequest);
  } else if (event.type == SelectionClear && event.xselectionclear.selection == atom_clipboard) {
    owned_text.clear();
  } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
    const size_t index = transfer_find(event.xproperty.window, event.xproperty.atom);
    if (index < transfers.size()) transfer_continue(index);
  } else if (event.type == DestroyNotify) {
    for (size_t i = transfers.size(); i-- > 0;) {
      if (transfers[i].requestor == event.xdestroywindow.window) {
        transfers.erase(transfers.begin() + long(i));
      }
    }
  }
}

// Waits for an event the test accepts, serving every other event meanwhile. False on time-out.
template <class Test>
bool wait_for_event(Test test, uint32_t limit_ms, XEvent* found) {
  const uint32_t start = now_ms();
  for (;;) {
    while (XPending(display) > 0) {
      XNextEvent(display, found);
      if (test(*found)) return true;
      handle_event(*found);
    }
    const uint32_t waited = now_ms() - start;
    if (waited >= limit_ms) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, int(limit_ms - waited));
  }
}

// A server timestamp, from a zero-length append to our own window's property.
Time server_time() {
  XChangeProperty(display, window, atom_property, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  const bool seen = wait_for_event(
      [](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.window == window &&
               e.xproperty.atom == atom_property;
      },
      kOwnerAnswerMs, &event);
  return seen ? event.xproperty.time : CurrentTime;
}

void text_set(const std::string& text) {
  // Readers of the text clipboard see it up to its first zero byte.
  owned_text = text.substr(0, text.find('\0'));
  XSetSelectionOwner(display, atom_clipboard, window, server_time());
  if (XGetSelectionOwner(display, atom_clipboard) != window) owned_text.clear();
}

// Reads and deletes our property; false when it is missing.
bool property_take(std::string* bytes, Atom* type) {
  bytes->clear();
  long offset = 0;
  for (;;) {
    Atom actual;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, atom_property, offset, 1 << 20, False, AnyPropertyType,
                           &actual, &format, &items, &after, &data) != Success ||
        actual == None) {
      if (data != nullptr) XFree(data);
      return false;
    }
    *type = actual;
    const size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
    bytes->append(reinterpret_cast<char*>(data), items * unit);
    XFree(data);
    offset += long(items * size_t(format) / 32);
    if (after == 0) break;
  }
  XDeleteProperty(display, window, atom_property);
  XFlush(display);
  return true;
}

// A large text arrives in pieces, each announced by a new value of our property.
bool incremental_take(std::string* bytes) {
  bytes->clear();
  for (;;) {
    XEvent event;
    const bool seen = wait_for_event(
        [](const XEvent& e) {
          return e.type == PropertyNotify && e.xproperty.window == window &&
                 e.xproperty.atom == atom_property && e.xproperty.state == PropertyNewValue;
        },
        kOwnerAnswerMs, &event);
    if (!seen) return false;
    std::string piece;
    Atom type;
    if (!property_take(&piece, &type)) return false;
    if (piece.empty()) return true;
    bytes->append(piece);
  }
}

// The selection converted to one text target; false when the owner refuses or does not answer.
bool convert(Atom target, std::string* bytes) {
  XDeleteProperty(display, window, atom_property);
  XConvertSelection(display, atom_clipboard, target, atom_property, window, CurrentTime);
  XFlush(display);
  XEvent event;
  const bool seen = wait_for_event(
      [](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == window &&
               e.xselection.selection == atom_clipboard;
      },
      kOwnerAnswerMs, &event);
  if (!seen || event.xselection.property == None) return false;
  Atom type;
  if (!property_take(bytes, &type)) return false;
  if (type == atom_incr) return incremental_take(bytes);
  return type == target || (target == XA_STRING && type == atom_text);
}

std::string text_get() {
  const Window owner = XGetSelectionOwner(display, atom_clipboard);
  if (owner == None) return {};
  if (owner == window) return owned_text;
  std::string bytes;
  std::string text;
  if (convert(atom_utf8, &bytes)) {
    text = utf8_to_latin1(bytes);
  } else if (convert(XA_STRING, &bytes)) {
    text = bytes;
  }
  return text.substr(0, text.find('\0'));
}

void service_loop() {
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      handle_event(event);
    }
    transfers_prune();
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    poll(fds, 2, transfers.empty() ? -1 : int(kTransferIdleMs));
    if ((fds[1].revents & POLLIN) != 0) {
      char drain[64];
      if (read(wake_pipe[0], drain, sizeof drain) < 0) continue;
    }
    if (Request* request = pending.exchange(nullptr, std::memory_order_acquire)) {
      if (request->kind == RequestKind::set) {
        text_set(request->text);
      } else {
        request->text = text_get();
      }
      request->done.store(1, std::memory_order_release);
    }
  }
}

bool service_start() {
  int state = service_state.load(std::memory_order_acquire);
  if (state != 0) return state > 0;
  display = XOpenDisplay(nullptr);
  if (display == nullptr || pipe2(wake_pipe, O_CLOEXEC) != 0) {
    service_state.store(-1, std::memory_order_release);
    return false;
  }
  x11_errors_quiet(display);
  window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display, window, PropertyChangeMask);
  atom_clipboard = XInternAtom(display, "CLIPBOARD", False);
  atom_targets = XInternAtom(display, "TARGETS", False);
  atom_utf8 = XInternAtom(display, "UTF8_STRING", False);
  atom_text = XInternAtom(display, "TEXT", False);
  atom_incr = XInternAtom(display, "INCR", False);
  atom_property = XInternAtom(display, "RUNTIME_CLIPBOARD", False);
  XFlush(display);
  std::thread(service_loop).detach();
  service_state.store(1, std::memory_order_release);
  return true;
}

void run(Request* request) {
  if (!service_start()) return;
  pending.store(request, std::memory_order_release);
  const char wake = 1;
  if (write(wake_pipe[1], &wake, 1) < 0) return;
  while (request->done.load(std::memory_order_acquire) == 0) platform_sleep(0);
}

}  // namespace

void clipboard_text_set(const std::string& text) {
  Request request{RequestKind::set, text};
  run(&request);
}

std::string clipboard_text_get() {
  Request request{RequestKind::get, {}};
  run(&request);
  return request.text;
}
