// Characters of other programs and keyboards in code page 437, the screen's character set.
#pragma once
#include <cstdint>

// The code page 437 byte of a Unicode character: ASCII as it is, the characters the upper half
// draws (é 0x82, £ 0x9C, ß 0xE1, ² 0xFD, the box and block elements, ...), and ¶ and § at 0x14
// and 0x15. -1 for a character code page 437 lacks (€, ³, ...). Control characters and DEL
// count as lacking: they are keys, not characters.
int cp437_from_unicode(uint32_t character);
