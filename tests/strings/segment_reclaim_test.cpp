// A program that makes and frees segment strings and views never runs the segment out: freed
// ShortDescriptors come back, and every live string keeps its text and its descriptor.
#include <algorithm>
#include <vector>

#include "core/conv_memory.h"
#include "strings_fixture.h"

namespace {

class SegmentReclaimTest : public StringsTest {
 protected:
  // The room between texts and descriptors once the texts are packed.
  static uint32_t packed_room() {
    conv_compact(0);
    return ConvStringSegment.top - ConvStringSegment.used;
  }
};

// A live string's ShortDescriptor names its length and text.
void expect_short_desc_names(const StringDesc* d) {
  ASSERT_NE(d->short_desc, nullptr);
  EXPECT_EQ(d->short_desc, ConvStringSegment.start + d->short_desc_offset);
  EXPECT_EQ(le16(d->short_desc), uint32_t(d->length) & 0xFFFF);
  EXPECT_EQ(le16(d->short_desc + 2), conv_offset(d));
}

TEST_F(SegmentReclaimTest, AMillionMadeAndFreedLeaveTheSegmentAsItWas) {
  enum class Order { in_order, reverse, batches, views };
  const uint32_t kLengths[] = {0, 1, 7, 64, 300};
  constexpr int kRounds = 1'000'000;
  constexpr int kBatch = 100;

  // Strings that live through it all: a segment string, a view of segment memory and a view
  // made and freed before them (its slot is reused).
  string_free(string_fixed(ConvStringSegment.start + 32, 4, false));
  StringDesc* kept = string_new_conv(5, false);
  std::memcpy(kept->text, "kept!", 5);
  std::memcpy(ConvStringSegment.start + 16, "view", 4);
  StringDesc* view = string_fixed(ConvStringSegment.start + 16, 4, false);
  const uint8_t* view_desc = view->short_desc;
  const uint32_t start_room = packed_room();
  const uint32_t start_top = ConvStringSegment.top;

  for (const Order order : {Order::in_order, Order::reverse, Order::batches, Order::views}) {
    SCOPED_TRACE(int(order));
    std::vector<StringDesc*> live;
    const size_t group = order == Order::in_order ? 1 : order == Order::reverse ? 7 : kBatch;
    for (int round = 0; round < kRounds;) {
      for (size_t k = 0; k < group; ++k, ++round) {
        const uint32_t length = kLengths[round % 5];
        StringDesc* d =
            order == Order::views && round % 2 == 0
                ? string_fixed(ConvStringSegment.start + 100 + round % 50, length % 64, false)
                : string_new_conv(length, false);
        if (d->in_conv_segment && length > 0) d->text[0] = uint8_t(round);
        live.push_back(d);
      }
      // Dead descriptors would pile up below top.
      ASSERT_GE(ConvStringSegment.top, start_top - 4 * uint32_t(group)) << "round " << round;
      if (order == Order::reverse) {
        for (size_t k = live.size(); k-- > 0;) string_free(live[k]);
      } else {
        for (StringDesc* d : live) string_free(d);
      }
      live.clear();
    }
    EXPECT_EQ(packed_room(), start_room);
    EXPECT_EQ(ConvStringSegment.top, start_top);
  }
  EXPECT_EQ(text_of(kept), "kept!");
  expect_short_desc_names(kept);
  EXPECT_EQ(text_of(view), "view");
  EXPECT_EQ(view->short_desc, view_desc);
  expect_short_desc_names(view);
  expect_list_consistent(ConvStringList);
}

// Slots freed between live ones are handed out again, and every live descriptor stays where it
// is, named by its string only.
TEST_F(SegmentReclaimTest, FreedSlotsBetweenLiveOnesAreReusedAndLiveOnesNeverMove) {
  std::vector<StringDesc*> strings;
  for (int i = 0; i < 40; ++i) {
    strings.push_back(string_new_conv(3, false));
    std::memcpy(strings.back()->text, std::to_string(100 + i).data(), 3);
  }
  const uint32_t top = ConvStringSegment.top;
  std::vector<uint16_t> freed_slots;
  for (int i = 1; i < 40; i += 3) {
    freed_slots.push_back(strings[size_t(i)]->short_desc_offset);
    string_free(strings[size_t(i)]);
    strings[size_t(i)] = nullptr;
  }
  EXPECT_EQ(ConvStringSegment.top, top) << "the lowest descriptor is still live";
  // A routine's exit cannot hand the live descriptors below its mark out again.
  conv_segment_top_set(top + 40);
  EXPECT_EQ(ConvStringSegment.top, top);

  std::vector<StringDesc*> again;
  for (size_t k = 0; k < freed_slots.size(); ++k) again.push_back(string_new_conv(2, false));
  EXPECT_EQ(ConvStringSegment.top, top) << "the freed slots were taken first";
  std::vector<uint16_t> taken;
  for (StringDesc* d : again) taken.push_back(d->short_desc_offset);
  std::sort(taken.begin(), taken.end());
  std::sort(freed_slots.begin(), freed_slots.end());
  EXPECT_EQ(taken, freed_slots);

  conv_compact(0);
  for (int i = 0; i < 40; ++i) {
    if (!strings[size_t(i)]) continue;
    EXPECT_EQ(text_of(strings[size_t(i)]), std::to_string(100 + i));
    expect_short_desc_names(strings[size_t(i)]);
  }
  // Freeing everything from the lowest descriptor up gives top back whole.
  for (StringDesc* d : again) string_free(d);
  for (StringDesc* d : strings) {
    if (d) string_free(d);
  }
  EXPECT_EQ(ConvStringSegment.top, 65'528u - 3 * 4);
}

// A routine's result handed back as a temporary gives its descriptor back once the caller's
// variable has taken its text.
TEST_F(SegmentReclaimTest, AResultTakenOverGivesItsDescriptorBack) {
  StringDesc* variable = string_new_conv(0, false);
  const uint32_t top = ConvStringSegment.top;
  for (int i = 0; i < 100'000; ++i) {
    StringDesc* result = string_new_conv(4, false);
    std::memcpy(result->text, "four", 4);
    string_assign(variable, string_make_temp(result));
    release_temps(1, 0);
    ASSERT_EQ(ConvStringSegment.top, top) << i;
  }
  EXPECT_EQ(text_of(variable), "four");
  expect_short_desc_names(variable);
}

}  // namespace
