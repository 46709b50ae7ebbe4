// Directory listing on the screen, deleting by pattern, renaming, directories and shell commands.
#include <atomic>
#include <thread>

#include "core/run_state.h"
#include "files/file_system.h"
#include "files/shell.h"
#include "files_fixture.h"
#include "screen/cursor_colour.h"
#include "screen/image.h"
#include "screen/screen_dump.h"

namespace {

// Returns the row of the page-0 image with its trailing spaces removed. An all-blank row becomes
// "" because find_last_not_of gives npos, and npos + 1 wraps to 0.
std::string row_text(int32_t row) {
  std::string text = screen_row_text(image_at(page_slot(0)), row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Each entry takes at least 18 columns. A name of up to eight characters with a short extension is
// split: the name is padded to 8 columns and the dot and extension start after it, as in "a
// .txt". Directories show <DIR>. Names that do not split this way are printed whole and then
// padded: nine characters before the dot, a leading dot, or a four-letter extension.
TEST(ListEntry, NamesAndExtensionsLineUp) {
  const struct {
    const char* name;
    bool dir;
    const char* text;
  } cases[] = {
      {"a.txt", false, "a       .txt      "},
      {"sub", true, "sub         <DIR> "},
      {"README", false, "README            "},
      {"abcdefgh.c", false, "abcdefgh.c        "},
      {"abcdefghi.c", false, "abcdefghi.c       "},
      {".profile", false, ".profile          "},
      {"..", true, "..          <DIR> "},
      {"a.long", false, "a.long            "},
      {"a_rather_long_name.text", false, "a_rather_long_name.text      "},
  };
  for (const auto& c : cases) EXPECT_EQ(list_entry_text(c.name, c.dir), c.text) << c.name;
}

TEST(Wildcards, Matching) {
  // "*.*" also matches a name with no dot, and letter case must agree exactly. "?" needs exactly
  // one character, and an empty name matches only a pattern that is all stars.
  EXPECT_TRUE(wildcard_match("*", "x.txt"));
  EXPECT_TRUE(wildcard_match("*.*", "Makefile"));
  EXPECT_TRUE(wildcard_match("*.txt", "notes.txt"));
  EXPECT_FALSE(wildcard_match("*.txt", "notes.txt.bak"));
  EXPECT_TRUE(wildcard_match("a?c*", "abcdef"));
  EXPECT_FALSE(wildcard_match("a?c", "ac"));
  EXPECT_TRUE(wildcard_match("**x", "abx"));
  EXPECT_FALSE(wildcard_match("*.TXT", "notes.txt")) << "names are as they are";
  EXPECT_TRUE(wildcard_match("*a*b?", "xaab1"));
  EXPECT_FALSE(wildcard_match("a*", ""));
  EXPECT_TRUE(wildcard_match("*", ""));
  // Eight stars that almost match a long name: each star's retries stay linear, so the answer
  // comes at once instead of after an exponential search.
  const std::string pattern = "*a*a*a*a*a*a*a*b";
  // Seven a's are required before the b, so 200 a's with no b fail, and six a's with a b fail as
  // well.
  EXPECT_FALSE(wildcard_match(pattern, std::string(200, 'a')));
  EXPECT_TRUE(wildcard_match(pattern, std::string(200, 'a') + "b"));
  EXPECT_FALSE(wildcard_match(pattern, std::string(6, 'a') + "b"));
}

// The listing prints the current directory on row 1 and the entries on row 2, sorted, with . and
// .. first. Row 3 starts with a space, then the free byte count and " Bytes free". The cursor is
// left on row 4.
TEST_F(FilesTest, ListFilesPrintsEntriesAlongTheRow) {
  write_file("a.txt", "1");
  std::filesystem::create_directory("sub");
  list_files(nullptr, false);
  ASSERT_EQ(take_error(), 0u);
  EXPECT_EQ(row_text(1), dir_);
  EXPECT_EQ(row_text(2), ".           <DIR> ..          <DIR> a       .txt      sub         <DIR>");
  const std::string free_row = row_text(3);
  EXPECT_EQ(free_row.substr(0, 1), " ");
  EXPECT_NE(free_row.find(" Bytes free"), std::string::npos) << free_row;
  EXPECT_GT(std::stoll(free_row.substr(1)), 0);
  EXPECT_EQ(cursor_row_get(), 4);

  // A pattern with a directory part; a pattern that matches nothing.
  write_file("sub/b.dat", "2");
  // A backslash separates the directory part from the pattern. A pattern with no matches raises
  // error 53.
  list_files(lit("sub\\*.dat"), true);
  EXPECT_EQ(row_text(5), "b       .dat");
  list_files(lit("*.none"), true);
  EXPECT_EQ(take_error(), 53u);
}

// Only regular files in the named directory are deleted. A directory whose name matches, and
// matching files in subdirectories, stay.
TEST_F(FilesTest, DeleteByPattern) {
  for (const char* name : {"a.tmp", "b.tmp", "keep.txt", "sub/c.tmp"}) {
    std::filesystem::create_directories("sub");
    write_file(name, "x");
  }
  std::filesystem::create_directory("dir.tmp");
  delete_files(lit("*.tmp"));
  ASSERT_EQ(take_error(), 0u);
  EXPECT_FALSE(std::filesystem::exists("a.tmp"));
  EXPECT_FALSE(std::filesystem::exists("b.tmp"));
  EXPECT_TRUE(std::filesystem::exists("keep.txt"));
  EXPECT_TRUE(std::filesystem::exists("dir.tmp")) << "directories are not deleted";
  EXPECT_TRUE(std::filesystem::exists("sub/c.tmp"));
  delete_files(lit("sub\\c.tmp"));
  EXPECT_FALSE(std::filesystem::exists("sub/c.tmp"));

  delete_files(lit("*.tmp"));
  // Error 53 means nothing matched. A pattern that matches only directories is treated the same as
  // one that matches nothing.
  EXPECT_EQ(take_error(), 53u) << "only a directory matches";
  delete_files(lit("nothing*"));
  EXPECT_EQ(take_error(), 53u);
}

// For rename, a missing source, even one inside a missing folder, gives error 53. Any other
// failure gives 5 and leaves the source untouched, and an existing target is never overwritten.
TEST_F(FilesTest, RenameAndDirectories) {
  write_file("old.txt", "x");
  write_file("taken.txt", "y");
  rename_file(lit("old.txt"), lit("new.txt"));
  ASSERT_EQ(take_error(), 0u);
  EXPECT_EQ(read_file("new.txt"), "x");
  rename_file(lit("missing.txt"), lit("other.txt"));
  EXPECT_EQ(take_error(), 53u);
  rename_file(lit("nowhere/missing.txt"), lit("other.txt"));
  EXPECT_EQ(take_error(), 53u) << "a source in a folder that does not exist is missing too";
  rename_file(lit("new.txt"), lit("nowhere/new.txt"));
  EXPECT_EQ(take_error(), 5u) << "the source is there: another failure";
  EXPECT_EQ(read_file("new.txt"), "x");
  rename_file(lit("new.txt"), lit("taken.txt"));
  EXPECT_EQ(take_error(), 5u) << "an existing name is not replaced";
  EXPECT_EQ(read_file("taken.txt"), "y");

  // Directory errors split two ways: an existing or non-empty directory gives 75, and a missing
  // path or parent gives 76.
  make_directory(lit("d"));
  ASSERT_EQ(take_error(), 0u);
  make_directory(lit("d"));
  EXPECT_EQ(take_error(), 75u);
  make_directory(lit("no/such/place"));
  EXPECT_EQ(take_error(), 76u);
  write_file("d/f", "z");
  remove_directory(lit("d"));
  EXPECT_EQ(take_error(), 75u);
  remove_directory(lit("gone"));
  EXPECT_EQ(take_error(), 76u);
  change_directory(lit("gone"));
  EXPECT_EQ(take_error(), 76u);
  change_directory(lit("d"));
  ASSERT_EQ(take_error(), 0u);
  // change_directory moves the whole process, so the fixture's relative names resolve inside d
  // until ".." returns.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir_) / "d");
  change_directory(lit(".."));
  std::filesystem::remove("d/f");
  remove_directory(lit("d"));
  EXPECT_EQ(take_error(), 0u);
  EXPECT_FALSE(std::filesystem::exists("d"));
}

TEST_F(FilesTest, ShellCommandsAndTheirExitCodes) {
  EXPECT_EQ(command_interpreter_available(), 1);
  // The shell's exit status comes back unchanged, and 127 is what the shell reports for an unknown
  // command. With kShellNoWait the call returns 0 at once, and eventually then polls for the file.
  EXPECT_EQ(run_shell_value(lit("exit 3"), 0), 3);
  EXPECT_EQ(run_shell_value(lit("echo made > made.txt"), kShellHide), 0);
  EXPECT_EQ(read_file("made.txt"), "made\n");
  EXPECT_EQ(run_shell_value(lit("no-such-program-here 2>/dev/null"), 0), 127);
  // Not waiting: the command finishes on its own.
  EXPECT_EQ(run_shell_value(lit("sleep 0.2; echo late > late.txt"), kShellNoWait), 0);
  EXPECT_TRUE(eventually([] { return read_file("late.txt") == "late\n"; }));

  // Interpreter command names match whole words regardless of case, so "MkDir" counts and "dirx"
  // does not.
  EXPECT_TRUE(is_interpreter_command(lit("dir")));
  EXPECT_TRUE(is_interpreter_command(lit("MkDir")));
  EXPECT_FALSE(is_interpreter_command(lit("ls")));
  EXPECT_FALSE(is_interpreter_command(lit("dirx")));
}

// The frame builder is asked to hold before the command runs and let go after it.
TEST_F(FilesTest, ShellHoldsTheFrameBuilder) {
  // With threads_started set, run_shell is expected to set shell_hold to 1 before the command
  // runs. The helper thread stands in for the frame builder: it waits for that 1, records whether
  // ran.txt is still absent, and answers with -1. After the command, shell_hold must be back at 0.
  threads_started.store(1);
  std::atomic<bool> held_before_command{false};
  std::thread frame_thread([&] {
    eventually([] { return shell_hold.load() == 1; });
    held_before_command = !std::filesystem::exists("ran.txt");
    shell_hold.store(-1);
  });
  run_shell(lit("echo > ran.txt"), 0);
  frame_thread.join();
  // Cleared so that later tests do not run with a frame thread recorded as started.
  threads_started.store(0);
  EXPECT_TRUE(held_before_command);
  EXPECT_TRUE(std::filesystem::exists("ran.txt"));
  EXPECT_EQ(shell_hold.load(), 0);
}

}  // namespace
