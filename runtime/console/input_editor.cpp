// The input statement's line editor and its picture on the screen.
#include "console/input_editor.h"

#include <algorithm>

#include "input/key_codes.h"
#include "screen/image.h"
#include "screen/text_output.h"

namespace {

// Byte values of the keys as key() receives them in the first byte; extended keys arrive as byte 0
// instead.
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;
// Tab types spaces until cursor_ is a multiple of this: from cursor 3 it types 5 spaces to reach
// 8, and from cursor 8 it types 8 to reach 16.
constexpr size_t kTabStop = 8;
constexpr uint8_t kUnderline = '_';

}  // namespace

// ---- LineEditor ------------------------------------------------------------------------------

void LineEditor::mark(size_t from, size_t to) {
  // changed_from_ starts at SIZE_MAX and changed_to_ at 0, so the first mark sets both and later
  // marks only widen the range until clear_changed.
  changed_from_ = std::min(changed_from_, from);
  changed_to_ = std::max(changed_to_, to);
}

void LineEditor::clear_changed() {
  changed_from_ = SIZE_MAX;
  changed_to_ = 0;
}

void LineEditor::type(uint8_t ch) {
  // Inserts in insert mode or at the end, where there is nothing to overwrite; the length cap
  // applies only here, so overwriting still works on a full line.
  if (insert_ || cursor_ == text_.size()) {
    if (text_.size() >= max_length_) return;
    text_.insert(text_.begin() + long(cursor_), char(ch));
    // Everything from the insert point to the new end shifted right by one, so all of it is
    // marked.
    mark(cursor_, text_.size());
  } else {
    text_[cursor_] = char(ch);
    mark(cursor_, cursor_ + 1);
  }
  ++cursor_;
}

bool LineEditor::key(const uint8_t* bytes, int32_t length) {
  if (length <= 0) return false;
  const size_t old_length = text_.size();
  // An extended key is byte 0 followed by the scan code; shifting the scan code left by 8 gives
  // the value compared with the kKey constants.
  if (length >= 2 && bytes[0] == 0) {
    switch (KeyCode(bytes[1]) << 8) {
      case kKeyLeft:
        if (cursor_ > 0) --cursor_;
        break;
      case kKeyRight:
        if (cursor_ < text_.size()) ++cursor_;
        break;
      case kKeyHome:
        cursor_ = 0;
        break;
      case kKeyEnd:
        cursor_ = text_.size();
        break;
      case kKeyInsert:
        insert_ = !insert_;
        break;
      case kKeyDelete:
        if (cursor_ < text_.size()) {
          text_.erase(cursor_, 1);
          // Ending the mark at the old length covers the last cell, which now holds no character,
          // so draw blanks it.
          mark(cursor_, old_length);
        }
        break;
      default:
        break;
    }
    // An extended key never ends the line.
    return false;
  }
  const uint8_t ch = bytes[0];
  switch (ch) {
    case kEnter:
      return true;
    case kBackspace:
      if (cursor_ > 0) {
        --cursor_;
        text_.erase(cursor_, 1);
        mark(cursor_, old_length);
      }
      return false;
    case kEscape:
      text_.clear();
      cursor_ = 0;
      // Marks every old cell so draw blanks the whole former line.
      mark(0, old_length);
      return false;
    case kTab:
      // The do-while always types at least one space, and it stops early once the line reaches
      // max_length_.
      do {
        type(' ');
      } while (cursor_ % kTabStop != 0 && text_.size() < max_length_);
      return false;
    default:
      // Control bytes below 32 and byte 127 are ignored.
      if (ch >= 32 && ch != 127) type(ch);
      return false;
  }
}

// ---- EditorView ------------------------------------------------------------------------------

EditorView::EditorView() {
  Image* img = dest_image.get();
  // A print that ended in the last column left its wrap pending; it is taken first so the line
  // starts on the next row.
  if (img->wrap_pending) {
    img->wrap_pending = 0;
    new_line();
  }
  anchor();
  saved_cursor_shown_ = img->cursor_shown;
  // On text images the text cursor is shown while editing; finish puts back the saved setting.
  if (!graphics_) img->cursor_shown = 1;
}

void EditorView::anchor() {
  Image* img = dest_image.get();
  image_ = img;
  pixels_ = img->pixels;
  width_ = img->width;
  height_ = img->height;
  font_ = img->font;
  mode_ = img->mode;
  graphics_ = !img->is_text;
  // At least one column, so cell_of never divides or takes a remainder by zero.
  cols_ = std::max<int64_t>(image_text_cols(img), 1);
  rows_ = image_text_rows(img);
  start_row_ = img->cursor_row;
  start_col_ = std::clamp<int64_t>(img->cursor_col, 1, cols_);
  // Only an anchor inside the print window scrolls; anywhere else make_room does nothing and rows
  // past the image are simply not drawn.
  scrolls_ = start_row_ >= img->print_top && start_row_ <= img->print_bottom;
  underline_at_ = SIZE_MAX;
}

bool EditorView::still_valid() const {
  const Image* img = dest_image.get();
  return img == image_ && img->in_use && img->pixels == pixels_ && img->width == width_ &&
         img->height == height_ && img->font == font_ && img->mode == mode_;
}

