// Message boxes on the terminal, for a run with the console alone.
#pragma once
#include "platform/message_box.h"

// Caption and text on standard error (after the console's own output). A Yes/No question is
// answered on the controlling terminal (y or n, then Enter), never from standard input, which
// holds the program's data; without a terminal, or at its end, the default answer (Yes, OK)
// is taken.
MessageAnswer console_message_box(const MessageBoxRequest& request);

// The answer a line typed at the question gives: y or n in either case after spaces, else
// the default (Yes).
MessageAnswer console_answer_of(const char* line, size_t length);
