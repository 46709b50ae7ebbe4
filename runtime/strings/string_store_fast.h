// The store's frequent paths as inline functions, so that the string operations build on them
// without a call each: descriptor reuse, registering, new heap strings and freeing. Rare cases
// (compaction, growth of a list, a new descriptor block) go to string_store.h's operations.
#pragma once
#include <cstdint>
#include <cstring>

#include "errors/errors.h"
#include "strings/string_store.h"

// Fatal code of a heap that cannot hold a new string.
constexpr int32_t kStringHeapExhausted = 512;

// Unbinds a file-buffer field through the hook and clears field_link.
void string_field_unbind(StringDesc* d);

// short_desc_write without a call for the strings that have no ShortDescriptor (nearly all).
inline void short_desc_update(StringDesc* d) {
  if (d->short_desc) short_desc_write(d);
}

// Copies n bytes; the ranges may overlap. Most texts are short, and a library call costs more
// than the copy itself there: up to 16 bytes are read whole before anything is written.
[[gnu::always_inline]] inline void text_move(uint8_t* dst, const uint8_t* src, size_t n) {
  if (n > 16) {
    std::memmove(dst, src, n);
  } else if (n >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, src, 8);
    std::memcpy(&tail, src + n - 8, 8);
    std::memcpy(dst, &head, 8);
    std::memcpy(dst + n - 8, &tail, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, src, 4);
    std::memcpy(&tail, src + n - 4, 4);
    std::memcpy(dst, &head, 4);
    std::memcpy(dst + n - 4, &tail, 4);
  } else if (n > 0) {
    const uint8_t first = src[0], middle = src[n / 2], last = src[n - 1];
    dst[0] = first;
    dst[n / 2] = middle;
    dst[n - 1] = last;
  }
}

inline StringDesc* desc_take() {
  DescriptorPoolState& pool = DescriptorPool;
  if (pool.free_count == 0) return desc_alloc();
  StringDesc* d = pool.free_stack[--pool.free_count];
  *d = StringDesc{};
  return d;
}

inline void desc_give_back(StringDesc* d) {
  DescriptorPoolState& pool = DescriptorPool;
  if (pool.free_count == pool.free_capacity) return desc_release(d);
  pool.free_stack[pool.free_count++] = d;
}

inline void area_register(AreaList which, StringDesc* d) {
  SlotList& list = which == AreaList::heap ? HeapStringList : ConvStringList;
  if (list.count > list.capacity) area_list_pack(which);
  list.slots[list.count] = d;
  d->area_index = int32_t(list.count);
  ++list.count;
}

inline void temp_register(StringDesc* d) {
  SlotList& temps = TempStringList;
  if (temps.count > temps.capacity) temp_list_grow();
  temps.slots[temps.count] = d;
  d->temp_index = int32_t(temps.count);
  ++temps.count;
  d->temporary = 1;
}

// Gives a zeroed descriptor heap text of length bytes (room already checked) and registers it.
[[gnu::always_inline]] inline StringDesc* heap_string_place(StringDesc* d, uint32_t length,
                                                            bool temporary) {
  StringHeapArea& heap = StringHeap;
  d->length = int32_t(length);
  d->text = heap.start + heap.used;
  heap.used += length + kHeapSlack;
  area_register(AreaList::heap, d);
  if (temporary) temp_register(d);
  return d;
}

// string_new: a heap string of length bytes with 32 bytes of slack behind it.
[[gnu::always_inline]] inline StringDesc* heap_string_new(uint32_t length, bool temporary) {
  StringHeapArea& heap = StringHeap;
  if (length > uint32_t(INT32_MAX)) raise_error(kStringHeapExhausted);
  if (heap.used + length + kHeapSlack > heap.size) heap_compact(length + kHeapSlack);
  return heap_string_place(desc_take(), length, temporary);
}

// string_free.
// Unbinds d, takes it off the temporary list and gives its text and its ShortDescriptor back;
// the descriptor itself stays with the caller.
[[gnu::always_inline]] inline void string_storage_release(StringDesc* d) {
  if (d->field_link) string_field_unbind(d);
  if (d->short_desc) short_desc_release(d);
  if (d->temp_index != 0) {
    SlotList& temps = TempStringList;
    temps.slots[d->temp_index] = released_slot();
    while (temps.slots[temps.count - 1] == released_slot()) --temps.count;
  }
  if (!d->fixed && !d->constant) {
    if (d->in_conv_segment) {
      SlotList& list = ConvStringList;
      list.slots[d->area_index] = released_slot();
      if (uint32_t(d->area_index) == list.count - 1) --list.count;
    } else {
      SlotList& list = HeapStringList;
      list.slots[d->area_index] = released_slot();
      while (list.count > 0 && list.slots[list.count - 1] == released_slot()) --list.count;
      StringHeapArea& heap = StringHeap;
      if (list.count > 0) {
        const StringDesc* last = list.slots[list.count - 1];
        const size_t end = size_t(last->text - heap.start) + size_t(last->length) + kHeapSlack;
        heap.used = end < heap.size ? end : heap.size;
      } else {
        heap.used = 0;
      }
    }
  }
}

[[gnu::always_inline]] inline void string_release(StringDesc* d) {
  string_storage_release(d);
  desc_give_back(d);
}
