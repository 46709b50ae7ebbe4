// Serial port specifications, and a port opened for real on a pseudo-terminal.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "files/file_records.h"
#include "files/file_text.h"
#include "files/serial_spec.h"
#include "files_fixture.h"
#include "platform/serial.h"

namespace {

// Hands the parser a byte pointer and an explicit count, so no terminator is relied on; the empty
// string reaches it as a length of 0.
SerialSpec parse(const std::string& text) {
  return serial_spec_parse(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
}

TEST(SerialSpec, SettingsAndDefaults) {
  // One expected parse per row. Stop bits are held in tenths: 10 is one bit, 15 is one and a half,
  // and 20 is two. The table shows 20 as the default at 110 baud, 15 with five data bits, and 10
  // otherwise.
  struct Case {
    const char* text;
    int32_t port, baud;
    uint8_t parity, data_bits, stop_bits, ascii, line_feed, no_rts;
    uint32_t cd, cs, ds, op;
  };
  // Parity codes as the rows show: N 0, O 2, S 3, M 4, PE 5, and 1 when none is given. The last
  // column is OP, by default ten times the larger of CD and DS. For example, DS2000 with CD500
  // gives 20000, and DS0 with CD0 gives 0.
  const Case cases[] = {
      {"COM1:", 1, 300, 1, 7, 10, 0, 0, 0, 0, 1000, 1000, 10000},
      {"com255:110", 255, 110, 1, 7, 20, 0, 0, 0, 0, 1000, 1000, 10000},
      {"COM2:110,N,5", 2, 110, 0, 5, 15, 0, 0, 0, 0, 1000, 1000, 10000},
      {"COM1:9600,n,8,1.5", 1, 9600, 0, 8, 15, 0, 0, 0, 0, 1000, 1000, 10000},
      {"COM1:,O,,2", 1, 300, 2, 7, 20, 0, 0, 0, 0, 1000, 1000, 10000},
      {"COM1:1200,PE", 1, 1200, 5, 7, 10, 0, 0, 0, 0, 1000, 1000, 10000},
      {"COM3:9600,S,8,1,RS,ASC,LF,CD500,CS,DS2000", 3, 9600, 3, 8, 10, 1, 1, 1, 500, 1000, 2000,
       20000},
      {"COM1:9600,M,6,1,ds 7000,cd 100,op", 1, 9600, 4, 6, 10, 0, 0, 0, 100, 1000, 7000, 10000},
      {"COM1:9600,N,8,1,BIN,LF", 1, 9600, 0, 8, 10, 0, 0, 0, 0, 1000, 1000, 10000},
      {"COM1:115200,N,8,1,CS65535,DS0,TB2048,RB", 1, 115200, 0, 8, 10, 0, 0, 0, 0, 65535, 0, 0},
      {"COM1:RS", 1, 300, 1, 7, 10, 0, 0, 1, 0, 1000, 1000, 10000},
  };
  for (const Case& c : cases) {
    const SerialSpec s = parse(c.text);
    SCOPED_TRACE(c.text);
    // Checked first and as an assertion, so the field checks never run against a name that was not
    // taken as a port.
    ASSERT_TRUE(s.is_port);
    ASSERT_FALSE(s.malformed);
    EXPECT_EQ(s.port, c.port);
    EXPECT_EQ(s.baud, c.baud);
    EXPECT_EQ(s.parity, c.parity);
    EXPECT_EQ(s.data_bits, c.data_bits);
    EXPECT_EQ(s.stop_bits, c.stop_bits);
    EXPECT_EQ(s.ascii, c.ascii);
    EXPECT_EQ(s.line_feed, c.line_feed);
    EXPECT_EQ(s.no_rts, c.no_rts);
    EXPECT_EQ(s.cd_ms, c.cd);
    EXPECT_EQ(s.cs_ms, c.cs);
    EXPECT_EQ(s.ds_ms, c.ds);
    EXPECT_EQ(s.op_ms, c.op);
  }
  // OP defaults to ten times the larger of CD and DS, at most 65535.
  EXPECT_EQ(parse("COM1:,,,,DS9000").op_ms, 65535u);
}

// The first list is taken as port names with bad settings: a port number out of 1 to 255 or with a
// leading zero, unknown letters, repeated or clashing options, a number on RS, and values past
// 65535. The second list is not port names at all, so is_port stays false.
TEST(SerialSpec, MalformedAndOtherNames) {
  for (const char* text :
       {"COM0:", "COM256:", "COM01:", "COM1:9600,X", "COM1:96O0", "COM1:9600,N,9",
        "COM1:9600,N,8,3", "COM1:9600,N,8,1,2", "COM1:RS,RS", "COM1:ASC,BIN", "COM1:CS,CS100",
        "COM1:CS65536", "COM1:OP99999", "COM1:FOO", "COM1:RS5"}) {
    const SerialSpec s = parse(text);
    EXPECT_TRUE(s.is_port && s.malformed) << text;
  }
  for (const char* text : {"COM1", "COMX:", "com:", "data.txt", "COM1.txt", ""}) {
    EXPECT_FALSE(parse(text).is_port) << text;
  }
}

// A malformed port name fails the open with 64, and the file number is left unbound.
TEST_F(FilesTest, MalformedPortOpensRaise64) {
  for (const char* name : {"COM0:", "COM256:9600", "COM1:9600,N,8,1,CD,CD", "COM1:CS70000"}) {
    open(name, kOpenRandom, 1);
    EXPECT_EQ(take_error(), 64u) << name;
    EXPECT_EQ(file_number_state(1), 0);
  }
}

// The port's device is a pseudo-terminal here: the open, the termios set-up and the transfers
// run for real on it; only the modem lines (RTS) and the character framing do not exist.
class SerialPortTest : public FilesTest {
 protected:
  // The order is required. The master must be granted and unlocked before its slave path can be
  // opened, and the override sends every later port open to that slave.
  void SetUp() override {
    FilesTest::SetUp();
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    platform_serial_device_override(ptsname(master_));
  }
  // The base teardown runs while the override still points at the slave. After that the override
  // is cleared and the master closed.
  void TearDown() override {
    FilesTest::TearDown();
    platform_serial_device_override(nullptr);
    close(master_);
  }
  int master_ = -1;
};

TEST_F(SerialPortTest, BytesTravelBothWays) {
  // DS0 is given so that reads return at once instead of waiting for data.
  open("COM1:9600,N,8,2,DS0", kOpenBinary, 1);
  ASSERT_EQ(take_error(), 0u);
  EXPECT_EQ(stream_of(1).com_port, 1);
  EXPECT_EQ(stream_of(1).baud, 9600);

  file_put_string(1, 0, false, lit("ping"));
  ASSERT_EQ(take_error(), 0u);
  char got[4] = {};
  ssize_t n = 0;
  // A pseudo-terminal may hand the bytes over in pieces, so reads are added up until all four have
  // arrived.
  ASSERT_TRUE(eventually([&] {
    ssize_t r = read(master_, got + n, size_t(4 - n));
    if (r > 0) n += r;
    return n == 4;
  }));
  EXPECT_EQ(std::string(got, 4), "ping");

  // With DS0 a read takes what is there and does not wait.
  StringDesc* none = input_chars(5, 1, true);
  EXPECT_EQ(none->length, 0);
  EXPECT_EQ(file_eof(1), -1);

  ASSERT_EQ(write(master_, "pong", 4), 4);
  // The port's location here counts the bytes waiting to be read, so it reaches 4 once "pong" has
  // arrived.
  ASSERT_TRUE(eventually([] { return file_loc(1) == 4; }));
  EXPECT_EQ(text_of(input_chars(4, 1, true)), "pong");
  EXPECT_EQ(file_eof(1), 0);
  // A port has no size.
  file_length(1);
  EXPECT_EQ(take_error(), 54u);
}

TEST_F(SerialPortTest, LineSettingsReachTheDevice) {
  open("COM2:4800,E,7,2,DS0", kOpenRandom, 1);
  ASSERT_EQ(take_error(), 0u);
  termios t;
  ASSERT_EQ(tcgetattr(master_, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B4800));
  // Two stop bits in the spec must set CSTOPB on the device.
  EXPECT_EQ(t.c_cflag & CSTOPB, tcflag_t(CSTOPB));
  EXPECT_EQ(t.c_lflag & ICANON, tcflag_t(0)) << "raw bytes, no line editing";

  // A rate the system has no setting for, and a second opener of a port in use.
  open("COM1:12345", kOpenRandom, 2);
  EXPECT_EQ(take_error(), 68u);
  open("COM2:4800", kOpenRandom, 2);
  EXPECT_EQ(take_error(), 68u);
}

TEST_F(SerialPortTest, ParityCheckingFollowsEachOpen) {
  const struct {
    const char* spec;
    bool checked;
  } cases[] = {{"COM1:9600,E,7,1", true},
               {"COM1:9600,N,8,1", false},
               {"COM1:9600,O,7,1", true},
               {"COM1:9600,N,8,1", false}};
  // The settings alternate between checked and unchecked, so each open must set or clear INPCK
  // itself rather than keep what the previous open left.
  for (const auto& c : cases) {
    open(c.spec, kOpenRandom, 1);
    ASSERT_EQ(take_error(), 0u) << c.spec;
    termios t;
    ASSERT_EQ(tcgetattr(master_, &t), 0);
    EXPECT_EQ((t.c_iflag & INPCK) != 0, c.checked) << c.spec;
    file_close(1, 1);
  }
}

TEST_F(FilesTest, MissingPortIsUnavailable) {
  // A device path that does not exist makes the open fail with 68. The override is reset
  // afterwards so later tests reach the real device path.
  platform_serial_device_override("/nonexistent/tty");
  open("COM1:", kOpenRandom, 1);
  EXPECT_EQ(take_error(), 68u);
  platform_serial_device_override(nullptr);
}

}  // namespace
