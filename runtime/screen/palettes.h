// The default palettes, mode 10's display colours, and the blend tables of 32-bit images.
#pragma once
#include <cstdint>

// Every entry 0xAARRGGBB with alpha 0xFF after start-up.
extern uint32_t DefaultPalette256[256];  // the standard VGA palette
extern uint32_t DefaultPalette64[64];    // the EGA palette

// Mode 10's nine display colours in the two blink phases.
extern uint32_t PseudoColourTable[2][9];

// Built on the first 32-bit image, kept for the run; null before.
// BlendTable[a * 65536 + s * 256 + d]: channel s over d at alpha a. 16 MiB.
extern uint8_t* BlendTable;
// AlphaTable[i * 256 + j]: the alpha of two layers with alphas i and j. 64 KiB.
extern uint8_t* AlphaTable;

// Fills the default palettes and PseudoColourTable (start-up).
void palettes_init();
// Builds BlendTable and AlphaTable if they do not exist yet; false when memory is short.
bool blend_tables_build();