void EditorView::reanchor(LineEditor& editor) {
  anchor();
  // The whole line is redrawn below, so pending changes are dropped.
  editor.clear_changed();
  make_room(std::max(editor.text().size(), editor.cursor()));
  draw(editor.text(), 0, editor.text().size());
  draw_cursor(editor.text(), editor.cursor());
}

EditorView::Cell EditorView::cell_of(size_t index) const {
  // Zero-based offset from column 1 of the anchor row. With 80 columns, start_col_ 75 and index
  // 10, linear is 84, which is the next row, column 5.
  const int64_t linear = start_col_ - 1 + int64_t(index);
  return {start_row_ + linear / cols_, linear % cols_ + 1};
}

void EditorView::make_room(size_t index) {
  if (!scrolls_) return;
  Image* img = image_;
  // One scroll per row the line grows past the bottom; the anchor moves up with the text.
  while (cell_of(index).row > img->print_bottom) {
    img->cursor_row = img->print_bottom;
    new_line();
    --start_row_;
  }
}

void EditorView::draw(const std::string& text, size_t from, size_t to) {
  if (from >= to) return;
  Image* img = image_;
  // Only the cells of the rows that can be seen are drawn.
  const int64_t top = scrolls_ ? img->print_top : 1;
  const int64_t bottom = scrolls_ ? img->print_bottom : rows_;
  // Text index at column 1 of the top visible row, negative when the anchor is lower. Top 1,
  // start_row_ 3, start_col_ 5 and 80 columns give (1-3)*80-4 = -164, clamped below to 0.
  const int64_t first_visible = (top - start_row_) * cols_ - (start_col_ - 1);
  const int64_t end_visible = (bottom + 1 - start_row_) * cols_ - (start_col_ - 1);
  const size_t begin =
      size_t(std::max<int64_t>(int64_t(from), std::max<int64_t>(first_visible, 0)));
  const size_t end = size_t(std::min<int64_t>(int64_t(to), std::max<int64_t>(end_visible, 0)));
  // The print mode is switched for drawing and restored afterwards.
  const uint8_t saved_mode = img->print_mode;
  img->print_mode = 3;
  for (size_t i = begin; i < end; ++i) {
    const Cell c = cell_of(i);
    // Skips rows outside the image, which happens when a non-scrolling anchor lets the text run
    // below.
    if (c.row < 1 || c.row > rows_) continue;
    img->cursor_row = int16_t(c.row);
    img->cursor_col = int16_t(c.col);
    // Cells past the end of the text are drawn as blanks; this is how removed characters
    // disappear.
    put_char(i < text.size() ? uint8_t(text[i]) : ' ');
  }
  img->print_mode = saved_mode;
}

void EditorView::draw_cursor(const std::string& text, size_t index) {
  Image* img = image_;
  const Cell c = cell_of(index);
  const bool seen = c.row >= 1 && c.row <= rows_;
  if (seen) {
    img->cursor_row = int16_t(c.row);
    img->cursor_col = int16_t(c.col);
  }
  // The wrap flag is cleared even when the cell is off screen.
  img->wrap_pending = 0;
  if (!graphics_ || !seen) return;
  // The underline goes over the glyph of the cell, in the foreground colour only.
  const uint8_t saved_mode = img->print_mode;
  img->print_mode = 1;
  put_char(kUnderline);
  img->print_mode = saved_mode;
  // Recorded so that update and finish can redraw this cell without the underline.
  underline_at_ = index;
  (void)text;
}

void EditorView::update(LineEditor& editor) {
  const std::string& text = editor.text();
  size_t from = editor.changed_from();
  size_t to = editor.changed_to();
  if (underline_at_ != SIZE_MAX) {
    // The cell under the old underline is drawn again without it.
    from = std::min(from, underline_at_);
    to = std::max(to, underline_at_ + 1);
    underline_at_ = SIZE_MAX;
  }
  editor.clear_changed();
  // Scrolls before drawing so cell_of already uses the moved start_row_.
  make_room(std::max(text.size(), editor.cursor()));
  draw(text, from, to);
  draw_cursor(text, editor.cursor());
}

void EditorView::finish(const LineEditor& editor, bool stay_on_line) {
  Image* img = image_;
  const std::string& text = editor.text();
  // Redrawing the cell removes the underline.
  if (underline_at_ != SIZE_MAX) draw(text, underline_at_, underline_at_ + 1);
  underline_at_ = SIZE_MAX;
  if (!graphics_) img->cursor_shown = saved_cursor_shown_;
  // The cursor goes behind the text; a text that ends in the last column leaves it there with
  // the wrap deferred, as a print that ends there does.
  const size_t n = text.size();
  // With 80 columns, start_col_ 75 and 6 characters, 74+6 = 80 is a multiple of 80, so the cursor
  // stays on index 5 in column 80 with the wrap pending.
  const bool at_edge = n > 0 && (start_col_ - 1 + int64_t(n)) % cols_ == 0;
  const Cell c = at_edge ? cell_of(n - 1) : cell_of(n);
  // Kept within the image rows when the text ran below a non-scrolling anchor.
  img->cursor_row = int16_t(std::clamp<int64_t>(c.row, 1, std::max<int64_t>(rows_, 1)));
  img->cursor_col = int16_t(c.col);
  img->wrap_pending = at_edge ? 1 : 0;
  if (!stay_on_line) print_bytes(nullptr, 0, 1);
}
