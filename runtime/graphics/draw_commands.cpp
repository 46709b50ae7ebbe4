// The drawing language. It moves in view pixels, whatever world coordinates are set, so that
// U is always up on the screen; the cursor is kept in the program's coordinates as every other
// operation keeps it.
#include "graphics/draw_commands.h"

#include <cmath>
#include <cstdint>

#include "errors/errors.h"
#include "graphics/canvas.h"
#include "graphics/draw.h"
#include "graphics/line_raster.h"
#include "screen/image.h"
#include "strings/string_store.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class CommandReader {
 public:
  CommandReader(const uint8_t* text, int64_t length) : text_(text), length_(length) {}

  // The next command letter in upper case, 0 at the end; spaces and ';' are skipped.
  uint8_t letter() {
    skip();
    if (at_ >= length_) return 0;
    uint8_t ch = text_[at_++];
    if (ch >= 'a' && ch <= 'z') ch = uint8_t(ch - 32);
    return ch;
  }
  bool peek_is(uint8_t upper) {
    skip();
    if (at_ >= length_) return false;
    uint8_t ch = text_[at_];
    if (ch >= 'a' && ch <= 'z') ch = uint8_t(ch - 32);
    return ch == upper;
  }
  bool peek_sign() {
    skip();
    return at_ < length_ && (text_[at_] == '+' || text_[at_] == '-');
  }
  bool peek_number() {
    skip();
    return at_ < length_ &&
           ((text_[at_] >= '0' && text_[at_] <= '9') || text_[at_] == '+' || text_[at_] == '-');
  }
  // An optionally signed decimal integer whose size is at most limit (a move's or angle's
  // within signed 32 bits; a colour's within unsigned 32 bits, so that a 32-bit image's opaque
  // colours can be named); false when there is none.
  bool number(int64_t* value, int64_t limit = INT32_MAX) {
    skip();
    bool negative = false;
    if (at_ < length_ && (text_[at_] == '+' || text_[at_] == '-')) {
      negative = text_[at_++] == '-';
      skip();
    }
    int64_t v = 0;
    int64_t digits = 0;
    while (at_ < length_ && text_[at_] >= '0' && text_[at_] <= '9') {
      v = v * 10 + (text_[at_++] - '0');
      if (v > limit) return false;
      ++digits;
    }
    if (digits == 0) return false;
    *value = negative ? -v : v;
    return true;
  }
  bool comma() {
    skip();
    if (at_ < length_ && text_[at_] == ',') {
      ++at_;
      return true;
    }
    return false;
  }

 private:
  void skip() {
    while (at_ < length_ && (text_[at_] == ' ' || text_[at_] == ';')) ++at_;
  }
  const uint8_t* text_;
  int64_t length_;
  int64_t at_ = 0;
};

struct Pen {
  Image* img;
  double vx, vy;  // view coordinates
};

bool fail() {
  raise_error(kIllegalCall);
  return false;
}

// Moves the pen to (nx, ny) in view coordinates, drawing unless blind; returns to the start
// afterwards when asked to.
bool move_to(Pen& pen, double nx, double ny, bool blind, bool back) {
  Image* img = pen.img;
  int64_t x0, y0, x1, y1;
  if (!view_pixel(pen.vx, &x0) || !view_pixel(pen.vy, &y0) || !view_pixel(nx, &x1) ||
      !view_pixel(ny, &y1)) {
    return false;
  }
  const float px = program_x_of(img, nx), py = program_y_of(img, ny);
  if (!std::isfinite(px) || !std::isfinite(py)) return fail();
  if (!blind) {
    Canvas c;
    if (!canvas_open(&c, img)) return false;
    c.colour = canvas_colour(img, img->last_draw_colour);
    raster_line(c, x0 + img->view_origin_x, y0 + img->view_origin_y, x1 + img->view_origin_x,
                y1 + img->view_origin_y, nullptr);
  }
  if (back) return true;
  pen.vx = nx;
  pen.vy = ny;
  img->pen_x = px;
  img->pen_y = py;
  return true;
}

