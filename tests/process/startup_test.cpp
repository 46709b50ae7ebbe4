// Start-up: the executable's folder, the command-line text, and the state start-up leaves.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "core/conv_memory.h"
#include "core/events.h"
#include "core/run_state.h"
#include "display/frame_ring.h"
#include "files/command_line.h"
#include "platform/directory.h"
#include "platform/process.h"
#include "process/runtime_main.h"
#include "screen/image.h"
#include "strings/string_store.h"

namespace {

// The cases show that platform_folder_of cuts only at the last forward slash. A name right under
// the root keeps "/" as its folder, and a path with no forward slash comes back whole, so "x.exe"
// and "D:\\games\\x.exe" are their own folders.
TEST(ExecutableFolder, CutAtTheLastSlashOnly) {
  struct Case {
    const char* path;
    const char* folder;
  };
  const Case cases[] = {
      {"/usr/local/bin/funhouse", "/usr/local/bin"},
      {"/funhouse", "/"},
      {"x.exe", "x.exe"},
      // Backslashes and colons belong to the names.
      {"/opt/fun:house", "/opt"},
      {"/opt/d:/fun\\house", "/opt/d:"},
      {"/opt/a\\b/x", "/opt/a\\b"},
      {"D:\\games\\x.exe", "D:\\games\\x.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform_folder_of(c.path), c.folder) << c.path;
}

// The string is built from the descriptor's pointer and stored length, so the comparison covers
// exactly the bytes the descriptor claims.
std::string text_of(const StringDesc* s) {
  return std::string(reinterpret_cast<const char*>(s->text), size_t(s->length));
}

// runtime_prepare joins argv[1] onward with single spaces, so "x", "y z" give "x y z". It also
// sets the clocks and the event tables, empties the frame ring and makes the start-up 80x25 text
// page visible in slot 2.
TEST(RuntimePrepare, CommandLineDirectoryClocksAndStores) {
  char arg0[] = "/nowhere/funhouse", arg1[] = "x", arg2[] = "y z";
  char* argv[] = {arg0, arg1, arg2, nullptr};
  // Starting from "/" means the directory check below can only pass if runtime_prepare moved the
  // working directory itself.
  ASSERT_EQ(chdir("/"), 0);
  runtime_prepare(3, argv);
  EXPECT_EQ(text_of(command_line_text), "x y z");
  EXPECT_EQ(text_of(command_line_get()), "x y z");
  // The folder of the running executable, not of the name in the argument vector.
  EXPECT_EQ(platform_current_directory(), platform_folder_of(platform_executable_path()));
  EXPECT_EQ(start_ms_of_day % 1000, 0u) << "the clocks are aligned to a whole second";
  EXPECT_EQ(KeyEventTable[11].key_code, 0x4800);
  EXPECT_EQ(TimerTable[0].in_use, 1);
  EXPECT_EQ(oldest_slot, 0);
  EXPECT_EQ(newest_slot, 0);
  // The BIOS ring's head and tail are equal, so the key ring starts empty.
  EXPECT_EQ(conv_word(kBiosKeyRingHead).load(), 0x1E);
  EXPECT_EQ(conv_word(kBiosKeyRingTail).load(), 0x1E);
  ASSERT_NE(visible_image.get(), nullptr);
  EXPECT_EQ(visible_image->width, 80);
  EXPECT_EQ(visible_image->height, 25);
  EXPECT_EQ(visible_image.slot_get(), 2);
  // Cell 0 of the text pages holds a space with attribute 0x07, so the page starts cleared.
  EXPECT_EQ(ConvMemory[kTextPages], 0x20);
  EXPECT_EQ(ConvMemory[kTextPages + 1], 0x07);
  EXPECT_EQ(tall_text_auto, 1);

  // With argc 1 only the program name is present, so the text becomes empty. This also shows that
  // a second call replaces the first call's text.
  runtime_prepare(1, argv);
  EXPECT_EQ(command_line_text->length, 0);
}

}  // namespace
