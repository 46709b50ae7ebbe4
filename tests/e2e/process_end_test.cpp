// How the real executables meet the desktop and its ends: the game's window names itself and
// its process and carries the game's icon; without a display the program says so at once;
// SIGTERM, SIGHUP and SIGINT end the run in order with 128 + the signal, a second one at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "x_session.h"

using namespace std::chrono_literals;

namespace {

class ProcessEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x.ok()) GTEST_SKIP() << "no X display";
  }
  XSession x;
};

struct ShellRun {
  int status = -1;
  std::string output;
  std::chrono::milliseconds took{};
};

// Runs a shell command line and takes its standard error and exit status.
ShellRun run_shell(const std::string& command) {
  ShellRun run;
  const auto start = std::chrono::steady_clock::now();
  FILE* pipe = popen((command + " 2>&1 >/dev/null; echo \"status=$?\"").c_str(), "r");
  if (!pipe) return run;
  std::array<char, 256> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
  pclose(pipe);
  run.took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  const size_t at = run.output.rfind("status=");
  if (at != std::string::npos) run.status = std::stoi(run.output.substr(at + 7));
  run.output.erase(at == std::string::npos ? run.output.size() : at);
  return run;
}

TEST(NoDisplay, SaysWhichDisplayWasTriedAndEndsAtOnceWith69) {
  struct Case {
    const char* environment;
    const char* message;
  };
  const Case cases[] = {
      {"env -u DISPLAY", "no X display is set (DISPLAY is not set)"},
      {"env DISPLAY=", "no X display is set (DISPLAY is empty)"},
      // A display number nobody serves.
      {"env DISPLAY=:31999", "cannot open the X display \":31999\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    for (const char* exe : {FUNHOUSE_EXE, E2E_PROGRAM_EXE}) {
      const ShellRun run = run_shell(std::string(c.environment) + " " + exe);
      EXPECT_EQ(run.status, 69);
      EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
      // Before the start-up waits for the clock's next second.
      EXPECT_LT(run.took, 900ms);
    }
  }
}

TEST_F(ProcessEndTest, GameWindowIsTitledFunhouseAndCarriesItsPidAndIcon) {
  Process game(FUNHOUSE_EXE, {});
  const Window w = x.find("Funhouse", 20s);
  ASSERT_NE(w, 0u);
  // Set right after the window appears.
  EXPECT_TRUE(eventually([&] { return x.cardinals(w, "_NET_WM_PID").size() == 1; }));
  EXPECT_EQ(x.cardinals(w, "_NET_WM_PID"), std::vector<long>{game.pid()});

  // Images of 16, 32, 48 and 64 pixels, each width, height, pixels; the smiley's yellow face
  // (palette entry 14) opaque in each, the corners clear.
  EXPECT_TRUE(eventually([&] { return !x.cardinals(w, "_NET_WM_ICON").empty(); }));
  const std::vector<long> icon = x.cardinals(w, "_NET_WM_ICON");
  std::vector<long> sizes;
  for (size_t i = 0; i + 2 <= icon.size();) {
    const long width = icon[i], height = icon[i + 1];
    ASSERT_EQ(width, height);
    ASSERT_LE(i + 2 + size_t(width * height), icon.size());
    sizes.push_back(width);
    const long* pixels = &icon[i + 2];
    EXPECT_EQ(pixels[0] & 0xFF000000L, 0);
    // Xlib hands 32-bit values back sign-extended.
    EXPECT_TRUE(std::any_of(pixels, pixels + width * height,
                            [](long p) { return (p & 0xFFFFFFFFL) == 0xFFFFFF55L; }));
    i += 2 + size_t(width * height);
  }
  EXPECT_EQ(sizes, (std::vector<long>{16, 32, 48, 64}));

  x.send_close(w);
  EXPECT_EQ(game.wait_exit(20s), 0);
}

TEST_F(ProcessEndTest, ProgramWithoutTitleKeepsUntitled) {
  Process program(E2E_PROGRAM_EXE, {"screens"});
  const Window w = x.find("Untitled", 20s);
  ASSERT_NE(w, 0u);
  EXPECT_TRUE(eventually([&] { return x.cardinals(w, "_NET_WM_PID").size() == 1; }));
  EXPECT_EQ(x.cardinals(w, "_NET_WM_PID"), std::vector<long>{program.pid()});
  EXPECT_TRUE(x.cardinals(w, "_NET_WM_ICON").empty());
  x.send_close(w);
  EXPECT_EQ(program.wait_exit(20s), 0);
}

// The run writes a line to its file at every statement; the orderly end closes the file after
// the program thread parked, so the file holds whole lines only.
TEST_F(ProcessEndTest, EachEndSignalEndsTheRunInOrderWith128PlusTheSignal) {
  for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(number);
    char folder[] = "/tmp/funhouse-signal-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/out.txt";
    Process program(E2E_PROGRAM_EXE, {"file", path});
    ASSERT_NE(x.find("e2e file", 20s), 0u);
    // Some lines are written before the signal comes.
    ASSERT_TRUE(eventually([&] {
      std::ifstream in(path);
      std::string line;
      return std::getline(in, line) && std::getline(in, line);
    }));
    kill(program.pid(), number);
    EXPECT_EQ(program.wait_exit(20s), 128 + number);
    EXPECT_EQ(program.killed_by(), 0);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    ASSERT_GE(content.size(), 2u);
    EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
    std::remove(path.c_str());
    rmdir(folder);
  }
  // The game itself, the way a desktop session ends it.
  Process game(FUNHOUSE_EXE, {});
  ASSERT_NE(x.find("Funhouse", 20s), 0u);
  kill(game.pid(), SIGTERM);
  EXPECT_EQ(game.wait_exit(20s), 128 + SIGTERM);
  EXPECT_EQ(game.killed_by(), 0);
}

TEST_F(ProcessEndTest, SecondSignalEndsAWaitingShutdownAtOnce) {
  Process program(E2E_PROGRAM_EXE, {"stuck"});
  ASSERT_NE(x.find("e2e stuck", 20s), 0u);
  kill(program.pid(), SIGTERM);
  // The orderly end waits for a program that never reaches a checkpoint.
  EXPECT_FALSE(program.wait_exit(500ms).has_value());
  kill(program.pid(), SIGINT);
  EXPECT_EQ(program.wait_exit(5s), 128 + SIGINT);
  EXPECT_EQ(program.killed_by(), 0);
}

}  // namespace
