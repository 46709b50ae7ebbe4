// The window thread: creating the window, its callbacks and event loop, the program's window
// operations, and parking the thread before the process ends.
#include "display/window.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/run_state.h"
#include "core/thread_roles.h"
#include "display/frame_build.h"
#include "display/frame_ring.h"
#include "display/present_wake.h"
#include "display/window_compose.h"
#include "display/window_identity.h"
#include "display/window_input.h"
#include "display/window_internal.h"
#include "display/window_scale.h"
#include "errors/errors.h"
#include "input/mouse.h"
#include "platform/display_check.h"
#include "platform/exit.h"
#include "platform/message_box_x11.h"
#include "platform/sleep.h"
#include "platform/x_connection.h"
#include "strings/string_store.h"

namespace {

// Where the main thread stands with the toolkit: 0 not yet in it, 1 inside it (window thread),
// 2 parked for good (or kept out of it) so that the process can end.
std::atomic<int32_t> window_phase{0};
std::atomic<int32_t> window_park_request{0};
thread_local bool on_window_thread = false;

// A title set by the program and not yet handed to the toolkit; whoever takes the pointer
// owns it.
std::atomic<char*> title_pending{nullptr};
char* title_current = nullptr;  // window thread
int32_t hints_resize_mode = 0;  // resize mode the size hints were last set for

// The toolkit's X connection, kept so that it can be shut once the window thread has parked.
std::atomic<int> connection_fd{-1};

[[noreturn]] void park_window_thread() {
  window_phase.store(2, std::memory_order_release);
  platform_sleep_forever();
}

// Exit hook: the process may end only while the window thread is out of the toolkit.
void window_park_for_exit() {
  if (on_window_thread) return;
  window_park_request.store(1, kRelaxed);
  int32_t expected = 0;
  if (window_phase.compare_exchange_strong(expected, 2)) return;
  present_wake();
  // Bounded, so that a window thread stuck inside the window system cannot keep the process
  // from ending.
  for (int i = 0; i < 2000 && window_phase.load(std::memory_order_acquire) != 2; ++i) {
    platform_sleep(1);
  }
}

// Exit hook: once the window thread is out of the toolkit, the window goes at once, not when the
// last of the process's threads is gone (on a busy machine that can take seconds).
void window_close_for_exit() {
  if (on_window_thread) return;
  window_park_for_exit();
  const int fd = connection_fd.load(kRelaxed);
  if (fd >= 0 && window_phase.load(std::memory_order_acquire) == 2) shutdown(fd, SHUT_RDWR);
}

// Message boxes of the running process. The fatal box is system-modal: the frame and timer
// threads are held and the window thread parked before it shows, so nothing else of the
// program goes on while it is open; the process ends when it closes.
MessageAnswer window_message_box(const MessageBoxRequest& request) {
  if (request.system_modal && request.critical) {
    constexpr uint32_t kHoldLimitMs = 250;
    if (thread_role() != ThreadRole::frame) thread_hold_request(frame_thread_hold, kHoldLimitMs);
    if (thread_role() != ThreadRole::timer) thread_hold_request(timer_thread_hold, kHoldLimitMs);
    window_park_for_exit();
  }
  return message_box_x11_show(request);
}

void title_apply() {
  char* title = title_pending.exchange(nullptr, std::memory_order_acquire);
  if (!title) return;
  glutSetWindowTitle(title);
  delete[] title_current;
  title_current = title;
}

void size_hints_follow_resize_mode() {
  const int32_t mode = resize_mode.load(kRelaxed);
  if (mode == hints_resize_mode || full_screen_mode.load(kRelaxed) != 0) return;
  hints_resize_mode = mode;
  // The player may size an ordinary window too: the frame keeps a whole-number scale in it.
  window_size_free();
}

[[noreturn]] void event_loop() {
  Display* dpy = glXGetCurrentDisplay();
  const int fd = ConnectionNumber(dpy);
  connection_fd.store(fd, kRelaxed);
  for (;;) {
    if (window_park_request.load(kRelaxed)) park_window_thread();
    title_apply();
    size_hints_follow_resize_mode();
    // A redraw asked for without the toolkit's knowledge (an exposure seen by the wire hook).
    if (force_redraw.load(kRelaxed) && oldest_slot.load(kRelaxed) != 0) glutPostRedisplay();
    glutMainLoopEvent();
    window_input_drain();
    if (window_park_request.load(kRelaxed)) park_window_thread();
    if (XEventsQueued(dpy, QueuedAlready) > 0) continue;
    // Sleeps until the connection has events or a frame is committed (or the program asks for
    // something); a committed frame is shown at once.
    if (present_wait(fd, redisplay_wait_ms())) glutPostRedisplay();
  }
}

// Desktops match a window to its menu entry by WM_CLASS: the program's file name, and the same
// name capitalised as the class (funhouse, Funhouse).
void window_class_set(const char* program) {
  std::string name = program ? program : "";
  name.erase(0, name.rfind('/') + 1);
  if (name.empty()) return;
  std::string class_name = name;
  class_name[0] = char(std::toupper(static_cast<unsigned char>(class_name[0])));
  XClassHint hint{name.data(), class_name.data()};
  XSetClassHint(glXGetCurrentDisplay(), glXGetCurrentDrawable(), &hint);
}

}  // namespace

