// Process entry of the game: the runtime starts and runs the adventure on its program thread,
// in a window titled with the game's name and carrying its icon.
#include <cstddef>
#include <cstdint>

#include "display/window.h"
#include "display/window_identity.h"
#include "game.h"
#include "process/runtime_main.h"
#include "strings/string_store.h"

extern const uint32_t kGameIcon[];
extern const size_t kGameIconCount;

int main(int argc, char** argv) {
  static char name[] = "Funhouse";
  StringDesc title{};
  title.text = reinterpret_cast<uint8_t*>(name);
  title.length = int32_t(sizeof name - 1);
  title.constant = 1;
  window_title_set(&title);
  window_icon_set(kGameIcon, kGameIconCount);
  return runtime_main(argc, argv, run_game);
}
