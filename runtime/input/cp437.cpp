// Unicode to code page 437 for typed characters: the screen's character set, without the
// control range's pictures, which are keys.
#include "input/cp437.h"

#include "strings/cp437.h"

int cp437_from_unicode(uint32_t character) {
  if (character < 0x20 || character == 0x7F) return -1;
  const int32_t byte = cp437_byte_of(character);
  // Of the control range only the pilcrow and the section sign are characters to type.
  if ((byte >= 0 && byte < 0x20 && byte != 0x14 && byte != 0x15) || byte == 0x7F) return -1;
  return byte;
}
