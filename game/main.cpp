// Process entry of the game.
#include <cstdio>

int main() {
  std::puts("funhouse: the runtime is being built; the window comes next.");
  return 0;
}
