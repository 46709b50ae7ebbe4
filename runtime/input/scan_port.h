// The emulated keyboard data port: make and break codes in the ScanCodeQueue.
#pragma once
#include <cstdint>

struct ScanCodeQueue {
  uint8_t bytes[256];
  int32_t count;
};
// Written by the keyboard layer's writers; read it under KeyboardWriterGuard.
extern ScanCodeQueue scan_code_queue;

// Appends a make code s (break code: s + 128), unless the last byte already is it (a repeat).
// A full queue drops its oldest byte.
void scan_make(uint8_t scan);
void scan_break(uint8_t scan);

// The byte the data port shows: the last code appended, 0x81 before any key.
uint8_t scan_code_port_read();

// Empties the queue and shows 0x81 (start-up).
void scan_code_queue_reset();
