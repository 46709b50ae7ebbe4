// Output that a higher layer holds back (the file buffers, the console's block buffer) reaches
// its destination before the program waits and before the process ends: the waits and the
// fatal ends call output_flush, and each layer that buffers registers what it does.
#pragma once

// Adds a flush (once, however often it is added); each buffering layer adds its own when it
// first holds bytes back. Room for four.
void output_flush_hook_add(void (*flush)());
// Takes a flush out again.
void output_flush_hook_remove(void (*flush)());

// Runs the registered flushes, in the order they were added. Errors they meet are raised as
// runtime errors at the statement that called it. Any thread may call it.
void output_flush();
