// The mouse through the software-interrupt interface, as programs of the PC's own era read it:
// interrupt 33h resets the driver (AX = 0), shows the pointer (AX = 1), reports the position
// and the buttons held (AX = 3) and counts a button's presses (AX = 5), so that a click between
// two looks is not missed. The program draws where the left button is held, shows the
// position, and ends with a click of the right button or any key.
#include <pcconsole.h>

namespace {

RegisterBlock mouse_call(int16_t function, int16_t bx = 0) {
  RegisterBlock in{};
  in.ax = function;
  in.bx = bx;
  in.ds = in.es = -1;  // the default data segment
  RegisterBlock out{};
  call_interrupt(0x33, &in, &out);
  return out;
}

void program() {
  Routine routine;
  window_title_set(text("Mouse"));
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  routine.end(10);
  if (mouse_call(0).ax == 0) {
    print_line(text("No mouse driver."));
    routine.end(20);
    end_program();
  }
  mouse_call(1);
  print_line(text("Hold the left button to draw; a right click or a key ends."));
  routine.end(30);

  int32_t last_x = -1;
  int32_t last_y = -1;
  for (;;) {
    const RegisterBlock state = mouse_call(3);
    const int32_t x = uint16_t(state.cx);
    const int32_t y = uint16_t(state.dx);
    routine.end(40);
    if (mouse_call(5, 1).bx > 0 || read_key()->length > 0) break;  // BX = 1: the right button
    routine.end(50);
    if ((state.bx & 1) != 0) {
      if (last_x >= 0) {
        draw_line(float(last_x), float(last_y), float(x), float(y), 14, 0,
                  kLineFirstGiven | kLineColourGiven);
      }
      last_x = x;
      last_y = y;
    } else {
      last_x = last_y = -1;
    }
    routine.end(60);
    cursor_place(2, 1, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
    print_stay(string_concat(string_concat(text("x"), number_text(x)),
                             string_concat(text("  y"), number_text(y))));
    print_stay(text("    "));
    routine.end(70);
    // A status poll that finds nothing new gives up the processor, so this loop idles.
  }
  end_program();
}

}  // namespace

int main(int argc, char** argv) {
  return runtime_main(argc, argv, program);
}
