// The X server going away under running games, as at the end of a desktop session: every game
// ends promptly with status 74, none crashes and none hangs, however the server goes and
// whichever of a game's connections finds it gone first.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/key_state.h"
#include "platform/x_connection.h"
#include "x_server.h"
#include "x_session.h"

using namespace std::chrono_literals;

namespace {

constexpr int kGames = 3;
constexpr int kRounds = 8;

TEST(XServerLost, EveryGameEndsWithStatus74) {
  int ended = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    XServer server;
    ASSERT_TRUE(server.ok()) << "Xvfb could not be started";
    setenv("DISPLAY", server.name().c_str(), 1);
    std::vector<std::unique_ptr<Process>> games;
    for (int g = 0; g < kGames; ++g)
      games.push_back(std::make_unique<Process>(FUNHOUSE_EXE, std::vector<std::string>{}));
    // All windows up (or a game already gone, which fails below), then the server goes, at
    // once or a moment later, politely (SIGTERM, as a session's end does) or not (SIGKILL).
    const std::string all_windows =
        "test \"$(xdotool search --onlyvisible --name '^Funhouse$' "
        "2>/dev/null | wc -l)\" -ge " +
        std::to_string(kGames);
    ASSERT_TRUE(eventually(
        [&] {
          for (auto& game : games)
            if (!game->running()) return true;
          return system(all_windows.c_str()) == 0;
        },
        30s));
    if (round % 2) std::this_thread::sleep_for(std::chrono::milliseconds(37 * round));
    server.kill(round % 3 == 2 ? SIGKILL : SIGTERM);
    for (auto& game : games) {
      EXPECT_EQ(game->wait_exit(10s), 74) << "killed by signal " << game->killed_by();
      ended += game->killed_by() == 0 && !game->running();
    }
  }
  EXPECT_EQ(ended, kRounds * kGames);
}

// A program writing to a file when its display goes: the lines it wrote, held back in the
// file's buffer, reach the file before the process ends.
TEST(XServerLost, FileOutputHeldBackReachesTheFile) {
  XServer server;
  ASSERT_TRUE(server.ok()) << "Xvfb could not be started";
  setenv("DISPLAY", server.name().c_str(), 1);
  char folder[] = "/tmp/funhouse-x-lost-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/out.txt";
  Process program(E2E_PROGRAM_EXE, {"file", path});
  ASSERT_TRUE(eventually(
      [] {
        return system("xdotool search --onlyvisible --name '^e2e file$' >/dev/null 2>&1") == 0;
      },
      30s));
  // A line a millisecond: a second's worth is far less than the file buffer holds.
  std::this_thread::sleep_for(1s);
  server.kill(SIGKILL);
  EXPECT_EQ(program.wait_exit(10s), 74);
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string expected;
  for (int n = 1; expected.size() < text.str().size(); ++n)
    expected += "line " + std::to_string(n) + "\r\n";
  EXPECT_GT(text.str().size(), 0u);
  EXPECT_EQ(text.str(), expected);
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace

namespace {

// The keyboard-state connection alone losing its server is no reason to end: the keyboard then
// reads as all off, and the process goes on (the window's connection decides).
TEST(XServerLost, KeyboardStateConnectionAloneIsNotFatal) {
  platform_x_connection_guard();
  XServer server;
  ASSERT_TRUE(server.ok());
  setenv("DISPLAY", server.name().c_str(), 1);
  // Caps Lock on, so the reading before differs from the one after.
  ASSERT_EQ(system("xdotool key Caps_Lock"), 0);
  ASSERT_TRUE(eventually([] { return platform_key_state().caps_lock_on; }));
  server.kill(SIGKILL);
  for (int i = 0; i < 3; ++i) {
    const PlatformKeyState s = platform_key_state();
    EXPECT_FALSE(s.caps_lock_on);
    EXPECT_FALSE(platform_lock_toggles().caps_lock_on);
  }
}

}  // namespace
