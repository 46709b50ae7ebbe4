// The game's window as the desktop sees it: its WM_CLASS matches the desktop entry's
// StartupWMClass, for the built game and for the game installed from the package and started
// from PATH; closing it ends the game with status 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

// After GoogleTest, whose names the X headers' macros would clash with.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "e2e/x_session.h"

using namespace std::chrono_literals;

namespace {

// The value of a key of a desktop entry; empty when the file or the key is missing.
std::string desktop_entry_value(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

// WM_CLASS as "name/class"; empty while the window has none.
std::string window_class(Window window) {
  std::unique_ptr<Display, int (*)(Display*)> dpy(XOpenDisplay(nullptr), XCloseDisplay);
  if (!dpy) return "";
  XClassHint hint{};
  if (!XGetClassHint(dpy.get(), window, &hint)) return "";
  std::string result = std::string(hint.res_name) + "/" + hint.res_class;
  XFree(hint.res_name);
  XFree(hint.res_class);
  return result;
}

class PackageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x.ok()) GTEST_SKIP() << "no X display";
  }

  // Starts the game, checks its window's class against the desktop entry and closes it.
  void play_and_close(Process& game, const std::string& desktop_entry) {
    const std::string wm_class = desktop_entry_value(desktop_entry, "StartupWMClass");
    ASSERT_FALSE(wm_class.empty()) << desktop_entry << " has no StartupWMClass";
    const Window w = x.find("Funhouse", 20s);
    ASSERT_NE(w, 0u) << "no game window";
    EXPECT_TRUE(eventually([&] { return window_class(w) == "funhouse/" + wm_class; }))
        << "WM_CLASS is '" << window_class(w) << "'";
    x.send_close(w);
    EXPECT_EQ(game.wait_exit(20s), 0);
  }

  XSession x;
};

TEST_F(PackageWindowTest, BuiltGameCarriesTheDesktopEntrysWindowClass) {
  Process game(FUNHOUSE_EXE, {});
  play_and_close(game, BUILT_DESKTOP_ENTRY);
}

// Runs after the package was installed with apt (as root only), and before it is removed.
TEST_F(PackageWindowTest, InstalledGameStartsFromPath) {
  if (geteuid() != 0) GTEST_SKIP() << "the package is installed only by root";
  const std::string entry = "/usr/share/applications/" FUNHOUSE_ID ".desktop";
  ASSERT_EQ(desktop_entry_value(entry, "Exec"), "funhouse");
  // The shell finds the game on a user's PATH, then becomes it.
  Process game("/bin/sh",
               {"-c",
                "PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games; "
                "[ \"$(command -v funhouse)\" = /usr/games/funhouse ] && exec funhouse"});
  play_and_close(game, entry);
}

}  // namespace
