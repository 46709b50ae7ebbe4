// The whole interface of the pcconsole runtime for a program: include this one header (or the
// folders' headers one by one). docs/writing-programs.md of the package says how a program is
// written, started and built.
#pragma once

// The statement model, starting the runtime, threads and the program's end.
#include "process/console_main.h"
#include "process/program_end.h"
#include "process/runtime_main.h"
#include "process/statement.h"
#include "process/threads.h"

// Checkpoints, events and the words the threads share; errors.
#include "core/conv_memory.h"
#include "core/events.h"
#include "core/run_state.h"
#include "core/thread_roles.h"
#include "errors/errors.h"
#include "platform/wake.h"

// Strings.
#include "strings/cp437.h"
#include "strings/string_ops.h"
#include "strings/string_store.h"

// Screen modes, pages, images, colours, text output and fonts.
#include "screen/cursor_colour.h"
#include "screen/fonts.h"
#include "screen/image.h"
#include "screen/image_handles.h"
#include "screen/palettes.h"
#include "screen/screen_mode.h"
#include "screen/text_output.h"

// Drawing, views and world coordinates, pixel arrays, image copies and outline fonts.
#include "graphics/draw.h"
#include "graphics/draw_commands.h"
#include "graphics/font_load.h"
#include "graphics/image_copy.h"
#include "graphics/pixels.h"
#include "graphics/view_world.h"

// Keys and the mouse.
#include "input/cp437.h"
#include "input/key_codes.h"
#include "input/key_events.h"
#include "input/key_ring.h"
#include "input/key_wait.h"
#include "input/mouse.h"

// Emulated memory, ports and memory blocks; machine code and software interrupts.
#include "machine/machine.h"
#include "memory/conv_access.h"
#include "memory/mem_blocks.h"
#include "memory/ports.h"

// Numbers: their text, pictures, binary strings, random numbers, clocks and waits.
#include "numbers/binary_numbers.h"
#include "numbers/number_text.h"
#include "numbers/picture.h"
#include "numbers/random.h"
#include "numbers/seed_prompt.h"
#include "numbers/timing.h"

// Files, serial ports, data, the command line, the environment, the shell and chaining.
#include "files/chain.h"
#include "files/command_line.h"
#include "files/data_read.h"
#include "files/environ.h"
#include "files/file_fields.h"
#include "files/file_records.h"
#include "files/file_statements.h"
#include "files/file_system.h"
#include "files/file_text.h"
#include "files/serial_spec.h"
#include "files/shell.h"

// The console and the input statement.
#include "console/console.h"
#include "console/input_parse.h"
#include "console/input_statement.h"

// The network and the desktop.
#include "net/desktop.h"
#include "net/tcp.h"

// The printer and input devices.
#include "devices/devices.h"
#include "devices/keyboard_buttons.h"
#include "printer/printer.h"

// The window and the display statements (automatic or manual frames).
#include "display/frame_build.h"
#include "display/window.h"
#include "display/window_identity.h"
