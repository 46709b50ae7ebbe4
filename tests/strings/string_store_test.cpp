// String storage: start-up state, the two areas, freeing, temporaries, compaction, list growth,
// the static arena, the return-point stack and the fatal exhaustion codes.
#include <vector>

#include "core/conv_memory.h"
#include "strings/string_store_fast.h"
#include "strings_fixture.h"

namespace {

using StoreTest = StringsTest;

// Two rounds leave a heap string behind before each re-initialisation, so the expectations show
// that initialisation resets every store, not only a fresh one.
TEST_F(StoreTest, StartUpLeavesTheSharedStringsInTheSegment) {
  for (int round = 0; round < 2; ++round) {
    StringDesc* old_heap_string = var_text("left over");
    ASSERT_NE(old_heap_string, nullptr);
    stores_init_for_test();

    EXPECT_EQ(empty_string->length, 0);
    EXPECT_EQ(text_of(space_string), " ");
    EXPECT_EQ(text_of(unknown_opcode_string), "Unknown Opcode (  )");
    // The empty string has length 0, so the space string's text starts at the same offset, 256.
    EXPECT_EQ(conv_offset(empty_string), 256u);
    EXPECT_EQ(conv_offset(space_string), 256u);
    EXPECT_EQ(ConvStringSegment.start, ConvMemory + 0x500);
    // 256 + 1 byte for the space + 19 bytes for "Unknown Opcode (  )" gives 276; segment texts
    // carry no slack.
    EXPECT_EQ(ConvStringSegment.used, 256u + 1 + 19);
    // 8 reserved bytes at the top, then one ShortDescriptor per permanent string.
    EXPECT_EQ(ConvStringSegment.top, 65'528u - 3 * 4);
    // The 8 reserved bytes, offsets 65528 to 65535, must stay zero.
    for (uint32_t i = 65'528; i < 65'536; ++i) EXPECT_EQ(ConvStringSegment.start[i], 0) << i;
    const uint8_t* space_short = ConvMemory + 0x500 + space_string->short_desc_offset;
    EXPECT_EQ(space_string->short_desc, space_short);
    // A ShortDescriptor is two little-endian 16-bit words: the length, then the text's offset in
    // the segment. For the space string these are 1 and 256.
    EXPECT_EQ(le16(space_short), 1u);
    EXPECT_EQ(le16(space_short + 2), 256u);

    EXPECT_EQ(StringHeap.used, 0u);
    EXPECT_EQ(StringHeap.size, 1'048'576u);
    EXPECT_EQ(HeapStringList.count, 0u);
    // Slot 0 of the temporary list is a null sentinel, so the list starts with a count of 1.
    EXPECT_EQ(TempStringList.count, 1u);
    EXPECT_EQ(TempStringList.slots[0], nullptr);
    EXPECT_EQ(StaticArena.end - StaticArena.base, 1'048'576);
    EXPECT_EQ(ReturnPointStack.depth, 0);
  }
}

// Each heap string reserves 32 bytes of slack past its length: length 0 takes 32 bytes, and length
// 5 starts at 32 and takes 37, so used is 69.
TEST_F(StoreTest, NewStringsTakeTheirLengthPlusSlack) {
  StringDesc* a = string_new(0, false);
  EXPECT_EQ(StringHeap.used, 32u);
  StringDesc* b = string_new(5, true);
  EXPECT_EQ(heap_offset(b), 32u);
  EXPECT_EQ(StringHeap.used, 32u + 37);
  EXPECT_EQ(a->temporary, 0);
  EXPECT_EQ(b->temporary, 1);
  EXPECT_EQ(TempStringList.slots[b->temp_index], b);
  EXPECT_EQ(HeapStringList.slots[b->area_index], b);

  // Segment strings get no slack: used ends exactly at the text's end. A temporary gets no
  // ShortDescriptor.
  StringDesc* c = string_new_conv(3, true);
  EXPECT_EQ(c->in_conv_segment, 1);
  EXPECT_EQ(c->short_desc, nullptr);
  EXPECT_EQ(ConvStringSegment.used, conv_offset(c) + 3);
}

// The lengths 10, 5 and 7 reserve 42, 37 and 39 bytes, for 118 in all.
TEST_F(StoreTest, FreeingHeapStringsMovesUsedBackOnlyFromTheEnd) {
  StringDesc* a = var_text("0123456789");
  StringDesc* b = var_text("abcde");
  StringDesc* c = var_text("ABCDEFG");
  const size_t full = StringHeap.used;
  ASSERT_EQ(full, 42u + 37 + 39);

  string_free(b);
  EXPECT_EQ(StringHeap.used, full) << "not the last string";
  // Freeing the last string recomputes used from the end of the last live text plus 32 (10 + 32 =
  // 42), which also reclaims b's space. Both trailing slots leave the list.
  string_free(c);
  EXPECT_EQ(StringHeap.used, 42u) << "32 past the end of the last live text";
  EXPECT_EQ(HeapStringList.count, 1u);
  string_free(a);
  EXPECT_EQ(StringHeap.used, 0u);
  EXPECT_EQ(HeapStringList.count, 0u);
}

// Freeing a moves used to 32 past the end of last. That end is 5 bytes short of the heap's end, so
// used would overshoot by 27 and is clamped to the heap size.
TEST_F(StoreTest, UsedAfterAFreeNeverPassesTheHeapSize) {
  StringDesc* a = var_text("0123456789");
  StringDesc* last = string_new(0, false);
  // Grow the last string in place until it ends 5 bytes before the end of the heap.
  std::vector<uint8_t> big(StringHeap.size - heap_offset(last) - 5, 'x');
  string_assign(last, string_fixed(big.data(), uint32_t(big.size()), true));
  // The offset stays 42, which shows the assignment grew the string in place rather than moving
  // it.
  ASSERT_EQ(heap_offset(last), 42u);
  string_free(a);
  EXPECT_EQ(StringHeap.used, StringHeap.size);
}

// literal() makes a temporary constant that still takes a slot on the temporary list, so t1, t2
// and t3 occupy slots mark to mark + 2.
TEST_F(StoreTest, ReleaseTempsFreesDownToTheMarkAndKeepsTheValue) {
  StringDesc* outer = temp_text("outer");
  const uint32_t mark = temp_mark();
  StringDesc* t1 = temp_text("one");
  StringDesc* t2 = literal("two");
  StringDesc* t3 = temp_text("three");
  const uint32_t pool_free = DescriptorPool.free_count;

  string_free(t2);  // out of order: leaves a released slot behind t3
  EXPECT_EQ(TempStringList.count, mark + 3);
  EXPECT_EQ(TempStringList.slots[mark + 1], released_slot());
  // Freeing the top slot trims it together with the released slot below it, leaving only t1 above
  // the mark.
  string_free(t3);  // the released slot below is trimmed with it
  EXPECT_EQ(TempStringList.count, mark + 1);

  // release_temps returns its second argument unchanged.
  EXPECT_EQ(release_temps(mark, 42), 42);
  EXPECT_EQ(TempStringList.count, mark);
  // The pool gains t2, t3 and t1. The slots already released are not handed to the pool again.
  EXPECT_EQ(DescriptorPool.free_count, pool_free + 3) << "each descriptor released once";
  EXPECT_EQ(TempStringList.slots[outer->temp_index], outer) << "below the mark";
  EXPECT_EQ(text_of(outer), "outer");
  (void)t1;

  // A mark of 0 still keeps the sentinel slot. It frees outer, the last heap text, so used drops
  // to 0.
  EXPECT_EQ(release_temps(0, -7), -7);
  EXPECT_EQ(TempStringList.count, 1u) << "the sentinel slot stays";
  EXPECT_EQ(TempStringList.slots[0], nullptr);
  EXPECT_EQ(StringHeap.used, 0u);
}

// The caller's temporary sits below the mark and is taken over by a variable. Releasing to the
// mark must return only callee_temp's descriptor.
TEST_F(StoreTest, ConsumedTemporaryBelowTheMarkIsNotFreedTwice) {
  StringDesc* caller_temp = temp_text("caller");
  const uint32_t mark = temp_mark();
  StringDesc* callee_temp = temp_text("callee");
  StringDesc* var = string_new(0, false);
  string_assign(var, caller_temp);  // takes the caller's temporary over
  const uint32_t pool_free = DescriptorPool.free_count;
  release_temps(mark, 0);
  EXPECT_EQ(DescriptorPool.free_count, pool_free + 1);
  EXPECT_LE(TempStringList.count, mark);
  EXPECT_EQ(text_of(var), "caller");
  (void)callee_temp;
}

TEST_F(StoreTest, LiteralsAndFixedViewsAreNotInAnArea) {
  // A null pointer yields an empty, temporary constant.
  StringDesc* z = string_literal_z(nullptr);
  EXPECT_EQ(z->length, 0);
  EXPECT_EQ(z->temporary, 1);
  EXPECT_EQ(z->constant, 1);
  // The length stops at the first NUL byte, so "ab\0cd" gives 2.
  EXPECT_EQ(string_literal_z("ab\0cd")->length, 2);
  uint8_t memory[4] = {'w', 'x', 'y', 'z'};
  StringDesc* f = string_fixed(memory, 4, false);
  EXPECT_EQ(f->fixed, 1);
  EXPECT_EQ(f->temporary, 0);
  EXPECT_EQ(f->short_desc, nullptr);
  EXPECT_EQ(HeapStringList.count, 0u);
  // Only the three start-up strings are in the segment list. Literals and views are listed in
  // neither area.
  EXPECT_EQ(ConvStringList.count, 3u);

  const uint32_t pool_free = DescriptorPool.free_count;
  // This frees the two literals and the view, 3 descriptors, and leaves the viewed bytes
  // untouched.
  release_temps(1, 0);
  string_free(f);
  EXPECT_EQ(DescriptorPool.free_count, pool_free + 3);
  EXPECT_EQ(std::string(memory, memory + 4), "wxyz") << "a view's memory is not its own";
}

// Only a permanent view starting strictly after the segment's first byte gets a ShortDescriptor.
// Its 4 bytes are taken from the top, which moves down by 4, and it records the length and the
// offset.
TEST_F(StoreTest, PermanentFixedViewInsideTheSegmentGetsAShortDescriptor) {
  struct Case {
    uint32_t offset;
    bool temporary;
    bool short_desc;
  };
  const Case cases[] = {
      {300, false, true},
      {0, false, false},  // at the segment's first byte: not strictly inside
      {300, true, false},
      {65'535, false, true},
  };
  // The cases run without re-initialising, so each expected top is measured against the top left
  // by the case before it.
  for (const Case& c : cases) {
    const uint32_t top = ConvStringSegment.top;
    StringDesc* f = string_fixed(ConvStringSegment.start + c.offset, 1, c.temporary);
    EXPECT_EQ(f->short_desc != nullptr, c.short_desc) << c.offset;
    if (c.short_desc) {
      EXPECT_EQ(ConvStringSegment.top, top - 4);
      EXPECT_EQ(f->short_desc_offset, top - 4);
      EXPECT_EQ(le16(f->short_desc), 1u);
      EXPECT_EQ(le16(f->short_desc + 2), c.offset);
    } else {
      EXPECT_EQ(ConvStringSegment.top, top);
    }
  }
  uint8_t outside[1];
  // A view of memory outside the segment never gets a ShortDescriptor.
  EXPECT_EQ(string_fixed(outside, 1, false)->short_desc, nullptr);
}

TEST_F(StoreTest, MakeTempPutsAVariableOnTheListOnce) {
  StringDesc* v = var_text("result");
  const uint32_t mark = temp_mark();
  // The second call finds the variable already temporary and adds no slot. It returns its argument
  // both times.
  EXPECT_EQ(string_make_temp(v), v);
  EXPECT_EQ(string_make_temp(v), v);
  EXPECT_EQ(TempStringList.count, mark + 1);
  // Releasing the now-temporary variable frees its heap text, so the heap list empties.
  release_temps(mark, 0);
  EXPECT_EQ(HeapStringList.count, 0u);
}

TEST_F(StoreTest, FreeUnbindsAFieldThroughTheHook) {
  // The vector is static so that the lambda can reach it without a capture. A capture-less lambda
  // converts to a plain function pointer.
  static std::vector<StringDesc*> unbound;
  unbound.clear();
  field_unbind_hook_set([](StringDesc* d) { unbound.push_back(d); });
  int record = 0;
  StringDesc* bound = var_text("field");
  bound->field_link = &record;
  string_free(bound);
  // A string without a field_link must not reach the hook.
  string_free(var_text("plain"));
  // The hook is cleared so that no later test calls into this lambda.
  field_unbind_hook_set(nullptr);
  ASSERT_EQ(unbound.size(), 1u);
  EXPECT_EQ(unbound[0], bound);
  EXPECT_EQ(bound->field_link, nullptr);
}

TEST_F(StoreTest, AVariableChangesStorageKindAndKeepsItsDescriptor) {
  StringDesc* before = var_text("before");
  StringDesc* variable = var_text("variable");
  const uint32_t heap_count = HeapStringList.count;
  uint8_t record[4] = {'a', 'b', 'c', 'd'};

  // Freed descriptors on the pool must not be what keeps the identity.
  string_free(temp_text("spare"));
  // The variable keeps its descriptor but gives its heap text back. The view points at two bytes
  // of the record, "bc".
  string_become_view(variable, record + 1, 2);
  EXPECT_EQ(variable->fixed, 1);
  EXPECT_EQ(text_of(variable), "bc");
  EXPECT_EQ(HeapStringList.count, heap_count - 1) << "its heap text was given back";
  EXPECT_EQ(text_of(before), "before");

  // Becoming empty clears the fixed flag and takes a heap slot again, so later assignments can
  // grow the string in heap storage.
  string_become_empty(variable);
  EXPECT_EQ(variable->fixed, 0);
  EXPECT_EQ(variable->length, 0);
  EXPECT_EQ(HeapStringList.slots[variable->area_index], variable);
  string_assign(variable, literal("grown"));
  EXPECT_EQ(text_of(variable), "grown");
  // The assignment must not write through the earlier view into the record.
  EXPECT_EQ(std::memcmp(record, "abcd", 4), 0);
}

TEST_F(StoreTest, SharedStringsSurviveBeingFreedAsIfTheyWereTemporaries) {
  // While an error is pending operations hand out empty_string; a caller that frees the result
  // as its own temporary must not give the shared descriptor back to the pool.
  StringDesc* t = temp_text("abc");
  // A nonzero error_pending makes string_upper return the shared empty_string.
  error_pending = 9;
  StringDesc* result = string_upper(t);
  ASSERT_EQ(result, empty_string);
  string_free(result);
  string_free(space_string);
  // string_make_temp leaves a shared string non-temporary, so release_temps cannot free it later.
  string_make_temp(empty_string);
  EXPECT_EQ(empty_string->temporary, 0);
  error_pending = 0;
  release_temps(1, 0);

  std::vector<StringDesc*> fresh;
  // New descriptors from both areas must never reuse a shared one, which shows the frees above did
  // not put them on the pool.
  for (int i = 0; i < 4; ++i) {
    fresh.push_back(string_new_conv(2, true));
    fresh.push_back(temp_text("new text"));
  }
  for (StringDesc* d : fresh) {
    EXPECT_NE(d, empty_string);
    EXPECT_NE(d, space_string);
  }
  EXPECT_EQ(empty_string->length, 0);
  EXPECT_EQ(text_of(space_string), " ");
  expect_list_consistent(ConvStringList);
  EXPECT_EQ(ConvStringList.slots[empty_string->area_index], empty_string);
}

// A freed descriptor is the next one allocated, with its fields zeroed.
TEST_F(StoreTest, DescriptorsAreRecycledZeroFilled) {
  StringDesc* d = temp_text("abc");
  string_free(d);
  StringDesc* again = desc_alloc();
  EXPECT_EQ(again, d);
  EXPECT_EQ(again->text, nullptr);
  EXPECT_EQ(again->length, 0);
  EXPECT_EQ(again->temp_index, 0);
  EXPECT_EQ(again->temporary, 0);
}

TEST_F(StoreTest, HeapCompactionKeepsGapsOf32BytesAndClosesLargerOnes) {
  enum class First { keep, shrink_by_one, free };
  struct Case {
    uint32_t first_length;
    First action;
    size_t second_offset_after;
  };
  // A gap of exactly 32 bytes is kept and a larger one is closed. For example, first shrinks to 9
  // but second stays at 42, a 33-byte gap, so second moves to offset 9.
  const Case cases[] = {
      {10, First::keep, 42},          // gap of 32 behind the first text
      {10, First::shrink_by_one, 9},  // gap of 33
      {0, First::free, 32},           // gap of 32 from the heap start
      {1, First::free, 0},            // gap of 33
  };
  for (const Case& c : cases) {
    stores_init_for_test();
    StringDesc* first = var_text(std::string(c.first_length, 'a'));
    StringDesc* second = var_text("second");
    if (c.action == First::shrink_by_one) string_assign(first, literal("bbbbbbbbb"));
    if (c.action == First::free) string_free(first);
    heap_compact(0);
    EXPECT_EQ(heap_offset(second), c.second_offset_after) << c.first_length;
    EXPECT_EQ(text_of(second), "second");
    // After compaction the last string keeps no slack: "second" is 6 bytes.
    EXPECT_EQ(StringHeap.used, c.second_offset_after + 6) << "no slack after compaction";
  }
}

// kept sits at 0 and tail at 1073 (41 + 1032). Freeing the 1000-byte string leaves too little room
// for 2,000,000 bytes.
TEST_F(StoreTest, HeapGrowsWhenCompactionIsNotEnoughAndTextsFollow) {
  StringDesc* kept = var_text("kept text");
  StringDesc* freed = var_text(std::string(1000, 'f'));
  StringDesc* tail = var_text("tail");
  string_free(freed);
  const uint32_t big = 2'000'000;
  StringDesc* b = string_new(big, true);
  // The heap grows to the request plus its 32-byte slack plus 2 MiB: 2,000,032 + 2,097,152 =
  // 4,097,184.
  EXPECT_EQ(StringHeap.size, size_t(big) + 32 + 2 * 1'048'576);
  // The texts are read through the store's current start, so they stay valid even if the heap
  // buffer moved.
  EXPECT_EQ(kept->text, StringHeap.start);
  EXPECT_EQ(text_of(kept), "kept text");
  EXPECT_EQ(text_of(tail), "tail");
  // Compaction left no slack after tail, so b follows its 4 bytes directly.
  EXPECT_EQ(heap_offset(b), heap_offset(tail) + 4);
  expect_list_consistent(HeapStringList);
}

// The four texts lie back to back from offset 276: p1 at 276, p2 at 280, t at 282 and p3 at 287.
// Freeing p2 and t leaves gaps that compaction closes.
TEST_F(StoreTest, SegmentCompactionRewritesShortDescriptors) {
  StringDesc* p1 = string_new_conv(4, false);
  std::memcpy(p1->text, "AAAA", 4);
  StringDesc* p2 = string_new_conv(2, false);
  std::memcpy(p2->text, "BB", 2);
  StringDesc* t = string_new_conv(5, true);
  std::memcpy(t->text, "ttttt", 5);
  StringDesc* p3 = string_new_conv(3, false);
  std::memcpy(p3->text, "CCC", 3);
  const uint32_t p2_offset = conv_offset(p2);
  string_free(p2);
  release_temps(1, 0);

  conv_compact(0);
  // p3 moves down to p2's old offset, 280, and its ShortDescriptor is rewritten to length 3 at
  // that offset.
  EXPECT_EQ(conv_offset(p3), p2_offset);
  EXPECT_EQ(text_of(p3), "CCC");
  EXPECT_EQ(text_of(p1), "AAAA");
  const uint8_t* short_desc = ConvMemory + 0x500 + p3->short_desc_offset;
  EXPECT_EQ(le16(short_desc), 3u);
  EXPECT_EQ(le16(short_desc + 2), p2_offset);
  EXPECT_EQ(ConvStringSegment.used, p2_offset + 3);
  expect_list_consistent(ConvStringList);
}

// After big is freed, only 98 bytes remain below the top. The 500-byte request therefore compacts
// the segment, moving keep to 276 and placing next at 278.
TEST_F(StoreTest, SegmentCompactsWhenFull) {
  const uint32_t room = ConvStringSegment.top - ConvStringSegment.used;
  StringDesc* big = string_new_conv(room - 100, true);
  StringDesc* keep = string_new_conv(2, true);
  std::memcpy(keep->text, "kk", 2);
  string_free(big);
  StringDesc* next = string_new_conv(500, true);
  EXPECT_EQ(conv_offset(keep), 256u + 1 + 19);
  EXPECT_EQ(text_of(keep), "kk");
  EXPECT_EQ(conv_offset(next), conv_offset(keep) + 2);
}

TEST_F(StoreTest, AreaListIsPackedWhenFullAndGrowsWhenHalfLive) {
  std::vector<StringDesc*> strings;
  // 65535 empty strings fill the heap list's 65535 slots.
  for (uint32_t i = 0; i < 65'535; ++i) strings.push_back(string_new(0, false));
  uint32_t live = 0;
  for (uint32_t i = 0; i < strings.size(); ++i) {
    // Every index divisible by 4 and the last index, 65534, stay live: 16384 + 1 = 16385 strings.
    if (i % 4 != 0 && i + 1 < strings.size()) {
      string_free(strings[i]);
    } else {
      ++live;
    }
  }
  string_new(0, false);  // the last slot
  StringDesc* after_pack = string_new(0, false);
  // With about a quarter of the slots live, the list is packed in place instead of grown. The live
  // strings take slots 0 to 16384, and the two new strings follow.
  EXPECT_EQ(HeapStringList.capacity, 65'535u) << "a quarter live: packed, not grown";
  EXPECT_EQ(after_pack->area_index, int32_t(live + 1));
  expect_list_consistent(HeapStringList);

  // Now more than half the slots are live, so the list doubles to 131070.
  for (uint32_t i = 0; i < 65'535; ++i) string_new(0, false);
  EXPECT_EQ(HeapStringList.capacity, 131'070u);
  expect_list_consistent(HeapStringList);
}

// Compaction and packing pass runs of released slots in blocks; live slots before, inside and
// after such runs, of every run length around the block size, must all be found.
TEST_F(StoreTest, CompactionAndPackingFindEveryLiveSlotBetweenRunsOfReleasedOnes) {
  // Each entry is a run length of released strings followed by one live string.
  const std::vector<int> runs = {0, 1, 2, 3, 4, 5, 7, 8, 9, 3, 12};  // released, then one live
  for (const bool segment : {false, true}) {
    stores_init_for_test();
    SCOPED_TRACE(segment ? "segment" : "heap");
    std::vector<StringDesc*> kept;
    std::vector<StringDesc*> released;
    std::vector<std::string> texts;
    auto make = [&](const std::string& text) {
      StringDesc* d = segment ? string_new_conv(uint32_t(text.size()), false) : var_text(text);
      std::memcpy(d->text, text.data(), text.size());
      return d;
    };
    for (int run : runs) {
      for (int i = 0; i < run; ++i) released.push_back(make("released"));
      texts.push_back("live " + std::to_string(kept.size()));
      kept.push_back(make(texts.back()));
    }
    for (StringDesc* d : released) string_free(d);
    if (segment) {
      conv_compact(0);
    } else {
      heap_compact(0);
    }
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(text_of(kept[i]), texts[i]);
    const SlotList& list = segment ? ConvStringList : HeapStringList;
    expect_list_consistent(list);
    area_list_pack(segment ? AreaList::conv : AreaList::heap);
    // In the segment the three start-up strings hold slots 0 to 2, so the kept strings start at
    // slot 3.
    const uint32_t shared = segment ? 3 : 0;  // the segment's strings of start-up come first
    ASSERT_EQ(list.count, shared + kept.size());
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i]->area_index, int32_t(shared + i));
  }
}

TEST_F(StoreTest, TempListGrowsAndIsReleasedWhole) {
  std::vector<StringDesc*> temps;
  // 70000 temporaries plus the sentinel need more than 65535 slots, so the list doubles.
  for (uint32_t i = 0; i < 70'000; ++i) temps.push_back(temp_text(std::to_string(i)));
  EXPECT_EQ(TempStringList.capacity, 131'070u);
  EXPECT_EQ(TempStringList.slots[temps.back()->temp_index], temps.back());
  EXPECT_EQ(text_of(temps[69'999]), "69999");
  // Releasing to 1 frees every temporary but leaves the sentinel.
  release_temps(1, 0);
  EXPECT_EQ(TempStringList.count, 1u);
  EXPECT_EQ(HeapStringList.count, 0u);
  EXPECT_EQ(StringHeap.used, 0u);
}

TEST_F(StoreTest, ArenaBumpsAndStartsANewBlockWhenTheCursorWouldReachTheEnd) {
  uint8_t* base = StaticArena.base;
  void* mark = arena_cursor();
  // Allocation bumps the cursor: 4 bytes at base, then 8 bytes at base + 4.
  EXPECT_EQ(arena_alloc(4), base);
  EXPECT_EQ(arena_alloc(8), base + 4);
  arena_release(mark);
  EXPECT_EQ(arena_cursor(), base);

  const uint32_t exact = uint32_t(StaticArena.end - StaticArena.base);
  // A request whose end would reach the block's end starts a new block. Its size is the request
  // plus 2 MiB, and the cursor goes just past the request.
  auto* block = static_cast<uint8_t*>(arena_alloc(exact));
  EXPECT_NE(block, base);
  EXPECT_EQ(StaticArena.base, block);
  EXPECT_EQ(size_t(StaticArena.end - StaticArena.base), exact + 2 * size_t(1'048'576));
  EXPECT_EQ(StaticArena.cursor, block + exact);

  // A mark in the abandoned block resets the cursor to the new block's base. A mark inside the
  // current block moves the cursor to that mark.
  arena_release(base + 16);  // a mark of the abandoned block
  EXPECT_EQ(arena_cursor(), block);
  arena_release(block + 10);
  EXPECT_EQ(arena_cursor(), block + 10);
}

TEST_F(StoreTest, ReturnPointsPopInReverseAndAnEmptyPopIsError3) {
  // 40000 pushes grow the stack's capacity to 65536.
  for (int32_t i = 0; i < 40'000; ++i) return_point_push(i);
  EXPECT_EQ(ReturnPointStack.capacity, 65'536);
  for (int32_t i = 39'999; i >= 0; --i) ASSERT_EQ(return_point_pop(), i);
  EXPECT_EQ(error_pending, 0u);
  // Popping the empty stack returns -1, sets error 3 and leaves the depth at 0.
  EXPECT_EQ(return_point_pop(), -1);
  EXPECT_EQ(error_pending, 3u);
  EXPECT_EQ(ReturnPointStack.depth, 0);
}

TEST(StoreDeathTest, ExhaustedSegmentOrAnImpossibleLengthEndsTheProcessWithStatusZero) {
  struct Case {
    void (*provoke)();
    const char* message;
  };
  // Exit status 0 is expected, and the message is matched against the child's standard error. Code
  // 13 means the text alone exceeds the segment. Code 14 means the text fits but its 4-byte
  // ShortDescriptor does not. Code 15 means only 2 bytes are left for a view's ShortDescriptor.
  // Code 12 means a length of 2^31 or more.
  const Case cases[] = {
      {[] { string_new_conv(70'000, false); }, "Critical Error #13\nOut of memory"},
      {[] {
         // The text fits exactly; its ShortDescriptor no longer does.
         string_new_conv(ConvStringSegment.top - ConvStringSegment.used, false);
       },
       "Critical Error #14\nOut of memory"},
      {[] {
         // A temporary needs no ShortDescriptor, so it can fill the segment to within 2 bytes of
         // the top.
         string_new_conv(ConvStringSegment.top - ConvStringSegment.used - 2, true);
         string_fixed(ConvStringSegment.start + 300, 4, false);
       },
       "Critical Error #15\nOut of memory"},
      // A length of 2^31 or more cannot be stored in a descriptor.
      {[] { string_literal("x", 0x8000'0000u); }, "Critical Error #12\nOut of memory"},
      {[] { string_literal("x", 0xFFFF'FFFFu); }, "Critical Error #12\nOut of memory"},
      {[] { string_fixed(ConvMemory, 0x8000'0000u, true); }, "Critical Error #12\nOut of memory"},
      {[] { string_fixed(ConvMemory, 0xFFFF'FFFFu, false); }, "Critical Error #12\nOut of memory"},
  };
  for (const Case& c : cases) {
    // This test has no fixture, so each child process initialises the stores itself before
    // provoking the failure.
    EXPECT_EXIT(
        {
          stores_init_for_test();
          c.provoke();
        },
        ::testing::ExitedWithCode(0), c.message);
  }
}

// Short texts are copied without a library call, in blocks that overlap for lengths between the
// block sizes; the result must be memmove's for every length and every overlap.
TEST(TextMove, AgreesWithMemmoveForEveryShortLengthAndShift) {
  // Lengths run from 0 to 40 and shifts from -20 to 20 around offset 24. The destination therefore
  // spans offsets 4 to 44, and every copy ends by offset 84, inside the 96-byte buffers.
  for (size_t n = 0; n <= 40; ++n) {
    for (int shift = -20; shift <= 20; ++shift) {
      uint8_t ours[96];
      uint8_t theirs[96];
      // i * 7 + 1 gives each of the 96 bytes a distinct value, because 7 is coprime to 256, so a
      // misplaced byte shows up.
      for (size_t i = 0; i < sizeof ours; ++i) ours[i] = theirs[i] = uint8_t(i * 7 + 1);
      const size_t from = 24;
      const size_t to = size_t(int(from) + shift);
      text_move(ours + to, ours + from, n);
      std::memmove(theirs + to, theirs + from, n);
      ASSERT_EQ(std::memcmp(ours, theirs, sizeof ours), 0) << "length " << n << ", shift " << shift;
    }
  }
}

}  // namespace
