// The BIOS data area's video words, kept from the screen's state: the screen's own records are
// where they live, so a read fills the bytes from them and a write of a cursor position moves
// that page's cursor.
#pragma once
#include <cstdint>

// The video bytes: 0x449 mode, 0x44A-0x44B columns, 0x44C-0x44D page size, 0x44E-0x44F start
// of the shown page, 0x450-0x45F cursor positions of pages 0-7 (column, row; 0-based),
// 0x460-0x461 cursor shape (end line, start line), 0x462 shown page, 0x484 rows - 1,
// 0x485-0x486 character height.
bool bios_video_address(uint32_t linear);

// Writes the current values of all those bytes into ConvMemory (before a read of one of them).
void bios_video_sync();

// After the program wrote the byte at linear: a cursor position or shape takes effect on its
// page; the other bytes describe the screen and keep their stored value only until the next read.
void bios_video_written(uint32_t linear);

// The BIOS mode number a screen mode reads as: 3 (1 for 40 columns) for text, 4, 6, 0x0D,
// 0x0E, 0x10, 0x0F, 0x11, 0x12, 0x13 for modes 1, 2, 7-13; 0xFF for 32-bit and other images.
uint8_t bios_mode_number(int32_t mode, int32_t columns);
