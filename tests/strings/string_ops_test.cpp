// String operations: slices, case, trimming, search, comparison, codes, the consuming and
// in-place rules, and the errors they raise.
#include <climits>

#include "strings_fixture.h"

namespace {

using OpsTest = StringsTest;

// Counts how often d sits on the descriptor free stack; 1 means released exactly once, 0 means not
// released.
int times_released(const StringDesc* d) {
  int n = 0;
  for (uint32_t i = 0; i < DescriptorPool.free_count; ++i) n += DescriptorPool.free_stack[i] == d;
  return n;
}

// Runs op on a constant and on a reusable temporary holding input; both must give expected.
template <typename Op>
void expect_both_ways(const char* input, Op op, const std::string& expected, int line) {
  SCOPED_TRACE(::testing::Message() << "case at line " << line << ", input \"" << input << '"');
  // The constant input has to be copied, while the temporary may be changed in place, so both ways
  // are checked against the same expected text.
  EXPECT_EQ(text_of(op(literal(input))), expected) << "constant";
  EXPECT_EQ(text_of(op(temp_text(input))), expected) << "temporary";
  EXPECT_EQ(error_pending, 0u);
  // Frees the temporary and any result so that each call starts from an empty temporary list.
  release_temps(1, 0);
}

// Mid cases on "HELLO": start 0, length 3 loses one from the length and gives "HE"; a length that
// is not given means "to the end"; extreme starts and lengths must clamp without overflowing.
TEST_F(OpsTest, MidLeftRightClampTheirArguments) {
  struct Case {
    int32_t start, length;
    bool given;
    const char* expected;
    int line;
  };
  const Case mids[] = {
      {0, 3, true, "HE", __LINE__},          {4, 0, false, "LO", __LINE__},
      {9, 0, false, "", __LINE__},           {2, -1, true, "", __LINE__},
      {2, 3, true, "ELL", __LINE__},         {3, 99, true, "LLO", __LINE__},
      {-5, 7, true, "H", __LINE__},          {6, 1, true, "", __LINE__},
      {-3, 0, false, "HELLO", __LINE__},     {INT_MIN, INT_MAX, true, "", __LINE__},
      {1, INT_MAX, true, "HELLO", __LINE__},
  };
  for (const Case& c : mids) {
    expect_both_ways(
        "HELLO", [&](StringDesc* s) { return string_mid(s, c.start, c.length, c.given); },
        c.expected, c.line);
  }
  struct SideCase {
    int32_t n;
    const char* left;
    const char* right;
  };
  // A negative or zero count gives "", and a count past the end gives the whole "ABC".
  const SideCase sides[] = {{-2, "", ""}, {0, "", ""}, {2, "AB", "BC"}, {10, "ABC", "ABC"}};
  for (const SideCase& c : sides) {
    expect_both_ways(
        "ABC", [&](StringDesc* s) { return string_left(s, c.n); }, c.left, __LINE__);
    expect_both_ways(
        "ABC", [&](StringDesc* s) { return string_right(s, c.n); }, c.right, __LINE__);
  }
}

// A slice or case change that would reproduce the whole text returns the argument's own descriptor
// instead of a copy.
TEST_F(OpsTest, WholeSlicesReturnTheArgumentItself) {
  StringDesc* var = var_text("ABC");
  EXPECT_EQ(string_right(var, 10), var);
  EXPECT_EQ(string_left(var, 3), var);
  EXPECT_EQ(string_mid(var, 1, 3, true), var);
  EXPECT_EQ(string_mid(var, 0, 0, false), var);
  EXPECT_EQ(string_ltrim(var), var);
  EXPECT_EQ(string_upper(var), var) << "nothing to change: no copy";
  StringDesc* lower = var_text("abc 123");
  EXPECT_EQ(string_lower(lower), lower);
}

// Slicing or upper-casing a variable must give a new temporary and leave the variable's text
// alone.
TEST_F(OpsTest, SliceOfAVariableIsACopyAndLeavesTheVariable) {
  StringDesc* var = var_text("HELLO");
  StringDesc* mid = string_mid(var, 2, 3, true);
  EXPECT_NE(mid, var);
  EXPECT_EQ(mid->temporary, 1);
  EXPECT_EQ(text_of(mid), "ELL");
  EXPECT_EQ(text_of(var), "HELLO");
  StringDesc* mixed = var_text("MiXeD");
  StringDesc* upper = string_upper(mixed);
  EXPECT_NE(upper, mixed);
  EXPECT_EQ(text_of(upper), "MIXED");
  EXPECT_EQ(text_of(mixed), "MiXeD");
}

// Trimming removes only 0x20 bytes; a string of spaces and the empty string both trim to "".
TEST_F(OpsTest, TrimAndCaseChangeOnlyWhatTheyShould) {
  struct Case {
    const char* input;
    const char* ltrim;
    const char* rtrim;
  };
  const Case cases[] = {
      {"  a b  ", "a b  ", "  a b"},
      {"    ", "", ""},
      {"", "", ""},
      {"\ta\t", "\ta\t", "\ta\t"},  // only 0x20 is a space
  };
  for (const Case& c : cases) {
    expect_both_ways(c.input, string_ltrim, c.ltrim, __LINE__);
    expect_both_ways(c.input, string_rtrim, c.rtrim, __LINE__);
  }
  // '{', '`', '@' and '[' lie right next to the letter ranges and must not change.
  expect_both_ways("abc XYZ 09 {`@[", string_upper, "ABC XYZ 09 {`@[", __LINE__);
  expect_both_ways("abc XYZ 09 {`@[", string_lower, "abc xyz 09 {`@[", __LINE__);

  // Across all 256 byte values only 'a'..'z' and 'A'..'Z' map; every other byte, including those
  // above 0x7F, passes through unchanged.
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[size_t(i)] = char(i);
  std::string upper = all;
  std::string lower = all;
  for (int i = 'a'; i <= 'z'; ++i) upper[size_t(i)] = char(i - 32);
  for (int i = 'A'; i <= 'Z'; ++i) lower[size_t(i)] = char(i + 32);
  EXPECT_EQ(text_of(string_upper(temp_text(all))), upper);
  EXPECT_EQ(text_of(string_lower(var_text(all))), lower);
}

// Case changes work on blocks of bytes with a shorter last block; a letter at any place of any
// length must be changed, and a string without one must come back as itself.
TEST_F(OpsTest, CaseChangeFindsAndMapsALetterAtEveryPlaceOfEveryLength) {
  // Lengths 1 to 40 cover whole blocks, partial last blocks and letters in both.
  for (size_t n = 1; n <= 40; ++n) {
    const std::string upper_only(n, 'Q');
    StringDesc* unchanged = var_text(upper_only);
    // With no lower-case letter to change, the variable itself comes back.
    EXPECT_EQ(string_upper(unchanged), unchanged) << n;
    for (size_t at = 0; at < n; ++at) {
      // When at is 0, the 'm' overwrites the '`', so the letter can also be first.
      std::string mixed(n, '{');  // next to the letters on both sides: '`' 'a'..'z' '{'
      mixed[0] = '`';
      mixed[at] = 'm';
      std::string expected = mixed;
      expected[at] = 'M';
      SCOPED_TRACE(::testing::Message() << "length " << n << ", letter at " << at);
      StringDesc* var = var_text(mixed);
      StringDesc* copy = string_upper(var);
      EXPECT_NE(copy, var);
      EXPECT_EQ(text_of(copy), expected);
      EXPECT_EQ(text_of(var), mixed);
      StringDesc* temp = temp_text(mixed);
      // A temporary is upper-cased in place and comes back as itself, while the variable above was
      // copied.
      EXPECT_EQ(string_upper(temp), temp);
      EXPECT_EQ(text_of(temp), expected);
      // Lower-casing maps the 'M' back, giving the original mixed text.
      EXPECT_EQ(text_of(string_lower(temp)), mixed);
      release_temps(1, 0);
    }
  }
}

// Each step works in place on t: "  hello world  " becomes "hello world  ", then "hello world",
// "HELLO WORLD", and Mid from 7 for 5 gives "WORLD", with no new descriptor, heap bytes or
// temporaries.
TEST_F(OpsTest, FreshTemporaryIsTrimmedCasedAndSlicedInPlace) {
  StringDesc* t = temp_text("  hello world  ");
  const uint32_t handed_out = DescriptorPool.cursor;
  const size_t used = StringHeap.used;
  const uint32_t temps = TempStringList.count;

  StringDesc* r = string_mid(string_upper(string_rtrim(string_ltrim(t))), 7, 5, true);
  EXPECT_EQ(r, t);
  EXPECT_EQ(text_of(r), "WORLD");
  EXPECT_EQ(DescriptorPool.cursor, handed_out);
  EXPECT_EQ(StringHeap.used, used);
  EXPECT_EQ(TempStringList.count, temps);
  release_temps(1, 0);
  EXPECT_EQ(StringHeap.used, 0u);
}

// An empty operand makes concat return the other operand unchanged.
TEST_F(OpsTest, ConcatConsumesTemporariesAndPassesEmptyOperandsThrough) {
  StringDesc* a = temp_text("abc");
  StringDesc* empty = temp_text("");
  EXPECT_EQ(string_concat(a, empty), a);
  EXPECT_EQ(string_concat(empty, a), a);
  StringDesc* empty_constant = literal("");
  // Two empty operands give back the first one.
  EXPECT_EQ(string_concat(empty_constant, empty_string), empty_constant);

  StringDesc* var = var_text("-var");
  const uint32_t released = DescriptorPool.free_count;
  // A temporary and a variable: the result is a new temporary, and only the temporary operand is
  // released.
  StringDesc* r = string_concat(a, var);
  EXPECT_EQ(text_of(r), "abc-var");
  EXPECT_EQ(r->temporary, 1);
  EXPECT_EQ(DescriptorPool.free_count, released + 1) << "only the temporary is consumed";
  EXPECT_EQ(text_of(var), "-var");
  StringDesc* twice = temp_text("xy");
  // A variable behind twice stops it from growing in place, so the result is copied; twice is
  // released only once although it was passed twice.
  var_text("behind");  // keeps twice from growing in place
  EXPECT_EQ(text_of(string_concat(twice, twice)), "xyxy");
  EXPECT_EQ(times_released(twice), 1);
}

TEST_F(OpsTest, ConcatGrowsATemporaryAtTheEndOfTheHeapInPlace) {
  StringDesc* last = temp_text("ab");
  StringDesc* var = var_text("-var");
  // The first concat has to copy because var now follows "ab"; the result r is a new temporary
  // placed after var at the heap end.
  StringDesc* r = string_concat(string_concat(last, literal("cd")), var);
  EXPECT_NE(r, last) << "a variable follows it: copied";
  EXPECT_EQ(text_of(r), "abcd-var");

  // r ends the heap, so "!" and then r itself are appended in place; the 18-byte text keeps 32
  // bytes of slack, as the next check expects.
  StringDesc* grown = string_concat(string_concat(r, literal("!")), r);
  EXPECT_EQ(grown, r);
  EXPECT_EQ(text_of(grown), "abcd-var!abcd-var!");
  EXPECT_EQ(StringHeap.used, heap_offset(grown) + 18 + 32);
  EXPECT_EQ(text_of(var), "-var");
  expect_list_consistent(HeapStringList);
  release_temps(1, 0);
  // Released slots after the variable drop off the list, leaving the two slots up to and including
  // the variable.
  EXPECT_EQ(HeapStringList.count, 2u) << "up to the variable";
}

// A temporary at the heap end can also take text in front of it: "Time: " and then "front " are
// put before it without a new descriptor.
TEST_F(OpsTest, ConcatPutsTextInFrontOfATemporaryAtTheEndOfTheHeapInPlace) {
  StringDesc* front = temp_text("front ");
  StringDesc* var = var_text("-var");
  StringDesc* last = temp_text("0123456789abcdefghij");
  StringDesc* time = literal("Time: ");
  const uint32_t handed_out = DescriptorPool.cursor;
  StringDesc* r = string_concat(time, last);
  EXPECT_EQ(r, last);
  EXPECT_EQ(text_of(r), "Time: 0123456789abcdefghij");
  r = string_concat(front, r);
  EXPECT_EQ(r, last);
  EXPECT_EQ(text_of(r), "front Time: 0123456789abcdefghij");
  EXPECT_EQ(times_released(front), 1);
  EXPECT_EQ(DescriptorPool.cursor, handed_out) << "no new descriptor";
  // "front Time: 0123456789abcdefghij" is 6 + 6 + 20 = 32 bytes, followed by 32 bytes of slack.
  EXPECT_EQ(StringHeap.used, heap_offset(r) + 32 + 32);
  EXPECT_EQ(text_of(var), "-var");
  expect_list_consistent(HeapStringList);

  // A variable behind this temporary leaves no room in place, so the text is copied and the
  // temporary released.
  StringDesc* followed = temp_text("t");
  var_text("behind");
  StringDesc* copied = string_concat(literal("x"), followed);
  EXPECT_NE(copied, followed);
  EXPECT_EQ(text_of(copied), "xt");
  EXPECT_EQ(times_released(followed), 1);
}

TEST_F(OpsTest, ConcatCopiesWhenTheHeapEndLeavesNoRoomInPlace) {
  const std::string prefix(100, 'p');
  for (const bool in_front : {false, true}) {
    stores_init_for_test();
    // The last temporary's 8 bytes plus its 32 bytes of slack are meant to end the heap exactly.
    const size_t tail = 8 + 32;  // the last temporary's text and its slack end the heap
    // The filler variable's length leaves room for its own 32 bytes of slack and the tail, so the
    // heap comes out exactly full.
    var_text(std::string(StringHeap.size - StringHeap.used - 32 - tail, 'v'));
    StringDesc* last = temp_text("12345678");
    ASSERT_EQ(StringHeap.used, StringHeap.size);
    StringDesc* other = literal(prefix.c_str());
    // Both appending and prepending must fall back to a copy when nothing follows in the heap.
    StringDesc* r = in_front ? string_concat(other, last) : string_concat(last, other);
    EXPECT_NE(r, last);
    EXPECT_EQ(text_of(r), in_front ? prefix + "12345678" : "12345678" + prefix);
    expect_list_consistent(HeapStringList);
  }
}

TEST_F(OpsTest, RepeatedBytesAndCodes) {
  EXPECT_EQ(text_of(string_space(3)), "   ");
  EXPECT_EQ(text_of(string_space(-4)), "");
  // 0x141 keeps only its low 8 bits, 0x41, which is 'A'.
  EXPECT_EQ(text_of(string_fill(2, 0x141)), "AA") << "low 8 bits";
  EXPECT_EQ(text_of(string_chr(0)), std::string(1, '\0'));
  EXPECT_EQ(string_code(string_chr(255)), 255);
  StringDesc* s = literal("AB\xE9");
  // Positions count from 1 and the byte is read unsigned, so 0xE9 comes back positive.
  EXPECT_EQ(string_code_at(s, 3), 0xE9);
  EXPECT_EQ(string_code(s), 'A');
  EXPECT_EQ(string_length(s), 3);
  EXPECT_EQ(error_pending, 0u);
}

// Each case must return 0 and set error 5 rather than read out of range.
TEST_F(OpsTest, BadCodesAndPositionsRaiseError5) {
  struct Case {
    const char* what;
    int32_t (*op)();
  };
  const Case cases[] = {
      {"chr 256", [] { return string_chr(256)->length; }},
      {"chr -1", [] { return string_chr(-1)->length; }},
      {"code_at 0", [] { return string_code_at(literal("AB"), 0); }},
      {"code_at past end", [] { return string_code_at(literal("AB"), 3); }},
      {"code_at INT_MIN", [] { return string_code_at(literal("AB"), INT_MIN); }},
      {"code of empty", [] { return string_code(literal("")); }},
  };
  for (const Case& c : cases) {
    // Reset each time so that each case's error is seen separately.
    error_pending = 0;
    EXPECT_EQ(c.op(), 0) << c.what;
    EXPECT_EQ(error_pending, 5u) << c.what;
  }
}

// Find counts from 1 and returns 0 for no match: an empty needle matches at the start when it is
// inside the text; a start that is not given means 1; a negative start searches from 1; "AAAB"
// needs a retry after a partial match to find "AAB" at 2.
TEST_F(OpsTest, FindFollowsItsStartRules) {
  struct Case {
    const char* haystack;
    const char* needle;
    int32_t start;
    bool given;
    int32_t expected;
  };
  const Case cases[] = {
      {"ABCABC", "BC", 1, true, 2},    {"ABCABC", "BC", 3, true, 5},   {"ABCABC", "BC", 6, true, 0},
      {"ABCABC", "BC", 99, false, 2},  {"ABC", "", 3, true, 3},        {"ABC", "", 0, true, 0},
      {"ABC", "", 4, true, 0},         {"ABC", "", 0, false, 1},       {"", "", 1, true, 0},
      {"", "A", 1, true, 0},           {"ABC", "C", -5, true, 3},      {"ABC", "ABCD", 1, true, 0},
      {"AAAB", "AAB", 1, true, 2},     {"ABABAC", "ABAC", 2, true, 3}, {"xyz", "q", 1, true, 0},
      {"ABC", "BC", INT_MAX, true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(string_find(c.start, literal(c.haystack), literal(c.needle), c.given), c.expected)
        << '"' << c.haystack << "\" \"" << c.needle << "\" " << c.start;
  }
  const char zeros[] = {'a', '\0', 'b', '\0', 'c'};
  const char needle[] = {'\0', 'c'};
  // Embedded NUL bytes take part in the match; "\0c" is found at 4.
  EXPECT_EQ(string_find(1, string_literal(zeros, 5), string_literal(needle, 2), true), 4);
}

// Results are -1 for true and 0 for false; bytes compare unsigned, so 0x80 > 0x7F, and when one
// text is a prefix of the other the shorter one is less.
TEST_F(OpsTest, ComparisonsUseUnsignedBytesThenLength) {
  struct Case {
    std::string left, right;
    int32_t eq, ne, gt, lt, le, ge;
  };
  const Case cases[] = {
      {"AB", "ABC", 0, -1, 0, -1, -1, 0},    {"ABC", "AB", 0, -1, -1, 0, 0, -1},
      {"AB", "AB", -1, 0, 0, 0, -1, -1},     {"", "A", 0, -1, 0, -1, -1, 0},
      {"B", "ABC", 0, -1, -1, 0, 0, -1},     {"", "", -1, 0, 0, 0, -1, -1},
      {"\x80", "\x7F", 0, -1, -1, 0, 0, -1}, {std::string("a\0b", 3), "a", 0, -1, -1, 0, 0, -1},
  };
  for (const Case& c : cases) {
    StringDesc* l = temp_text(c.left);
    StringDesc* r = temp_text(c.right);
    SCOPED_TRACE(c.left + " vs " + c.right);
    EXPECT_EQ(string_equal(l, r), c.eq);
    EXPECT_EQ(string_not_equal(l, r), c.ne);
    EXPECT_EQ(string_greater(l, r), c.gt);
    EXPECT_EQ(string_less(l, r), c.lt);
    EXPECT_EQ(string_less_equal(l, r), c.le);
    EXPECT_EQ(string_greater_equal(l, r), c.ge);
    EXPECT_EQ(text_of(l), c.left) << "comparisons consume nothing";
  }
}

// Mid-assign never changes the target's length: start 4 leaves room for only "XY"; a start of 0 or
// less drops 1 - start source bytes, so start -1 drops "XY" and writes "Z" at 1; start -2 drops
// all three; a given length of 0 or less writes nothing.
TEST_F(OpsTest, MidAssignOverwritesWithoutChangingTheLength) {
  struct Case {
    int32_t start, length;
    bool given;
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      {4, 0, false, "XYZ", "HELXY"}, {1, 2, true, "XYZ", "XYLLO"},  {0, 0, false, "XYZ", "YZLLO"},
      {-1, 3, true, "XYZ", "ZELLO"}, {-2, 3, true, "XYZ", "HELLO"}, {6, 0, false, "XYZ", "HELLO"},
      {2, 0, true, "XYZ", "HELLO"},  {2, -3, true, "XYZ", "HELLO"}, {1, 9, true, "", "HELLO"},
      {1, 9, true, "ab", "abLLO"},
  };
  for (const Case& c : cases) {
    StringDesc* target = var_text("HELLO");
    string_mid_assign(target, c.start, c.length, literal(c.source), c.given);
    EXPECT_EQ(text_of(target), c.expected) << c.start << ',' << c.length << ',' << c.source;
  }
  StringDesc* self = var_text("ABCDE");
  // Source and target overlap: "ABCDE" copied from position 2 leaves room for four bytes, giving
  // "AABCD" as if the source had been read first.
  string_mid_assign(self, 2, 0, self, false);
  EXPECT_EQ(text_of(self), "AABCD") << "overlapping copy within one string";
  // The shared empty string has no room, so it must stay empty.
  string_mid_assign(empty_string, 1, 1, literal("Z"), true);
  EXPECT_EQ(empty_string->length, 0);
}

// With an error pending, each operation leaves its operands alone and returns empty_string or 0,
// and the error code is kept.
TEST_F(OpsTest, NothingHappensWhileAnErrorIsPending) {
  StringDesc* var = var_text("keep");
  StringDesc* t = temp_text("  temp  ");
  error_pending = 9;
  string_assign(var, t);
  string_mid_assign(var, 1, 1, literal("X"), true);
  EXPECT_EQ(text_of(var), "keep");
  EXPECT_EQ(string_concat(var, var), empty_string);
  EXPECT_EQ(string_upper(t), empty_string);
  EXPECT_EQ(string_ltrim(t), empty_string);
  EXPECT_EQ(string_chr(300), empty_string);
  EXPECT_EQ(string_code(literal("")), 0);
  EXPECT_EQ(string_find(1, var, var, true), 0);
  EXPECT_EQ(string_equal(var, var), 0);
  EXPECT_EQ(text_of(t), "  temp  ");
  EXPECT_EQ(error_pending, 9u);
  release_temps(1, 0);  // the statement's temporaries still die
  // Releasing from 1 leaves only the first entry of the temporary list.
  EXPECT_EQ(TempStringList.count, 1u);
}

}  // namespace
