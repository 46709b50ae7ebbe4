// The window's key reports, as the toolkit and the window system's key hooks deliver them.
#pragma once
#include <cstdint>

// Modifier bits as glutGetModifiers reports them (GLUT_ACTIVE_SHIFT, _CTRL, _ALT).
constexpr int kModifierShift = 1;
constexpr int kModifierCtrl = 2;
constexpr int kModifierAlt = 4;

// A character key (keyboard and keyboard-up callbacks); modifiers as glutGetModifiers gives
// them inside the callback.
void on_char_key(unsigned char character, bool down, int modifiers);

// A special key (special and special-up callbacks) by the toolkit's number; unmapped keys are
// ignored.
void on_special_key(int key, bool down);

// A key seen by the window system's own key hook: Pause (100019) and Break (100318), value > 0
// for a press. False for any other code: the hook did not handle it.
bool on_window_key(int32_t code, int32_t value);
