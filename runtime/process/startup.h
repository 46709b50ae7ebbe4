// The smallest start-up of the runtime's stores, for tests and tools that run in process.
#pragma once

// Installs the error dialog as the checkpoint's report, presets the event tables, zeroes
// ConvMemory and prepares the string stores, in start-up order, and nothing else: no clock
// alignment (which waits for the wall clock's next second), no screen, keyboard or threads.
// runtime_prepare (process/runtime_main.h) is the whole sequence.
void runtime_init_headless();
