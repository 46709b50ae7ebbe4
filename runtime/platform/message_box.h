// Modal message boxes: the error dialogs' only way to the user.
#pragma once
#include <functional>

enum class MessageButtons { ok, yes_no };
enum class MessageAnswer { ok, yes, no, failed };

struct MessageBoxRequest {
  const char* caption = "";  // not owned: reporting an error allocates nothing
  const char* text = "";
  MessageButtons buttons = MessageButtons::ok;
  bool system_modal = false;  // nothing else of the program proceeds while it is open
  bool critical = false;      // shown with the stop sign: the program cannot go on
};

// Shows a box and waits for the answer. Tried in order: the test answerer, the window layer's
// dialog, and last the headless fallback, which writes caption and text to standard error and
// takes the default answer (OK, or Yes), as for a box that cannot be shown.
MessageAnswer message_box_show(const MessageBoxRequest& request);

// Test seam: answers every box in place of the user. An empty function removes it.
using MessageBoxAnswerer = std::function<MessageAnswer(const MessageBoxRequest&)>;
void message_box_set_answerer(MessageBoxAnswerer answerer);

// The window layer's real dialog; returns MessageAnswer::failed when it cannot show the box.
using MessageBoxBackend = MessageAnswer (*)(const MessageBoxRequest&);
void message_box_set_backend(MessageBoxBackend backend);