void window_callbacks_register() {
  glutDisplayFunc(present_frame);
  // Keys come from window_input, in the order they went down and came up.
  window_input_select();
  glutMouseFunc(on_window_mouse_button);
  glutMotionFunc(on_window_mouse_motion);
  glutPassiveMotionFunc(on_window_mouse_motion);
  glutReshapeFunc(on_reshape);
  glutMouseWheelFunc(on_window_mouse_wheel);
}

void window_owner_publish() {
  message_box_x11_set_owner(glXGetCurrentDrawable());
}

void window_system_prepare() {
  // The program compiles no shaders worth keeping, and the cache's low-priority thread can keep
  // a busy machine's process, and with it the window, alive for seconds after the run ended.
  // A value the user set is kept.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  platform_x_connection_guard();
  window_compose_prepare();
  XInitThreads();
  platform_display_require();
  platform_exit_hook_add(window_close_for_exit);
  message_box_set_backend(window_message_box);
}

void window_run(int* argc, char** argv) {
  on_window_thread = true;
  int32_t expected = 0;
  if (!window_phase.compare_exchange_strong(expected, 1)) park_window_thread();
  glutInit(argc, argv);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
  glutInitWindowSize(1024, 552);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
  char* title = title_pending.exchange(nullptr, std::memory_order_acquire);
  glutCreateWindow(title ? title : "Untitled");
  window_class_set(*argc > 0 ? argv[0] : nullptr);
  window_identity_apply();
  title_current = title;
  window_created.store(1, kRelaxed);
  window_hooks_install();
  window_owner_publish();
  glutIgnoreKeyRepeat(0);
  window_callbacks_register();
  event_loop();
}

void window_title_set(StringDesc* title) {
  if (error_is_pending()) return;
  char* text = new char[size_t(title->length) + 1];
  if (title->length > 0) std::memcpy(text, title->text, size_t(title->length));
  text[title->length] = 0;
  delete[] title_pending.exchange(text, std::memory_order_acq_rel);
  present_wake();
}

void resize_mode_set(int32_t switch_value, int32_t mode) {
  if (error_is_pending()) return;
  if (switch_value == 1) fit_window_to_frame.store(0, kRelaxed);
  if (switch_value == 2) fit_window_to_frame.store(1, kRelaxed);
  resize_mode.store(mode, kRelaxed);
  present_wake();
}

int32_t resize_event_take() {
  if (error_is_pending()) return 0;
  if (fit_window_to_frame.load(kRelaxed) == 1) return 0;
  int32_t expected = -1;
  return resize_event_pending.compare_exchange_strong(expected, 0, kRelaxed) ? -1 : 0;
}

void full_screen_set(int32_t type, int32_t flags) {
  if (error_is_pending()) return;
  full_screen_smooth.store(flags & 1, kRelaxed);
  // The window thread takes the previous request at its next display; shutdown would stop it
  // from ever doing so, and parks the program thread instead.
  while (full_screen_request.load(kRelaxed) != -1) {
    if (shutting_down.load(kRelaxed)) park_program_thread();
    platform_sleep(1);
  }
  frame_refresh();
  full_screen_request.store(type == 1 ? 0 : type == 3 ? 2 : 1, kRelaxed);
  present_wake();
}

int32_t full_screen_get() {
  return full_screen_mode.load(kRelaxed);
}
