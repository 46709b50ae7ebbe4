// Output that a higher layer holds back (the file buffers) reaches its destination before the
// program waits and before the process ends: the waits and the fatal ends call output_flush,
// and the layer that buffers registers what it does.
#pragma once

// Sets the flush; the buffering layer registers it when it first holds bytes back.
void output_flush_hook_set(void (*flush)());

// Runs the registered flush, if any. Errors it meets are raised as runtime errors at the
// statement that called it. Any thread may call it.
void output_flush();
