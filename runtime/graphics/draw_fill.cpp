// Flood fill with a colour or a tile.

#include "errors/errors.h"
#include "graphics/canvas.h"
#include "graphics/draw.h"
#include "graphics/fill_region.h"
#include "graphics/fill_tile.h"
#include "screen/image.h"
#include "strings/string_store.h"

// The tile is decoded before any drawing, so a bad tile or background text raises kIllegalCall and
// leaves the pen where it was.
void draw_fill(float x, float y, uint32_t colour, const StringDesc* tile_text, uint32_t border,
               const StringDesc* background, int32_t flags) {
  if (error_is_pending()) return;
  Canvas c;
  if (!canvas_open(&c, dest_image.get())) return;
  Image* img = c.img;
  // A colour given with a tile overrides the tile, so the fill uses that colour.
  const bool use_tile = (flags & kFillTileGiven) && !(flags & kFillColourGiven);
  // Static, so the decoded tile survives into the painting lambda below; each tile fill decodes
  // into it again.
  static Tile tile;
  if (use_tile &&
      (tile_text == nullptr || !tile_decode(img, tile_text->text, tile_text->length, &tile))) {
    raise_error(kIllegalCall);
    return;
  }
  // The background tile is a row pattern the region may already hold; the map of done spans
  // lets a tile fill such a region anyway, so it is only checked.
  if ((flags & kFillBackgroundGiven) && use_tile) {
    Tile unused;
    if (background == nullptr || !tile_decode(img, background->text, background->length, &unused)) {
      raise_error(kIllegalCall);
      return;
    }
  }
  // With the step flag the coordinates are offsets from the pen.
  if (flags & kFillStep) {
    x += img->pen_x;
    y += img->pen_y;
  }
  int64_t px, py;
  // If pixel_of fails, nothing is drawn and the pen does not move.
  if (!pixel_of(img, x, y, &px, &py)) return;
  const uint32_t fill = canvas_colour(img, (flags & kFillColourGiven) ? colour : img->fg);
  // Without a given border, tile fills stop at the foreground and colour fills stop at the fill
  // colour itself, e.g. filling with colour 4 stops at pixels already 4.
  const uint32_t edge = canvas_colour(img, (flags & kFillBorderGiven) ? border
                                           : use_tile                 ? img->fg
                                                                      : fill);
  c.colour = fill;
  if (!use_tile) {
    // Wide canvases paint boxes through canvas_box; byte canvases are written directly with the
    // colour cut to one byte.
    if (c.wide) {
      fill_region(c, px, py, edge, [&](int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
        canvas_box(c, x1, y1, x2, y2);
      });
    } else {
      fill_region_bytes(c, px, py, edge, uint8_t(fill));
    }
    img->last_draw_colour = fill;
  } else {
    fill_region(c, px, py, edge, [&](int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
      // A copy, so each pixel's colour can be set without changing the colour of c.
      Canvas one = c;
      for (int32_t row = y1; row <= y2; ++row) {
        // The pattern repeats every tile.rows rows and every kTileWidth columns, e.g. with 8 rows,
        // row 10 uses pattern row 2.
        const uint32_t* pattern = tile.colour[row % tile.rows];
        for (int32_t col = x1; col <= x2; ++col) {
          one.colour = pattern[col % kTileWidth];
          canvas_put(one, col, row);
        }
      }
    });
  }
  img->pen_x = x;
  img->pen_y = y;
}
