// Assignment to string variables: take-over, fixed destinations, shrinking, growth in place,
// relocation with compaction; and a long run of statements checked against std::string.
#include <random>
#include <vector>

#include "strings_fixture.h"

namespace {

using AssignTest = StringsTest;

int times_released(const StringDesc* d) {
  int n = 0;
  for (uint32_t i = 0; i < DescriptorPool.free_count; ++i) n += DescriptorPool.free_stack[i] == d;
  return n;
}

// Take-over case: the variable gets the temporary's text pointer and its heap list slot, its own
// old slot becomes a released slot, and the temporary's descriptor goes to the free stack exactly
// once.
TEST_F(AssignTest, VariableTakesOverATemporarysText) {
  StringDesc* var = var_text("old");
  // Recorded now because after the assignment this slot must hold the released marker, not the
  // variable.
  const int32_t old_slot = var->area_index;
  StringDesc* t = temp_text("new text");
  uint8_t* text = t->text;
  const int32_t slot = t->area_index;
  // The temporary list should shrink by exactly one, the temporary handed over.
  const uint32_t temps = TempStringList.count;

  EXPECT_EQ(string_assign(var, t), var);
  EXPECT_EQ(var->text, text);
  EXPECT_EQ(text_of(var), "new text");
  EXPECT_EQ(var->area_index, slot);
  EXPECT_EQ(HeapStringList.slots[slot], var);
  EXPECT_EQ(HeapStringList.slots[old_slot], released_slot());
  EXPECT_EQ(TempStringList.count, temps - 1);
  EXPECT_EQ(var->temporary, 0);
  EXPECT_EQ(times_released(t), 1);
  // Releasing the statement's temporaries must not touch the text, which now belongs to a variable
  // that is no longer marked temporary.
  release_temps(1, 0);
  EXPECT_EQ(text_of(var), "new text");
  expect_list_consistent(HeapStringList);
}

// A segment variable that takes over a temporary's text must also update the length and offset in
// its ShortDescriptor.
TEST_F(AssignTest, SegmentVariableTakesOverAndRewritesItsShortDescriptor) {
  StringDesc* var = string_new_conv(0, false);
  StringDesc* t = string_new_conv(3, true);
  std::memcpy(t->text, "seg", 3);
  string_assign(var, t);
  EXPECT_EQ(text_of(var), "seg");
  EXPECT_EQ(le16(var->short_desc), 3u);
  EXPECT_EQ(le16(var->short_desc + 2), conv_offset(var));
}

// Only a reusable temporary heap string is taken over; these sources are copied, and any temporary
// among them is still released after the copy.
TEST_F(AssignTest, OtherSourcesAreCopiedAndTemporariesAmongThemReleased) {
  struct Case {
    const char* what;
    StringDesc* (*source)();
  };
  // Static so that the captureless lambdas below can use it and still convert to plain function
  // pointers.
  static uint8_t view[] = {'v', 'i', 'e', 'w'};
  const Case cases[] = {
      {"constant", [] { return literal("constant"); }},
      {"temporary view", [] { return string_fixed(view, 4, true); }},
      {"segment temporary",
       [] {
         StringDesc* s = string_new_conv(3, true);
         std::memcpy(s->text, "seg", 3);
         return s;
       }},
      {"variable", [] { return var_text("variable"); }},
  };
  for (const Case& c : cases) {
    StringDesc* var = var_text("");
    StringDesc* src = c.source();
    const std::string expected = text_of(src);
    // Read before the assignment, because the assignment is expected to release a temporary
    // source.
    const bool temporary = src->temporary;
    string_assign(var, src);
    EXPECT_EQ(text_of(var), expected) << c.what;
    // A different text pointer shows the text was copied, not taken over.
    EXPECT_NE(var->text, src->text) << c.what;
    EXPECT_EQ(times_released(src), temporary ? 1 : 0) << c.what;
  }
  expect_list_consistent(HeapStringList);
}

// A fixed destination never changes length: "ABCDEF" is cut to "ABCD", "AB" becomes "AB  " and ""
// becomes four spaces.
TEST_F(AssignTest, FixedDestinationKeepsItsLengthAndPadsWithSpaces) {
  struct Case {
    const char* source;
    const char* expected;
  };
  const Case cases[] = {{"ABCDEF", "ABCD"}, {"AB", "AB  "}, {"", "    "}, {"WXYZ", "WXYZ"}};
  for (const Case& c : cases) {
    // The fifth byte is a NUL guard; it must still be NUL afterwards, showing nothing was written
    // past the four fixed bytes.
    char memory[5] = "....";
    StringDesc* fixed = string_fixed(memory, 4, false);
    string_assign(fixed, temp_text(c.source));
    EXPECT_EQ(std::string(memory, 5), std::string(c.expected) + '\0') << c.source;
    EXPECT_EQ(fixed->length, 4);
  }
  // Each temporary source was released after its copy, so no heap text is left in use.
  EXPECT_EQ(StringHeap.used, 0u) << "the temporaries were released";
}

TEST_F(AssignTest, ShorterValueIsCopiedInPlace) {
  StringDesc* var = var_text("hello");
  StringDesc* next = var_text("next");
  uint8_t* text = var->text;
  string_assign(var, literal("hi"));
  EXPECT_EQ(var->text, text);
  EXPECT_EQ(text_of(var), "hi");
  EXPECT_EQ(text_of(next), "next");
}

// "abc" has 32 bytes of slack after it, so 3 + 32 = 35 bytes fit in place; 36 don't, and the text
// moves past "next" to the end of the heap.
TEST_F(AssignTest, VariableGrowsInPlaceUntilTheNextTextAndThenMoves) {
  StringDesc* var = var_text("abc");  // 32 bytes of slack behind it
  StringDesc* next = var_text("next");
  uint8_t* text = var->text;
  const std::string thirty_five(35, 'x');
  string_assign(var, literal(thirty_five.c_str()));
  EXPECT_EQ(var->text, text) << "35 bytes fit before the next text";

  const std::string longer(36, 'y');
  string_assign(var, literal(longer.c_str()));
  EXPECT_GT(var->text, next->text) << "moved behind the last text";
  EXPECT_EQ(text_of(var), longer);
  // The moved text takes the last heap list slot.
  EXPECT_EQ(var->area_index, int32_t(HeapStringList.count) - 1);
  // The heap ends exactly where the moved text ends.
  EXPECT_EQ(StringHeap.used, heap_offset(var) + 36);
  EXPECT_EQ(text_of(next), "next");
  expect_list_consistent(HeapStringList);

  // Because it now ends the heap, this text can grow to 500 bytes without moving.
  const std::string last(500, 'z');
  uint8_t* moved = var->text;
  string_assign(var, literal(last.c_str()));
  EXPECT_EQ(var->text, moved) << "the last text grows in place";
  EXPECT_EQ(StringHeap.used, heap_offset(var) + 500);
}

// Two segment strings are freed behind the variable, but the list steps back over only the last
// one, so gone1's released slot stays in the list.
TEST_F(AssignTest, SegmentVariableGrowsOverReleasedSlotsBehindIt) {
  StringDesc* var = string_new_conv(1, false);
  StringDesc* gone1 = string_new_conv(2, false);
  StringDesc* gone2 = string_new_conv(2, false);
  string_free(gone1);
  string_free(gone2);  // the segment list steps back over one released slot only
  ASSERT_EQ(ConvStringList.count, uint32_t(var->area_index) + 2);
  uint8_t* text = var->text;
  // "grown" needs 5 bytes and writes over the space of the released strings behind it, so the text
  // stays put and the list drops the released slot.
  string_assign(var, literal("grown"));
  EXPECT_EQ(var->text, text);
  EXPECT_EQ(text_of(var), "grown");
  EXPECT_EQ(ConvStringList.count, uint32_t(var->area_index) + 1);
  EXPECT_EQ(ConvStringSegment.used, conv_offset(var) + 5);
  EXPECT_EQ(le16(var->short_desc), 5u);
}

// Relocating a variable compacts its area first; the source, which compaction moves, must be read
// after it.
TEST_F(AssignTest, RelocationCopiesTheSourceFromWhereCompactionPutIt) {
  // Runs the same relocation scenario on heap strings and on segment strings; room() gives what is
  // left in each area minus a small reserve (32 bytes on the heap, 8 in the segment).
  struct Area {
    const char* name;
    StringDesc* (*make)(uint32_t length, char fill);
    uint32_t (*room)();
  };
  const Area areas[] = {
      {"heap",
       [](uint32_t length, char fill) {
         StringDesc* d = string_new(length, false);
         std::memset(d->text, fill, length);
         return d;
       },
       [] { return uint32_t(StringHeap.size - StringHeap.used - 32); }},
      {"segment",
       [](uint32_t length, char fill) {
         StringDesc* d = string_new_conv(length, false);
         std::memset(d->text, fill, length);
         return d;
       },
       [] { return ConvStringSegment.top - ConvStringSegment.used - 8; }},
  };
  // A 1000-byte gap, then the source, the variable and a filler that uses up the rest; freeing the
  // gap leaves room only in the hole. Growing the variable to 50 bytes forces compaction, which
  // slides the source down 1000 bytes, so a copy taken from the source's old address would be
  // wrong.
  for (const Area& area : areas) {
    // Each area starts from fresh stores, so the two runs cannot affect each other.
    stores_init_for_test();
    StringDesc* gap = area.make(1000, 'g');
    StringDesc* source = area.make(50, 's');
    // A different first byte shows that the copy starts at the right place after the move.
    source->text[0] = 'S';
    StringDesc* var = area.make(1, 'v');
    StringDesc* filler = area.make(area.room(), 'f');
    string_free(gap);

    string_assign(var, source);
    EXPECT_EQ(text_of(var), text_of(source)) << area.name;
    EXPECT_EQ(text_of(var), "S" + std::string(49, 's')) << area.name;
    EXPECT_EQ(filler->text[0], 'f');
    // The relocated variable ends up behind the filler, at the end of the packed area.
    EXPECT_GT(var->text, filler->text) << area.name;
  }
}

// A program's statements on a few variables, run against std::string: every value and the area
// bookkeeping stay right through take-overs, growth, relocation, compaction and heap growth.
TEST_F(AssignTest, LongRunAgreesWithStdString) {
  // A fixed seed makes any failing statement number repeat from run to run.
  std::mt19937 rng(12345);
  auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
  constexpr int kVars = 12;
  std::vector<StringDesc*> vars;
  std::vector<std::string> model;
  for (int i = 0; i < kVars; ++i) {
    // Variables 3, 7 and 11 live in the segment and the rest on the heap, so assignments move text
    // between the two areas.
    vars.push_back(i % 4 == 3 ? string_new_conv(0, false) : string_new(0, false));
    model.emplace_back();
  }
  // The spaces at both ends give the trim case something to remove.
  static const char kWords[] = "  the quick BROWN fox jumps over the lazy dog  ";
  auto random_text = [&](std::string& out) -> StringDesc* {
    switch (pick(4)) {
      case 0: {
        // The start is below the text's length and the length at most what remains, so every slice
        // stays inside kWords.
        const uint32_t start = pick(sizeof kWords - 1);
        const uint32_t length = pick(uint32_t(sizeof kWords) - start);
        out.assign(kWords + start, length);
        return string_literal(kWords + start, length);
      }
      case 1: {
        // A variable operand can also be the statement's target, which covers assigning a string
        // built from the variable itself.
        const uint32_t v = pick(kVars);
        out = model[v];
        return vars[v];
      }
      case 2: {
        // One pick in three is up to 5999 bytes, large enough to force relocation and heap growth;
        // the rest stay under 40.
        const uint32_t n = pick(3) == 0 ? pick(6000) : pick(40);
        out.assign(n, char('a' + pick(26)));
        // With n = 0 the fill byte doesn't matter; a space is used only so that out[0] is never
        // read on an empty string.
        return string_fill(int32_t(n), out.empty() ? ' ' : out[0]);
      }
      default:
        out = " ";
        return space_string;
    }
  };
  for (int statement = 0; statement < 20'000; ++statement) {
    // Every temporary this statement makes sits above the mark, and release_temps(mark, 0) frees
    // exactly those.
    const uint32_t mark = temp_mark();
    std::string a_text, b_text;
    StringDesc* a = random_text(a_text);
    StringDesc* b = random_text(b_text);
    StringDesc* r = string_concat(a, b);
    std::string expected = a_text + b_text;
    switch (pick(5)) {
      case 0: {
        // Start runs from -2 to 17 and length from -2 to 27, so zero and negative arguments occur
        // often.
        const int32_t start = int32_t(pick(20)) - 2;
        const int32_t length = int32_t(pick(30)) - 2;
        r = string_mid(r, start, length, true);
        int64_t s = start, l = length;
        // Same clamp as string_mid: a start at or below 1 cuts the length by (1 - start); start
        // -5, length 7 gives length 1 from position 1, as in the "H" case of the ops test.
        if (s <= 0) l += s - 1, s = 1;
        // substr already stops at the end, so only an empty result needs its own check.
        expected = (l <= 0 || s > int64_t(expected.size()))
                       ? ""
                       : expected.substr(size_t(s - 1), size_t(l));
        break;
      }
      case 1:
        r = string_rtrim(string_ltrim(r));
        // A text that is all spaces has no first non-space, so all of it is removed.
        expected.erase(0, expected.find_first_not_of(' ') == std::string::npos
                              ? expected.size()
                              : expected.find_first_not_of(' '));
        // For an empty or all-space text, npos + 1 wraps to 0 and erases everything.
        expected.erase(expected.find_last_not_of(' ') + 1);
        break;
      case 2:
        r = string_upper(r);
        for (char& ch : expected) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        break;
      default:
        break;
    }
    const uint32_t target = pick(kVars);
    string_assign(vars[target], r);
    model[target] = expected;
    release_temps(mark, 0);

    // Nothing may outlive the statement in the temporary list.
    ASSERT_EQ(TempStringList.count, mark) << statement;
    for (int i = 0; i < kVars; ++i) ASSERT_EQ(text_of(vars[i]), model[i]) << statement << ' ' << i;
    ASSERT_NO_FATAL_FAILURE(expect_list_consistent(HeapStringList)) << statement;
    ASSERT_NO_FATAL_FAILURE(expect_list_consistent(ConvStringList)) << statement;
    // Heap variables 0, 4 and 8 must sit in their own list slot, and their text must lie inside
    // the used heap.
    for (int i = 0; i < kVars; i += 4) {
      ASSERT_EQ(HeapStringList.slots[vars[i]->area_index], vars[i]);
      ASSERT_LE(heap_offset(vars[i]) + size_t(vars[i]->length), StringHeap.used);
    }
    // Variable 3 is a segment string; its ShortDescriptor must always match its current length and
    // offset.
    const StringDesc* seg = vars[3];
    ASSERT_EQ(le16(seg->short_desc), uint32_t(seg->length));
    ASSERT_EQ(le16(seg->short_desc + 2), conv_offset(seg));
  }
  // Keeping the heap under 8 MiB shows that freed text is reclaimed rather than only added to.
  EXPECT_LT(StringHeap.size, size_t(8) << 20) << "compaction keeps the heap small";
}

}  // namespace
