// The message box as a small X11 dialog window with its own display connection.
#pragma once
#include "platform/message_box.h"

// Shows the box and waits for the answer: Yes/No or OK buttons, answered by mouse or keyboard
// (Y, N, Enter and Space for the focused button, Esc and the close button for No or OK).
// MessageAnswer::failed when no display can be opened. Any thread may call it; other threads
// go on meanwhile.
MessageAnswer message_box_x11_show(const MessageBoxRequest& request);

// The window the box belongs to (kept above it by the window manager); 0 for none.
void message_box_x11_set_owner(unsigned long window);
