// The text clipboard as the X11 CLIPBOARD selection. Texts are bytes read as Latin-1 when they
// are exchanged with other clients as UTF-8.
#pragma once
#include <string>

// Makes the text the clipboard's content, served by a small hidden window of ours for as long
// as the process lives or until another client takes the clipboard. Nothing happens without a
// display or when the clipboard cannot be taken.
void clipboard_text_set(const std::string& text);

// The clipboard's text, from us or from another client; empty when there is no display, no
// owner, or no text (for example an image).
std::string clipboard_text_get();
