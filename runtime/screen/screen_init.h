// Start-up of the screen: fonts, image table, palettes, glyphs and the first text screen.
#pragma once

// Font metrics, the ImageTable with its two reserved slots, the PageTable, the palettes and
// PseudoColourTable, the glyph sets, then text mode 0 and tall_text_auto = 1.
void screen_init();
