// Loading and freeing outline fonts: the face, its scale onto the text grid, and the glyph
// cache that text output draws from.
#include "graphics/font_load.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "errors/errors.h"
#include "graphics/canvas.h"
#include "graphics/outline_font.h"
#include "screen/fonts.h"
#include "screen/image.h"
#include "strings/string_store.h"

namespace {

// The error numbers raised below for an unknown font handle and for a full font table.
constexpr int32_t kInvalidHandle = 258;
constexpr int32_t kOutOfMemory = 518;
// Font files beyond this size are not fonts a program prints with.
constexpr long kFileMax = 64L << 20;

// One FreeType library is shared by every font opened here; library_ready creates it on first use.
FT_Library library = nullptr;

bool library_ready() {
  // A failed initialisation leaves the library null, so the next load tries again.
  if (!library && FT_Init_FreeType(&library) != 0) library = nullptr;
  return library != nullptr;
}

int32_t free_number() {
  // The search starts at kFontSlots, so the built-in slots below it are never handed out; a slot
  // is free while its rasteriser is 0, and 0 is returned when none is.
  for (int32_t n = kFontSlots; n < kFontTableSize; ++n) {
    if (FontTable.rasteriser[n] == 0) return n;
  }
  return 0;
}

bool read_file(const StringDesc* file, std::vector<uint8_t>* bytes) {
  // A negative length gives an empty name, which is refused on the next line.
  std::string name(reinterpret_cast<const char*>(file->text), size_t(std::max(file->length, 0)));
  // A name with an embedded NUL is refused because fopen would stop at it and open a different
  // path.
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  std::replace(name.begin(), name.end(), '\\', '/');
  FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  // A failed ftell (-1), an empty file or one over kFileMax is refused before any memory is
  // allocated.
  ok = ok && size > 0 && size <= kFileMax && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes->resize(size_t(size));
    ok = std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
  }
  std::fclose(f);
  return ok;
}

}  // namespace

bool font_options_parse(const uint8_t* text, int32_t length, int32_t* option_flags) {
  *option_flags = 0;
  std::string word;
  // The loop runs one step past the end with a space, so the last word is checked. For example,
  // "bold,Italic" gives BOLD at the comma and ITALIC at that space. Repeated separators are
  // skipped, and a repeated word sets the same bit again.
  for (int32_t i = 0; i <= length; ++i) {
    const char c = i < length ? char(text[i]) : ' ';
    if (c == ' ' || c == ',' || c == '\t' || c == ';') {
      if (word.empty()) continue;
      if (word == "MONOSPACE") {
        *option_flags |= kFontMonospace;
      } else if (word == "BOLD") {
        *option_flags |= kFontBold;
      } else if (word == "ITALIC") {
        *option_flags |= kFontItalic;
      } else if (word == "UNDERLINE") {
        *option_flags |= kFontUnderline;
      } else {
        // The flags set so far stay in *option_flags.
        return false;
      }
      word.clear();
    } else {
      word += char(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return true;
}

int32_t font_load_bytes(const uint8_t* data, size_t size, int32_t height, int32_t option_flags) {
  if (error_is_pending()) return 0;
  if (height < 1 || height > kFontHeightMax) {
    raise_error(kIllegalCall);
    return 0;
  }
  // -1 means the data gave no font. This is kept apart from 0, which goes with a raised error.
  if (!library_ready() || data == nullptr || size == 0) return -1;
  const int32_t number = free_number();
  if (number == 0) {
    raise_error(kOutOfMemory);
    return 0;
  }
  OutlineFont* font = outline_font_open(library, data, size, height, option_flags);
  if (!font) return -1;
  FontTable.height[number] = height;
  // A proportional face records width 1; a fixed one records its cell width.
  FontTable.width[number] = font->source.proportional ? 1 : font->cell_width;
  FontTable.flags[number] = option_flags;
  // font_free recovers the OutlineFont from this address.
  FontTable.rasteriser[number] = reinterpret_cast<intptr_t>(&font->source);
  return number;
}

int32_t font_load(const StringDesc* file, int32_t height, const StringDesc* options,
                  int32_t flags) {
  if (error_is_pending()) return 0;
  int32_t option_flags = 0;
  // Options are checked before the height, so a bad option raises even when the height is good.
  if ((flags & kFontOptionsGiven) && options &&
      !font_options_parse(options->text, options->length, &option_flags)) {
    raise_error(kIllegalCall);
    return 0;
  }
  if (height < 1 || height > kFontHeightMax) {
    raise_error(kIllegalCall);
    return 0;
  }
  std::vector<uint8_t> bytes;
  if (!file || !read_file(file, &bytes)) return -1;
  return font_load_bytes(bytes.data(), bytes.size(), height, option_flags);
}

void font_free(int32_t font) {
  if (error_is_pending()) return;
  // A built-in font that exists cannot be freed.
  if (font >= 0 && font < kFontSlots && font_exists(font)) {
    raise_error(kIllegalCall);
    return;
  }
  if (!font_exists(font)) {
    raise_error(kInvalidHandle);
    return;
  }
  const uint32_t count = image_slot_count();
  // The font is refused while any live image from slot 2 up still prints with it.
  for (uint32_t slot = 2; slot < count; ++slot) {
    if (image_slot_live(int32_t(slot)) && image_at(int32_t(slot))->font == font) {
      raise_error(kIllegalCall);
      return;
    }
  }
  auto* source = reinterpret_cast<GlyphSource*>(FontTable.rasteriser[font]);
  // The table entry is cleared before the font is closed.
  FontTable.rasteriser[font] = 0;
  FontTable.height[font] = FontTable.width[font] = FontTable.flags[font] = 0;
  outline_font_close(reinterpret_cast<OutlineFont*>(source));
}

int64_t print_width(const StringDesc* text) {
  if (error_is_pending() || !text || text->length <= 0) return 0;
  const Image* img = dest_image.get();
  const GlyphSource* g = img->is_text ? nullptr : font_glyph_source(img->font);
  // Text images, and fonts without a glyph source, count a fixed width per character.
  if (!g) return int64_t(text->length) * font_width(img->font);
  int64_t width = 0;
  for (int32_t i = 0; i < text->length; ++i) {
    // Kerning for each adjacent pair is added before the second character's advance. For "AV" the
    // width is advance(A) + kerning(A, V) + advance(V).
    if (i > 0 && g->proportional) width += g->kerning(g, text->text[i - 1], text->text[i]);
    width += g->proportional ? g->advance(g, text->text[i]) : font_width(img->font);
  }
  return width;
}
