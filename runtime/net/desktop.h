// The program's reach into the desktop: the text clipboard, desktop capture, synthetic clicks
// and typing.
#pragma once
#include <cstdint>

#include "strings/string_store.h"

// Makes the string the clipboard's text (readers see it up to its first zero byte).
void clipboard_set(StringDesc* text);
// The clipboard's text as a new temporary string; empty when it holds no text.
StringDesc* clipboard_get();

// Handle of a new 32-bit image holding the desktop between the corners (clamped to the desktop)
// or the whole desktop when no corners are given; 0 when there is no desktop, and 0 with error 5
// when the corners leave no area.
int32_t desktop_capture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool corners_given);
// Clicks the left mouse button at a desktop position.
void desktop_click(int32_t x, int32_t y);
// Sends the string's bytes as key presses: Tab, Backspace, Enter, Ctrl with a letter for the
// other codes 1-26, the extended keys of two-byte codes (0 and a scan code), and printable
// characters with Shift where the keyboard needs it.
void desktop_type(StringDesc* text);

// Desktop size read by the first capture and kept for later ones; 0 before it.
extern int32_t desktop_width;
extern int32_t desktop_height;
