// Outline fonts (TrueType, OpenType) loaded through FreeType for printing on graphics images,
// and the width of a text in the font of dest_image.
#pragma once
#include <cstddef>
#include <cstdint>

struct StringDesc;

// Flags of font_load.
constexpr int32_t kFontOptionsGiven = 1;

// Heights a font may be loaded at, in pixels.
constexpr int32_t kFontHeightMax = 1024;

// Loads the font file at the height (pixels) with options MONOSPACE, BOLD, ITALIC, UNDERLINE
// (any order, any case, separated by spaces or commas): the font number, or -1 when the file
// cannot be read or is no font. A bad height or option raises 5.
int32_t font_load(const StringDesc* file, int32_t height, const StringDesc* options, int32_t flags);
// The same from the bytes of a font file (copied).
int32_t font_load_bytes(const uint8_t* data, size_t size, int32_t height, int32_t option_flags);
// Parses font options into flag bits; false for an unknown word.
bool font_options_parse(const uint8_t* text, int32_t length, int32_t* option_flags);

// Frees a loaded font: 5 for a built-in font or one an image uses, 258 for no font.
void font_free(int32_t font);

// Pixels the text takes in the font of dest_image: advances and kerning of an outline font,
// glyph width times length for a built-in one.
int64_t print_width(const StringDesc* text);
