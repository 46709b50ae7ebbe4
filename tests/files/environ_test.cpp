// The environment: reading by name and position, setting in both forms, refused names, and
// commands started afterwards seeing the change.
#include "files/environ.h"

#include "files/shell.h"
#include "files_fixture.h"

namespace {

using EnvironTest = FilesTest;

// Two ways of setting are tried: "NAME=value", and "NAME value" where the first space ends the
// name. In the second form the value keeps its own '=', which is why FUNHOUSE_TWO reads back as
// "two=2". A name that was never set reads as an empty string and raises no error.
TEST_F(EnvironTest, SetValuesAreReadBackAndSeenByLaterCommands) {
  environ_set(lit("FUNHOUSE_ONE=hello world"));
  environ_set(lit("FUNHOUSE_TWO two=2"));
  EXPECT_EQ(text_of(environ_get(lit("FUNHOUSE_ONE"))), "hello world");
  EXPECT_EQ(text_of(environ_get(lit("FUNHOUSE_TWO"))), "two=2");
  EXPECT_EQ(text_of(environ_get(lit("FUNHOUSE_UNSET"))), "");
  ASSERT_EQ(error_pending.load(), 0u);

  // The started shell writes both values, joined by a bar, into env.txt in the test's temporary
  // directory, so the file shows what a later command actually inherited.
  EXPECT_EQ(run_shell_value(lit("printf '%s|%s' \"$FUNHOUSE_ONE\" \"$FUNHOUSE_TWO\" > env.txt"), 0),
            0);
  EXPECT_EQ(read_file("env.txt"), "hello world|two=2");

  // An empty value removes the variable, for us and for the commands.
  environ_set(lit("FUNHOUSE_ONE="));
  EXPECT_EQ(text_of(environ_get(lit("FUNHOUSE_ONE"))), "");
  // ${FUNHOUSE_ONE+set} expands only when the variable exists, even with an empty value, so this
  // passes only if the variable was removed and not just emptied.
  EXPECT_EQ(run_shell_value(lit("test -z \"${FUNHOUSE_ONE+set}\""), 0), 0);
  // The space form with an empty value removes FUNHOUSE_TWO, so later tests in the same process do
  // not inherit it.
  environ_set(lit("FUNHOUSE_TWO "));
}

TEST_F(EnvironTest, EntriesByPosition) {
  environ_set(lit("FUNHOUSE_THREE=3"));
  bool found = false;
  int64_t n = 1;
  // Positions start at 1, and the first empty entry ends the walk. Every entry before it must hold
  // an '='.
  for (;; ++n) {
    const std::string entry = text_of(environ_get_index(n));
    if (entry.empty()) break;
    EXPECT_NE(entry.find('='), std::string::npos) << entry;
    if (entry == "FUNHOUSE_THREE=3") found = true;
  }
  EXPECT_TRUE(found);
  // A position past the end, and INT64_MAX, read as empty with no error. Position 0 and any
  // negative position raise error 5.
  EXPECT_EQ(text_of(environ_get_index(n + 1)), "");
  EXPECT_EQ(text_of(environ_get_index(INT64_MAX)), "");
  EXPECT_EQ(error_pending.load(), 0u);
  environ_get_index(0);
  EXPECT_EQ(error_pending.exchange(0), 5u);
  environ_get_index(INT64_MIN);
  EXPECT_EQ(error_pending.exchange(0), 5u);
  environ_set(lit("FUNHOUSE_THREE="));
}

// A setting is refused with error 5 when its name is empty, when it has neither '=' nor a space,
// or when it holds a zero byte anywhere. The later read of "FUN" shows that the embedded zero did
// not set a shortened name.
TEST_F(EnvironTest, NamesWithSeparatorsOrZeroBytesAreRefused) {
  const std::string refused_sets[] = {"=value",
                                      " value",
                                      "NOSEPARATOR",
                                      "",
                                      std::string("FUN\0HOUSE=1", 11),
                                      std::string("FUNHOUSE=1\0", 11)};
  for (const std::string& text : refused_sets) {
    environ_set(lit(text));
    EXPECT_EQ(error_pending.exchange(0), 5u) << text;
  }
  EXPECT_EQ(text_of(environ_get(lit("FUN"))), "");
  // On reading, an empty name, a name containing '=' and a name with a zero byte each give an
  // empty result and error 5.
  const std::string refused_names[] = {"", "A=B", std::string("PATH\0X", 6)};
  for (const std::string& name : refused_names) {
    EXPECT_EQ(text_of(environ_get(lit(name))), "");
    EXPECT_EQ(error_pending.exchange(0), 5u) << name;
  }
}

}  // namespace
