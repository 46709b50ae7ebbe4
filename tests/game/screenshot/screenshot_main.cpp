// Writes the turn screen at the entrance, as the game's first frame of play shows it, to a PNG.
#include <cstdio>

#include "game/frame_png.h"
#include "game/game_driver.h"
#include "game/game_play.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s out.png\n", argv[0]);
    return 2;
  }
  GameDriver game;
  if (!start_playing(game)) return 1;
  const FrameText f = game.screen();
  const int32_t width = f.cols * 8;
  const int32_t height = f.rows * 16;
  return write_frame_png(argv[1], game.frame_pixels(), width, height) ? 0 : 1;
}
