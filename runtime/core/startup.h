// Start-up of the runtime's stores, with or without the threads and the window.
#pragma once

// Prepares every store in the start-up order, without threads or window: what runtime_main
// does before it starts the workers. Tests and tools run the runtime in process through it.
void runtime_init_headless();
