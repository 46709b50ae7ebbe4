// The line editor of the keyboard input statement: the text typed so far, the insert point and
// the keys that edit them, apart from the screen (LineEditor); and its picture at the text
// cursor of dest_image in any screen mode (EditorView).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct Image;

// Longest line the editor takes; keys that would make it longer do nothing.
constexpr size_t kEditorMaxLength = size_t(1) << 24;

class LineEditor {
 public:
  explicit LineEditor(size_t max_length = kEditorMaxLength) : max_length_(max_length) {}

  // Applies one key as read_key gives it: a character byte, or byte 0 and a scan code. Enter
  // takes the line (true); Backspace, Delete, Left, Right, Home, End and Insert edit and move;
  // Esc clears; Tab types spaces to the next multiple of 8; other characters from 32 up (but
  // 127) are typed, inserted or over the character at the insert point. Other keys do nothing.
  bool key(const uint8_t* bytes, int32_t length);

  const std::string& text() const { return text_; }
  size_t cursor() const { return cursor_; }
  bool insert_mode() const { return insert_; }

  // Positions whose characters may have changed since the last clear_changed: from..to-1
  // (to covers the text's length before and after, so removed characters are blanked).
  size_t changed_from() const { return changed_from_; }
  size_t changed_to() const { return changed_to_; }
  void clear_changed();

 private:
  void type(uint8_t ch);
  void mark(size_t from, size_t to);

  size_t max_length_;
  std::string text_;
  size_t cursor_ = 0;
  bool insert_ = true;
  size_t changed_from_ = SIZE_MAX;
  size_t changed_to_ = 0;
};

// The editor's line drawn from an anchor cell of an image, wrapping at its last column and
// scrolling the print window when it grows past the bottom; the insert point shown as the
// text cursor (text images) or an underline over its cell (graphics images).
class EditorView {
 public:
  // Anchors at the cursor of dest_image; a deferred wrap moves to the next line first.
  EditorView();
  // Draws what changed and places the cursor.
  void update(LineEditor& editor);
  // Leaves the cursor behind the text and takes the underline away. stay_on_line keeps it
  // there; otherwise a line break follows, as a print's line end.
  void finish(const LineEditor& editor, bool stay_on_line);
  // True while dest_image is still the image the view was anchored on (an event handler may
  // have changed the screen meanwhile).
  bool still_valid() const;
  // Anchors afresh at the cursor of dest_image and draws the whole line there.
  void reanchor(LineEditor& editor);

 private:
  struct Cell {
    int64_t row;
    int64_t col;
  };
  void anchor();
  Cell cell_of(size_t index) const;
  void make_room(size_t index);
  void draw(const std::string& text, size_t from, size_t to);
  void draw_cursor(const std::string& text, size_t index);

  Image* image_ = nullptr;
  uint8_t* pixels_ = nullptr;
  int32_t width_ = 0, height_ = 0, font_ = 0, mode_ = 0;
  int64_t start_row_ = 1, start_col_ = 1;
  int64_t cols_ = 80, rows_ = 25;
  bool scrolls_ = false;  // anchored inside the print window
  bool graphics_ = false;
  uint8_t saved_cursor_shown_ = 0;
  size_t underline_at_ = SIZE_MAX;  // cell that carries the graphics cursor
};
