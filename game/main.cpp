// Process entry of the game: the runtime starts and runs the adventure on its program thread.
#include "game.h"
#include "process/runtime_main.h"

int main(int argc, char** argv) { return runtime_main(argc, argv, run_game); }