// A move of (dx, dy) units, scaled and turned.
bool move_by(Pen& pen, double dx, double dy, bool blind, bool back) {
  const Image* img = pen.img;
  const double t = img->turn_angle * kPi / 180.0;
  const double cs = std::cos(t), sn = std::sin(t);
  const double s = img->step_scale;
  const double mx = (dx * cs + dy * sn) * s, my = (-dx * sn + dy * cs) * s;
  return move_to(pen, pen.vx + mx, pen.vy + my, blind, back);
}

bool direction(uint8_t letter, int* dx, int* dy) {
  switch (letter) {
    case 'U':
      *dx = 0, *dy = -1;
      return true;
    case 'D':
      *dx = 0, *dy = 1;
      return true;
    case 'L':
      *dx = -1, *dy = 0;
      return true;
    case 'R':
      *dx = 1, *dy = 0;
      return true;
    case 'E':
      *dx = 1, *dy = -1;
      return true;
    case 'F':
      *dx = 1, *dy = 1;
      return true;
    case 'G':
      *dx = -1, *dy = 1;
      return true;
    case 'H':
      *dx = -1, *dy = -1;
      return true;
    default:
      return false;
  }
}

bool run(CommandReader& in, Pen& pen) {
  Image* img = pen.img;
  bool blind = false, back = false;
  for (;;) {
    const uint8_t cmd = in.letter();
    if (cmd == 0) return true;
    int64_t n = 0;
    int dx, dy;
    if (direction(cmd, &dx, &dy)) {
      n = 1;
      if (in.peek_number() && !in.number(&n)) return fail();
      if (!move_by(pen, double(dx) * double(n), double(dy) * double(n), blind, back)) return false;
      blind = back = false;
      continue;
    }
    switch (cmd) {
      case 'B':
        blind = true;
        break;
      case 'N':
        back = true;
        break;
      case 'M': {
        const bool relative = in.peek_sign();
        int64_t mx, my;
        if (!in.number(&mx) || !in.comma() || !in.number(&my)) return fail();
        const bool ok = relative ? move_by(pen, double(mx), double(my), blind, back)
                                 : move_to(pen, double(mx), double(my), blind, back);
        if (!ok) return false;
        blind = back = false;
        break;
      }
      case 'A':
        if (!in.number(&n) || n < 0 || n > 3) return fail();
        img->turn_angle = double(n) * 90.0;
        break;
      case 'T':
        if (!in.peek_is('A')) return fail();
        in.letter();
        if (!in.number(&n) || n < -360 || n > 360) return fail();
        img->turn_angle = double(n);
        break;
      case 'C':
        if (!in.number(&n, UINT32_MAX) || n < 0) return fail();
        img->last_draw_colour = canvas_colour(img, uint32_t(n));
        break;
      case 'S':
        if (!in.number(&n) || n < 1 || n > 255) return fail();
        img->step_scale = double(n) / 4.0;
        break;
      case 'P': {
        int64_t fill, border;
        if (!in.number(&fill, UINT32_MAX) || fill < 0 || !in.comma() ||
            !in.number(&border, UINT32_MAX) || border < 0) {
          return fail();
        }
        // The fill leaves the drawing colour as it was.
        const uint32_t colour = img->last_draw_colour;
        draw_fill(img->pen_x, img->pen_y, uint32_t(fill), nullptr, uint32_t(border), nullptr,
                  kFillColourGiven | kFillBorderGiven);
        img->last_draw_colour = colour;
        if (error_is_pending()) return false;
        break;
      }
      default:
        // X and '=' (commands taken from variables) and everything else.
        return fail();
    }
  }
}

}  // namespace

void draw_commands(const StringDesc* text) {
  if (error_is_pending()) return;
  Image* img = dest_image.get();
  if (img->is_text || text == nullptr) {
    raise_error(kIllegalCall);
    return;
  }
  Pen pen{img, view_x_of(img, img->pen_x), view_y_of(img, img->pen_y)};
  CommandReader in(text->text, text->length);
  run(in, pen);
}
