// Assignment to a string variable: take-over of a temporary's text, in-place growth, relocation.
#include <cstring>

#include "errors/errors.h"
#include "strings/string_ops.h"
#include "strings/string_store_fast.h"

namespace {

// The slot list and byte bounds of the area a string lives in. The conversion segment ends at
// start + top, the heap at start + size.
struct AreaView {
  SlotList& list;
  uint8_t* start;
  uint8_t* limit;
};

AreaView area_of(const StringDesc* d) {
  if (d->in_conv_segment) {
    return {ConvStringList, ConvStringSegment.start,
            ConvStringSegment.start + ConvStringSegment.top};
  }
  return {HeapStringList, StringHeap.start, StringHeap.start + StringHeap.size};
}

void area_used_set(const StringDesc* d, const uint8_t* end) {
  if (d->in_conv_segment) {
    ConvStringSegment.used = uint32_t(end - ConvStringSegment.start);
  } else {
    StringHeap.used = size_t(end - StringHeap.start);
  }
}

// dst adopts src's text without copying. dst's old area slot is released, src's area slot is
// pointed at dst, and src's temporary slot is released.
void take_over(StringDesc* dst, StringDesc* src) {
  SlotList& list = dst->in_conv_segment ? ConvStringList : HeapStringList;
  list.slots[dst->area_index] = released_slot();
  list.slots[src->area_index] = dst;
  dst->area_index = src->area_index;
  SlotList& temps = TempStringList;
  temps.slots[src->temp_index] = released_slot();
  // The temporary count shrinks only when src held the last entry; other released entries stay as
  // holes.
  if (uint32_t(src->temp_index) == temps.count - 1) --temps.count;
  dst->text = src->text;
  dst->length = src->length;
  // A routine's result handed back as a temporary keeps its ShortDescriptor until here.
  if (src->short_desc) short_desc_release(src);
  desc_give_back(src);
  short_desc_update(dst);
}

void relocate(StringDesc* dst, StringDesc* src) {
  const uint32_t length = uint32_t(src->length);
  if (dst->in_conv_segment) {
    ConvStringList.slots[dst->area_index] = released_slot();
    ConvSegmentArea& seg = ConvStringSegment;
    // When the area lacks room for the text, it is compacted before the text is placed at used.
    if (uint64_t(seg.used) + length > seg.top) conv_compact(length);
    if (ConvStringList.count > ConvStringList.capacity) area_list_pack(AreaList::conv);
    ConvStringList.slots[ConvStringList.count] = dst;
    dst->area_index = int32_t(ConvStringList.count++);
    dst->text = seg.start + seg.used;
    seg.used += length;
  } else {
    HeapStringList.slots[dst->area_index] = released_slot();
    StringHeapArea& heap = StringHeap;
    if (heap.used + length > heap.size) heap_compact(length);
    if (HeapStringList.count > HeapStringList.capacity) area_list_pack(AreaList::heap);
    HeapStringList.slots[HeapStringList.count] = dst;
    dst->area_index = int32_t(HeapStringList.count++);
    dst->text = heap.start + heap.used;
    heap.used += length;
  }
  dst->length = int32_t(length);
  text_move(dst->text, src->text, length);
}

// Grows dst to src's length where the bytes behind it are free, else moves it to the area's end.
void grow(StringDesc* dst, StringDesc* src) {
  AreaView area = area_of(dst);
  const uint32_t slot = uint32_t(dst->area_index);
  const size_t length = size_t(src->length);
  // The next live string after dst's slot bounds in-place growth. Released slots are skipped, and
  // so is src when it is a temporary, since its text is freed after the copy.
  if (slot + 1 < area.list.count) {
    const StringDesc* next = nullptr;
    for (uint32_t i = slot + 1; i < area.list.count; ++i) {
      const StringDesc* s = area.list.slots[i];
      if (s == released_slot() || (s == src && src->temporary)) continue;
      next = s;
      break;
    }
    if (next) {
      // For example, dst text at offset 100 growing to 20 bytes, with the next string at 110,
      // would overlap it, so dst moves.
      if (dst->text + length > next->text) return relocate(dst, src);
      text_move(dst->text, src->text, length);
      dst->length = int32_t(length);
      return;
    }
    // No live string follows dst, so the list is cut back to end at dst's slot. dst may then grow
    // up to the area's limit, and used is moved to its new end.
    area.list.count = slot + 1;
  }
  if (dst->text + length > area.limit) return relocate(dst, src);
  text_move(dst->text, src->text, length);
  dst->length = int32_t(length);
  area_used_set(dst, dst->text + length);
}

// Every assignment but the take-over: a fixed destination, a copy in place, growth.
[[gnu::noinline]] StringDesc* assign_copy(StringDesc* dst, StringDesc* src) {
  if (dst->fixed) {
    // A fixed-length destination keeps its length: longer text is cut, shorter text is padded with
    // spaces. A 5-byte dst given "ab" holds "ab   ".
    const size_t n = size_t(src->length < dst->length ? src->length : dst->length);
    text_move(dst->text, src->text, n);
    std::memset(dst->text + n, ' ', size_t(dst->length) - n);
  } else if (src->length <= dst->length) {
    text_move(dst->text, src->text, size_t(src->length));
    dst->length = src->length;
  } else {
    grow(dst, src);
  }
  // A temporary source is released once its bytes have been copied.
  if (src->temporary) string_release(src);
  short_desc_update(dst);
  return dst;
}

}  // namespace

// The take-over, the usual case, stays apart from the rest so that it needs no stack frame.
StringDesc* string_assign(StringDesc* dst, StringDesc* src) {
  // Nothing is assigned while an error is pending, and assigning a string to itself changes
  // nothing.
  if (error_is_pending() || dst == src) return dst;
  // The take-over swaps slots within one area list, so both strings must lie in the same area. A
  // constant or fixed source must keep its own text, so it is copied.
  if (!dst->fixed && src->temporary && !src->fixed && !src->constant &&
      src->in_conv_segment == dst->in_conv_segment) {
    take_over(dst, src);
    return dst;
  }
  return assign_copy(dst, src);
}
