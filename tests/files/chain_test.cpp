// The chain file: the screen and the directory carried to the next program and taken over at
// its start, malformed files rejected safely, and starting the next program.
#include <sys/stat.h>

#include <random>

#include "core/run_state.h"
#include "files/chain.h"
#include "files/command_line.h"
#include "files_fixture.h"
#include "screen/cursor_colour.h"
#include "screen/image.h"
#include "screen/image_handles.h"
#include "screen/screen_dump.h"
#include "screen/screen_mode.h"
#include "screen/screen_state.h"
#include "screen/text_output.h"

namespace {

// Hand-over argument prefix, 20 characters; the chain file name follows it directly, as in the tag
// followed by "chain123.tmp", 32 characters in all.
const std::string kTag = "(unique-tag:=/@*$+-)";

// Makes a string descriptor of the text's length and copies the bytes into it; no terminator is
// added.
void set_command_line(const std::string& text) {
  command_line_text = string_new(uint32_t(text.size()), false);
  std::memcpy(command_line_text->text, text.data(), text.size());
}

// Trailing spaces are cut; on an all-space row find_last_not_of gives npos, and npos + 1 wraps to
// 0, so the result is empty.
std::string row_of_page0(int32_t row) {
  std::string text = screen_row_text(image_at(page_slot(0)), row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Little-endian: 512 becomes the bytes 00 02 00 00.
std::string le32(int32_t v) {
  std::string s(4, '\0');
  for (int k = 0; k < 4; ++k) s[size_t(k)] = char(uint32_t(v) >> (8 * k));
  return s;
}

std::string values(std::initializer_list<int32_t> list) {
  std::string s;
  for (int32_t v : list) s += le32(v);
  return s;
}

// Reads back the little-endian value that starts at byte offset at.
int32_t value_at(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= uint32_t(uint8_t(bytes[at + size_t(k)])) << (8 * k);
  return int32_t(v);
}

// A chain file: marker, directory, screen block, end value.
std::string chain_file(const std::string& directory, const std::string& block) {
  // The block passed in is expected to end with its own 511 item; the zero end value goes after
  // it, so a file ends with 511 followed by 0.
  return values({kChainFileMarker, int32_t(directory.size())}) + directory + block + le32(0);
}

void print_at(int32_t row, int32_t col, const std::string& text) {
  // Both the row and the column are given; in these tests column 1 is the first column of the row.
  cursor_place(row, col, 0, 0, 0, kCursorRowGiven | kCursorColGiven);
  print_string(lit(text), 0);
}

class ChainTest : public FilesTest {
 protected:
  // The "next" subfolder is the directory written into the chain files; a takeover is expected to
  // change into it.
  void SetUp() override {
    FilesTest::SetUp();
    std::filesystem::create_directory("next");
    next_dir_ = dir_ + "/next";
  }
  void TearDown() override {
    command_line_text = nullptr;
    FilesTest::TearDown();
  }

  // Runs the start check on a file as the next program would find it.
  void start_with(const std::string& bytes, const std::string& arguments = "") {
    write_file("chain123.tmp", bytes);
    // Arguments are joined to the tag with one space: "arg" gives "arg " followed by the tag and
    // the file name, and empty arguments give the tag and name alone.
    set_command_line(arguments + (arguments.empty() ? "" : " ") + kTag + "chain123.tmp");
    chained_start_check();
  }

  std::string next_dir_;
};

TEST_F(ChainTest, Mode12ScreenWithTextTravelsThroughTheFile) {
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  print_at(3, 5, "HELLO");
  palette_put(1, 0xFF123456, 0, 0);
  chain_file_write("chain123.tmp", next_dir_);
  ASSERT_EQ(take_error(), 0u);

  const std::string bytes = read_file("chain123.tmp");
  // Start of the screen block: 4 bytes of marker, 4 of directory length, then the directory
  // itself.
  size_t at = 8 + next_dir_.size();
  EXPECT_EQ(value_at(bytes, 0), 512);
  EXPECT_EQ(value_at(bytes, 4), int32_t(next_dir_.size()));
  EXPECT_EQ(bytes.substr(8, next_dir_.size()), next_dir_);
  // The first items hold mode 12, a 640 by 480 size and 16; one byte per pixel follows, so the
  // record starts at at + 32 + 640 * 480.
  EXPECT_EQ(bytes.substr(at, 24), values({257, 12, 640, 480, 259, 16}));
  EXPECT_EQ(bytes.substr(at + 24, 8), values({260, 0}));
  const size_t record_at = at + 32 + 640 * 480;
  // The low 16 bits at byte 20 of the record hold the width.
  EXPECT_EQ(value_at(bytes, record_at + 20) & 0xFFFF, 640);
  // After the record come item 261 with two zeros, then 262, whose palette entry 1 sits 20 bytes
  // past the 262.
  EXPECT_EQ(bytes.substr(record_at + kImageRecordBytes, 12), values({261, 0, 0}));
  EXPECT_EQ(value_at(bytes, record_at + kImageRecordBytes + 12), 262);
  EXPECT_EQ(value_at(bytes, record_at + kImageRecordBytes + 16 + 4), int32_t(0xFF123456));
  EXPECT_EQ(bytes.substr(bytes.size() - 8), values({511, 0}));

  // The next program starts on the start-up text screen, in its own folder.
  screen_init();
  // The double space inside "x  y" is kept; only the tagged argument and the space before it are
  // removed.
  set_command_line(std::string("x  y ") + kTag + "chain123.tmp");
  chained_start_check();
  ASSERT_EQ(take_error(), 0u);
  const Image* page0 = image_at(page_slot(0));
  EXPECT_EQ(page0->mode, 12);
  EXPECT_EQ(page0->width, 640);
  EXPECT_EQ(page0->height, 480);
  EXPECT_EQ(screen_is_image, 1) << "a program-made image of mode 12";
  EXPECT_EQ(row_of_page0(3), "    HELLO");
  EXPECT_EQ(dest_image->cursor_row, 3);
  // "HELLO" printed from column 5 leaves the cursor at column 5 + 5 = 10.
  EXPECT_EQ(dest_image->cursor_col, 10);
  EXPECT_EQ(page0->palette->entry[1], 0xFF123456u);
  EXPECT_EQ(visible_image.slot_get(), page_slot(0));
  EXPECT_EQ(std::filesystem::current_path(), next_dir_);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/chain123.tmp"));
  EXPECT_EQ(text_of(command_line_text), "x  y");
}

TEST_F(ChainTest, TextScreenPagesAndPageChoicesTravel) {
  print_at(2, 1, "first page");
  // Page 1 receives the printing while page 0 stays visible.
  screen_set(0, 0, 1, 0, 0, kScreenActiveGiven | kScreenVisibleGiven);
  print_at(4, 2, "second page");
  chain_file_write("chain123.tmp", next_dir_);
  const std::string bytes = read_file("chain123.tmp");
  EXPECT_EQ(bytes.substr(8 + next_dir_.size(), 28), values({256, 0, 258, 80, 25, 259, 16}));

  // The screen is in mode 12 before the takeover, so finding mode 0 at 80 by 25 proves the file
  // brought it back.
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  start_with(bytes);
  ASSERT_EQ(take_error(), 0u);
  EXPECT_EQ(image_at(page_slot(0))->mode, 0);
  EXPECT_EQ(image_at(page_slot(0))->width, 80);
  EXPECT_EQ(image_at(page_slot(0))->height, 25);
  EXPECT_EQ(row_of_page0(2), "first page");
  EXPECT_EQ(dest_image.slot_get(), page_slot(1));
  EXPECT_EQ(visible_image.slot_get(), page_slot(0));
  const std::string page1 = screen_row_text(image_at(page_slot(1)), 4);
  // Printed from column 2, so the row begins with one space.
  EXPECT_EQ(page1.substr(0, 12), " second page");
}

TEST_F(ChainTest, DestinationKeepsItsColoursAndPrintWindowWhenAnotherPageIsShown) {
  struct Case {
    int32_t mode, active, visible;
  };
  // One graphics case and one text case, each with a different active page and visible page.
  for (const Case c : {Case{12, 0, 1}, Case{0, 1, 2}}) {
    screen_init();
    if (c.mode != 0) screen_set(c.mode, 0, 0, 0, 0, kScreenModeGiven);
    screen_set(0, 0, c.active, c.visible, 0, kScreenActiveGiven | kScreenVisibleGiven);
    colour_set(14, 1, 0, kColourFgGiven | kColourBgGiven);
    print_window_set(3, 20, 1);
    print_at(5, 7, "x");
    chain_file_write("chain123.tmp", next_dir_);
    const std::string bytes = read_file("chain123.tmp");
    ASSERT_EQ(take_error(), 0u);

    screen_init();
    start_with(bytes);
    ASSERT_EQ(take_error(), 0u) << c.mode;
    EXPECT_EQ(dest_image.slot_get(), page_slot(c.active)) << c.mode;
    EXPECT_EQ(visible_image.slot_get(), page_slot(c.visible)) << c.mode;
    EXPECT_EQ(dest_image->fg, 14u) << c.mode;
    EXPECT_EQ(dest_image->bg, 1u) << c.mode;
    EXPECT_EQ(dest_image->print_top, 3) << c.mode;
    EXPECT_EQ(dest_image->print_bottom, 20) << c.mode;
    EXPECT_EQ(cursor_row_get(), 5) << c.mode;
    // The cursor after "x" printed at column 7 is at column 8.
    EXPECT_EQ(cursor_col_get(), 8) << c.mode;
  }
}

TEST_F(ChainTest, CommandLinesThatAreNoHandOver) {
  write_file("chain123.tmp", "not read");
  // Not a hand-over: no tag, a .txt name, the tag closed by ']' instead of ')', or no tag at all;
  // each leaves the command line as it was and the file in place.
  const std::string lines[] = {"x.tmp", "  " + std::string(29, 'a') + ".tmp", kTag + "chain123.txt",
                               "(unique-tag:=/@*$+-]chain123.tmp", "chain123.tmp"};
  for (const std::string& line : lines) {
    set_command_line(line);
    chained_start_check();
    EXPECT_EQ(take_error(), 0u) << line;
    EXPECT_EQ(text_of(command_line_text), line);
  }
  EXPECT_TRUE(std::filesystem::exists("chain123.tmp"));
  // A hand-over with nothing before the tag leaves an empty command line.
  start_with(chain_file(next_dir_, values({256, 0, 511})));
  EXPECT_EQ(take_error(), 0u);
  EXPECT_EQ(command_line_text->length, 0);
}

// Whatever a chain file holds, the check reads no further than its buffers, raises an error,
// and leaves a screen that can still be printed on.
TEST_F(ChainTest, MalformedFilesAreRejectedSafely) {
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  print_at(1, 1, "KEEP");
  chain_file_write("chain123.tmp", next_dir_);
  const std::string good = read_file("chain123.tmp");
  // Offsets into the good file, as in the mode 12 test, are used to damage copies of it.
  const size_t block_at = 8 + next_dir_.size();
  const size_t record_at = block_at + 32 + 640 * 480;
  std::string wide_record = good;
  // 640 is 0x280, so its low byte is 0x80, and 0x81 makes the width 0x281, which is 641.
  wide_record[record_at + 20] = char(0x81);  // width 641
  std::string far_cursor = good;
  far_cursor[record_at + 56] = 81;  // column 81 of 80
  std::string nan_pen = good;
  // 0x7FC00000 is the bit pattern of a float quiet NaN.
  nan_pen.replace(record_at + 108, 4, le32(0x7FC00000));

  struct Case {
    const char* what;
    std::string bytes;
    uint32_t error;
  };
  // Input cut short is expected to give 62, out-of-range values give 5, and the font that does not
  // exist gives 258.
  const Case cases[] = {
      {"empty file", "", 62},
      {"marker only", le32(512), 62},
      {"another marker", values({511, 1}) + "/" + values({256, 0, 511, 0}), 5},
      {"directory cut short", values({512, 20}) + "/tmp", 62},
      {"directory longer than the buffer", values({512, 5000}) + std::string(5000, 'd'), 5},
      {"negative directory length", values({512, -1}), 5},
      {"block cut before its first value", values({512, 1}) + "/", 62},
      {"pixels cut short", good.substr(0, block_at + 32 + 1000), 62},
      {"record cut short", good.substr(0, record_at + 100), 62},
      {"no end value", good.substr(0, good.size() - 8), 62},
      {"text screen too wide", chain_file("/", values({256, 0, 258, 70000, 25, 511})), 5},
      {"text screen of no rows", chain_file("/", values({256, 0, 258, 80, 0, 511})), 5},
      {"mode that does not exist", chain_file("/", values({256, 5, 511})), 5},
      {"image too large", chain_file("/", values({257, 32, 65535, 65535, 511})), 5},
      {"image of a negative width", chain_file("/", values({257, 13, -320, 200, 511})), 5},
      {"font that does not exist", chain_file("/", values({256, 0, 259, 3, 511})), 258},
      {"page number far out", chain_file("/", values({256, 0, 260, 5000})), 5},
      {"negative page number", chain_file("/", values({256, 0, 261, -1, 0, 511})), 5},
      {"record of another shape", wide_record, 5},
      {"cursor beyond the row", far_cursor, 5},
      {"pen not a number", nan_pen, 5},
      {"unknown item", chain_file("/", values({256, 0, 999})), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has an argument before the tag. Afterwards the file must be gone and the working
    // directory unchanged, and the cursor row must still lie within the text rows.
    start_with(c.bytes, "arg");
    EXPECT_EQ(take_error(), c.error);
    EXPECT_FALSE(std::filesystem::exists("chain123.tmp"));
    EXPECT_EQ(std::filesystem::current_path(), dir_);
    // The screen is usable: printing and a new mode work.
    const Image* dest = dest_image.get();
    ASSERT_NE(dest, nullptr);
    EXPECT_GE(dest->cursor_row, 1);
    EXPECT_LE(dest->cursor_row, image_text_rows(dest));
    print_string(lit("still here"), 1);
    screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
    EXPECT_EQ(take_error(), 0u);
  }
}

// Neither an empty name nor a missing program ends the run; both give 53, and no file starting
// with "chain" may remain in the test folder, next or own.
TEST_F(ChainTest, FailedChainsRaise53AndLeaveNoFile) {
  chain_to_program(lit(""));
  EXPECT_EQ(take_error(), 53u);

  std::filesystem::create_directory("own");
  chain_program_folder_override(dir_ + "/own");
  chain_to_program(lit("next/missing.bas"));
  EXPECT_EQ(take_error(), 53u);
  chain_program_folder_override("");
  for (const auto& place : {std::filesystem::path(dir_), std::filesystem::path(next_dir_),
                            std::filesystem::path(dir_ + "/own")}) {
    for (const auto& entry : std::filesystem::directory_iterator(place)) {
      EXPECT_EQ(entry.path().filename().string().rfind("chain", 0), std::string::npos)
          << entry.path();
    }
  }
  EXPECT_EQ(program_ended.load(), 0);
}

// Names from a program's data reach the compiler as arguments: nothing in them runs as a command.
TEST_F(ChainTest, HostileNamesRunNothing) {
  std::filesystem::create_directory("own");
  chain_program_folder_override(dir_ + "/own");
  // A compiler that writes down each argument it gets, one per line, and builds nothing.
  write_file(
      "own/tarvex",
      "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> \"$(dirname \"$0\")/args.txt\"\n");
  chmod("own/tarvex", 0755);
  const std::string marker = dir_ + "/marker";
  const std::string names[] = {
      "x;touch marker;.bas", "x$(touch marker).bas",          "x`touch marker`.bas",
      "x|touch marker|.bas", "x\" && touch marker && \".bas",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    chain_to_program(lit(name));
    EXPECT_EQ(take_error(), 53u);
    EXPECT_FALSE(std::filesystem::exists(marker));
    // Exactly two arguments arrive, "-c" and the full path, so each hostile name reaches the
    // script as one argument and the marker is never created.
    EXPECT_EQ(read_file(dir_ + "/own/args.txt"), "-c\n" + dir_ + "/" + name + "\n");
    // Removed so the next name's arguments are checked on their own.
    std::filesystem::remove(dir_ + "/own/args.txt");
  }
  chain_program_folder_override("");
}

// Hand-over bytes cut, bent and padded at random, read from memory and (every tenth) from the
// file on the command line: the reader stays inside the bytes, raises an error of its kind or
// takes them over, and the screen stays usable.
TEST_F(ChainTest, RandomlyDamagedHandOverFiles) {
  print_at(2, 1, "RANDOM");
  chain_file_write("chain123.tmp", dir_);
  const std::string good = read_file("chain123.tmp");
  const int32_t kExtremes[] = {INT32_MIN, INT32_MAX, -1,  0,   1,   2,     511,   256,    257,
                               258,       259,       260, 261, 262, 65535, 65536, 1 << 30};
  // The fixed seed 9 makes the same 2000 cases on every run.
  std::mt19937 random(9);
  for (int k = 0; k < 2000; ++k) {
    std::string bytes = good;
    // Five kinds of damage: cut at a random length, 1 to 4 random bytes changed, one
    // 4-byte-aligned value replaced by one of the 17 extremes, up to 63 random bytes appended, or
    // a wholly random file of up to 63 bytes.
    switch (random() % 5) {
      case 0:
        bytes.resize(random() % bytes.size());
        break;
      case 1:
        for (int flips = 1 + int(random() % 4); flips > 0; --flips) {
          bytes[random() % bytes.size()] = char(random() % 256);
        }
        break;
      case 2:
        bytes.replace((random() % (bytes.size() / 4)) * 4, 4, le32(kExtremes[random() % 17]));
        break;
      case 3:
        for (int extra = int(random() % 64); extra > 0; --extra) bytes.push_back(char(random()));
        break;
      default:
        bytes.resize(random() % 64);
        for (char& c : bytes) c = char(random());
        break;
    }
    SCOPED_TRACE(k);
    std::string directory;
    const bool read = chain_file_read_buffer(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             bytes.size(), &directory);
    const uint32_t error = take_error();
    // The reader returns true exactly when it raised no error.
    ASSERT_EQ(read, error == 0);
    ASSERT_TRUE(error == 0 || error == 5 || error == 62 || error == 258) << error;
    if (k % 10 == 0) {
      // The file on the command line goes the same way; a directory bent out of shape is not
      // there to change to.
      start_with(bytes, "arg");
      const uint32_t file_error = take_error();
      // Read from a file, success may still give 76, because the directory taken from bent bytes
      // need not exist.
      EXPECT_TRUE(file_error == error || (error == 0 && file_error == 76)) << file_error;
      ASSERT_FALSE(std::filesystem::exists(dir_ + "/chain123.tmp"));
      // A successful takeover changes the working directory, so the test directory is restored
      // before the next case.
      std::filesystem::current_path(dir_);
    }
    const Image* dest = dest_image.get();
    ASSERT_NE(dest, nullptr);
    ASSERT_GE(dest->cursor_row, 1);
    ASSERT_LE(dest->cursor_row, image_text_rows(dest));
    print_string(lit("still here"), 1);
    ASSERT_EQ(take_error(), 0u);
  }
}

// A program that writes the arguments it was started with next to itself.
void write_program(const std::string& path) {
  // echo joins the arguments it gets with single spaces.
  write_file(path, "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
  chmod(path.c_str(), 0755);
}

// Starting the next program ends this one: the chain runs in a forked child whose program
// thread parks, and the started program's traces are checked here.
void chain_in_child(const std::string& target) {
  // A detached thread, because a successful chain parks it and it never returns.
  std::thread program([target] { chain_to_program(lit(target)); });
  program.detach();
  eventually([] { return program_thread_parked.load() == 1 || error_pending.load() != 0; });
  // _exit leaves the forked child at once, with status 0 only when the run ended without a pending
  // error.
  _exit(program_ended.load() == 1 && error_pending.load() == 0 ? 0 : 1);
}

TEST_F(ChainTest, NextProgramStartsWithTheTagAndTakesOver) {
  struct Case {
    const char* target;
    const char* program_dir;  // where the program is found
    const char* arguments;
  };
  const Case cases[] = {
      {"next/prog x  \"y z\"", "next", "x y z"},
      {"prog.bas", "", ""},
      {"elsewhere/prog.exe", "own", ""},
  };
  std::filesystem::create_directory("own");
  // The chain file goes there first, finds no program, and comes back to the own folder.
  std::filesystem::create_directory("elsewhere");
  chain_program_folder_override(dir_ + "/own");
  screen_set(12, 0, 0, 0, 0, kScreenModeGiven);
  print_at(2, 3, "CARRIED");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // An empty program_dir means the test folder itself.
    const std::string program_dir = dir_ + (*c.program_dir ? "/" : "") + c.program_dir;
    write_program(program_dir + "/prog");
    EXPECT_EXIT(chain_in_child(c.target), ::testing::ExitedWithCode(0), "");
    const std::string args_file = program_dir + "/args.txt";
    // The tagged argument alone is 32 bytes, so more than 32 means echo has written the whole
    // line.
    ASSERT_TRUE(eventually([&] { return read_file(args_file).size() > 32; }));
    std::string args = read_file(args_file);
    args.pop_back();  // echo's line end
    // The last 32 characters are the 20-character tag followed by a 12-character file name
    // starting with "chain".
    const std::string suffix = args.substr(args.size() - 32);
    EXPECT_EQ(suffix.substr(0, 25), kTag + "chain");
    // Whatever comes before the tagged argument must be the expected arguments plus one space, or
    // nothing when there are none.
    EXPECT_EQ(args.substr(0, args.size() - 32),
              std::string(c.arguments) + (*c.arguments ? " " : ""));

    // The started program finds the file in its own folder and takes the screen over.
    std::filesystem::remove(args_file);
    std::filesystem::remove(program_dir + "/prog");
    // Works as the started program would: from its own folder, on a fresh screen, with the echoed
    // command line.
    std::filesystem::current_path(program_dir);
    screen_init();
    set_command_line(args);
    chained_start_check();
    EXPECT_EQ(take_error(), 0u);
    // "CARRIED" was printed from column 3, so it follows two spaces.
    EXPECT_EQ(row_of_page0(2), "  CARRIED");
    EXPECT_EQ(text_of(command_line_text), c.arguments);
    std::filesystem::current_path(dir_);
  }
  chain_program_folder_override("");
}

}  // namespace
