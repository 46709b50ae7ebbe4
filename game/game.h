// The adventure: the program logic the runtime starts on its program thread.
#pragma once

// The game from its start-up to one of its endings. Never returns: every ending goes through
// the program-end routine, which parks the thread.
void run_game();
