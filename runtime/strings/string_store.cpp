// Descriptors, the StringHeap and the ConvStringSegment with their lists, temporaries, and the
// start-up of every store of this folder.
#include "strings/string_store.h"

#include "strings/string_store_fast.h"

#include <cstdlib>
#include <cstring>

#include "core/conv_memory.h"
#include "errors/errors.h"

StringDesc* empty_string = nullptr;
StringDesc* space_string = nullptr;
StringDesc* unknown_opcode_string = nullptr;

DescriptorPoolState DescriptorPool{};
StringHeapArea StringHeap{};
ConvSegmentArea ConvStringSegment{};
SlotList HeapStringList{};
SlotList ConvStringList{};
SlotList TempStringList{};

namespace {

constexpr uint32_t kListCapacity = 65'535;
constexpr size_t kHeapSize = 1'048'576;

// Codes of the exhausted stores.
constexpr int32_t kErrDescriptorBlock = 507;
constexpr int32_t kErrFreeStack = 508;
constexpr int32_t kErrConvList = 509;
constexpr int32_t kErrHeapList = 510;
constexpr int32_t kErrTempList = 511;
constexpr int32_t kErrHeapGrow = kStringHeapExhausted;
constexpr int32_t kErrConvFull = 513;
constexpr int32_t kErrConvShortDesc = 514;
constexpr int32_t kErrFixedShortDesc = 515;

// Every descriptor block ever obtained, so that a fresh start can give them back.
constexpr size_t kMaxDescriptorBlocks = 4096;
StringDesc* descriptor_blocks[kMaxDescriptorBlocks];
size_t descriptor_block_count = 0;

FieldUnbindHook field_unbind_hook = nullptr;

// ShortDescriptors given back by strings that were freed while other descriptors lay below them
// (nearer top): one bit per 4-byte slot of the segment, set while the slot is free. A slot
// given back at top raises top instead, past every free slot above it, so top always stands at
// a live descriptor or at the reserved bytes.
constexpr uint32_t kShortDescLimit = kConvSegmentSize - 8;
constexpr uint32_t kShortDescWords = kConvSegmentSize / 4 / 64;
uint64_t short_desc_free_bits[kShortDescWords];
uint32_t short_desc_free_count = 0;

bool short_desc_slot_free(uint32_t offset) {
  const uint32_t slot = offset / 4;
  return (short_desc_free_bits[slot / 64] >> (slot % 64)) & 1;
}

void short_desc_slot_mark(uint32_t offset, bool free) {
  const uint32_t slot = offset / 4;
  const uint64_t bit = uint64_t(1) << (slot % 64);
  if (free) {
    short_desc_free_bits[slot / 64] |= bit;
    ++short_desc_free_count;
  } else {
    short_desc_free_bits[slot / 64] &= ~bit;
    --short_desc_free_count;
  }
}

// Raises top past the free slots just above it.
void short_desc_top_trim() {
  ConvSegmentArea& seg = ConvStringSegment;
  while (seg.top < kShortDescLimit && short_desc_slot_free(seg.top)) {
    short_desc_slot_mark(seg.top, false);
    seg.top += 4;
  }
}

// A free slot at or above top (there is one: short_desc_free_count > 0), taken.
uint32_t short_desc_take_free() {
  for (uint32_t word = ConvStringSegment.top / 4 / 64; word < kShortDescWords; ++word) {
    const uint64_t bits = short_desc_free_bits[word];
    if (bits == 0) continue;
    const uint32_t offset = (word * 64 + uint32_t(__builtin_ctzll(bits))) * 4;
    short_desc_slot_mark(offset, false);
    return offset;
  }
  return 0;
}

void* checked_calloc(size_t count, size_t size, int32_t code) {
  void* p = std::calloc(count, size);
  if (!p) raise_error(code);
  return p;
}

void* checked_realloc(void* old, size_t size, int32_t code) {
  void* p = std::realloc(old, size);
  if (!p) raise_error(code);
  return p;
}

void descriptor_block_new() {
  if (descriptor_block_count == kMaxDescriptorBlocks) raise_error(kErrDescriptorBlock);
  auto* block = static_cast<StringDesc*>(
      checked_calloc(kDescriptorBlock, sizeof(StringDesc), kErrDescriptorBlock));
  descriptor_blocks[descriptor_block_count++] = block;
  DescriptorPool.block = block;
  DescriptorPool.cursor = 0;
}

void list_start(SlotList& list, uint32_t first_count, int32_t code) {
  std::free(list.slots);
  list.capacity = kListCapacity;
  list.slots = static_cast<StringDesc**>(checked_calloc(kListCapacity + 1, sizeof(void*), code));
  list.count = first_count;
}

void stores_release() {
  for (size_t i = 0; i < descriptor_block_count; ++i) std::free(descriptor_blocks[i]);
  descriptor_block_count = 0;
  std::free(DescriptorPool.free_stack);
  std::free(StringHeap.start);
}

// The first live slot of list at or after i, or list.count. Between compactions most slots of a
// busy program's heap list are released ones, so they are passed four at a time.
uint32_t next_live(const SlotList& list, uint32_t i) {
  const uintptr_t released = uintptr_t(released_slot());
  StringDesc* const* slots = list.slots;
  while (i + 4 <= list.count) {
    const uintptr_t all = uintptr_t(slots[i]) & uintptr_t(slots[i + 1]) & uintptr_t(slots[i + 2]) &
                          uintptr_t(slots[i + 3]);
    if (all != released) break;
    i += 4;
  }
  while (i < list.count && slots[i] == released_slot()) ++i;
  return i;
}

void put_le16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// Gives a segment-resident permanent string its ShortDescriptor: a slot given back earlier, or
// a new one below top.
void short_desc_new(StringDesc* d, int32_t code) {
  ConvSegmentArea& seg = ConvStringSegment;
  uint32_t offset;
  if (short_desc_free_count > 0) {
    offset = short_desc_take_free();
  } else {
    // Texts of freed strings may stand in the way: they go first.
    if (seg.top < 4 || seg.top - 4 < seg.used) conv_compact(0);
    if (seg.top < 4 || seg.top - 4 < seg.used) raise_error(code);
    seg.top -= 4;
    offset = seg.top;
  }
  d->short_desc = seg.start + offset;
  d->short_desc_offset = uint16_t(offset);
  short_desc_write(d);
}

StringDesc* conv_string_with_text(const char* text) {
  const uint32_t length = uint32_t(std::strlen(text));
  StringDesc* d = string_new_conv(length, false);
  std::memcpy(d->text, text, length);
  return d;
}

}  // namespace

void strings_init() {
  stores_release();
  DescriptorPool.free_capacity = kDescriptorBlock;
  DescriptorPool.free_count = 0;
  DescriptorPool.free_stack = static_cast<StringDesc**>(
      checked_calloc(DescriptorPool.free_capacity, sizeof(void*), kErrFreeStack));
  descriptor_block_new();

  StringHeap.size = kHeapSize;
  StringHeap.used = 0;
  StringHeap.start = static_cast<uint8_t*>(checked_calloc(1, kHeapSize, kErrHeapGrow));

  list_start(HeapStringList, 0, kErrHeapList);
  list_start(ConvStringList, 0, kErrConvList);
  list_start(TempStringList, 1, kErrTempList);

  arena_start();
  return_stack_start();

  ConvStringSegment.start = ConvMemory + kConvStringSegmentBase;
  ConvStringSegment.used = kConvTextBase;
  ConvStringSegment.top = kShortDescLimit;
  std::memset(ConvStringSegment.start + ConvStringSegment.top, 0, 8);
  std::memset(short_desc_free_bits, 0, sizeof short_desc_free_bits);
  short_desc_free_count = 0;

  // The shared strings are handed out by many operations, so nobody may release them: they
  // are constants, which string_free leaves alone.
  empty_string = string_new_conv(0, false);
  empty_string->constant = 1;
  space_string = string_new_conv(1, false);
  space_string->text[0] = ' ';
  space_string->constant = 1;
  unknown_opcode_string = conv_string_with_text("Unknown Opcode (  )");
}

StringDesc* desc_alloc() {
  DescriptorPoolState& pool = DescriptorPool;
  if (pool.free_count != 0) {
    StringDesc* d = pool.free_stack[--pool.free_count];
    *d = StringDesc{};
    return d;
  }
  if (pool.cursor == kDescriptorBlock) descriptor_block_new();
  return &pool.block[pool.cursor++];
}

void desc_release(StringDesc* d) {
  DescriptorPoolState& pool = DescriptorPool;
  if (pool.free_count == pool.free_capacity) {
    pool.free_capacity *= 2;
    pool.free_stack = static_cast<StringDesc**>(checked_realloc(
        pool.free_stack, size_t(pool.free_capacity) * sizeof(void*), kErrFreeStack));
  }
  pool.free_stack[pool.free_count++] = d;
}

StringDesc* string_new(uint32_t length, bool temporary) {
  return heap_string_new(length, temporary);
}

StringDesc* string_new_conv(uint32_t length, bool temporary) {
  ConvSegmentArea& seg = ConvStringSegment;
  if (uint64_t(seg.used) + length > seg.top) conv_compact(length);
  StringDesc* d = desc_take();
  d->length = int32_t(length);
  d->text = seg.start + seg.used;
  seg.used += length;
  d->in_conv_segment = 1;
  area_register(AreaList::conv, d);
  if (temporary) {
    temp_register(d);
  } else {
    short_desc_new(d, kErrConvShortDesc);
  }
  return d;
}

namespace {

[[gnu::noinline]] StringDesc* literal_new(const void* text, uint32_t length) {
  if (length > uint32_t(INT32_MAX)) raise_error(kStringHeapExhausted);
  StringDesc* d = desc_take();
  d->text = static_cast<uint8_t*>(const_cast<void*>(text));
  d->length = int32_t(length);
  d->constant = 1;
  temp_register(d);
  return d;
}

}  // namespace

// Literals are made at nearly every statement: with a recycled descriptor and room on the
// TempStringList they need no call and no stack frame.
StringDesc* string_literal(const void* text, uint32_t length) {
  DescriptorPoolState& pool = DescriptorPool;
  SlotList& temps = TempStringList;
  const uint32_t slot = temps.count;
  if (length > uint32_t(INT32_MAX) || pool.free_count == 0 || slot > temps.capacity) {
    return literal_new(text, length);
  }
  StringDesc* d = pool.free_stack[--pool.free_count];
  *d = StringDesc{};
  d->text = static_cast<uint8_t*>(const_cast<void*>(text));
  d->length = int32_t(length);
  d->constant = 1;
  d->temporary = 1;
  d->temp_index = int32_t(slot);
  temps.slots[slot] = d;
  temps.count = slot + 1;
  return d;
}

StringDesc* string_literal_z(const char* text) {
  return string_literal(text, text ? uint32_t(std::strlen(text)) : 0);
}

StringDesc* string_fixed(void* memory, uint32_t length, bool temporary) {
  if (length > uint32_t(INT32_MAX)) raise_error(kStringHeapExhausted);
  StringDesc* d = desc_take();
  d->text = static_cast<uint8_t*>(memory);
  d->length = int32_t(length);
  d->fixed = 1;
  if (temporary) {
    temp_register(d);
  } else {
    const uint8_t* p = d->text;
    const uint8_t* seg = ConvStringSegment.start;
    if (p > seg && p < seg + kConvSegmentSize) short_desc_new(d, kErrFixedShortDesc);
  }
  return d;
}

StringDesc* string_make_temp(StringDesc* d) {
  if (!d->temporary && !string_shared(d)) temp_register(d);
  return d;
}

void short_desc_write(StringDesc* d) {
  if (!d->short_desc) return;
  put_le16(d->short_desc, uint32_t(d->length));
  put_le16(d->short_desc + 2, uint32_t(d->text - ConvStringSegment.start));
}

void short_desc_release(StringDesc* d) {
  const uint32_t offset = d->short_desc_offset;
  d->short_desc = nullptr;
  d->short_desc_offset = 0;
  ConvSegmentArea& seg = ConvStringSegment;
  if (offset < seg.top || offset >= kShortDescLimit || short_desc_slot_free(offset)) return;
  if (offset == seg.top) {
    seg.top += 4;
    short_desc_top_trim();
  } else {
    short_desc_slot_mark(offset, true);
  }
}

void string_field_unbind(StringDesc* d) {
  if (field_unbind_hook) field_unbind_hook(d);
  d->field_link = nullptr;
}

void string_free(StringDesc* d) {
  if (string_shared(d)) return;
  string_release(d);
}

void string_become_view(StringDesc* d, void* memory, uint32_t length) {
  string_storage_release(d);
  *d = StringDesc{};
  d->text = static_cast<uint8_t*>(memory);
  d->length = int32_t(length);
  d->fixed = 1;
}

void string_become_empty(StringDesc* d) {
  string_storage_release(d);
  *d = StringDesc{};
  if (StringHeap.used + kHeapSlack > StringHeap.size) heap_compact(kHeapSlack);
  heap_string_place(d, 0, false);
}

uint32_t temp_mark() {
  return TempStringList.count;
}

int32_t release_temps(uint32_t mark, int32_t value) {
  SlotList& temps = TempStringList;
  if (mark == 0) mark = 1;  // slot 0 is the sentinel, never a string
  while (temps.count > mark) {
    --temps.count;
    StringDesc* d = temps.slots[temps.count];
    if (d != released_slot()) string_release(d);
  }
  return value;
}

void heap_compact(uint32_t request) {
  SlotList& list = HeapStringList;
  StringHeapArea& heap = StringHeap;
  if (list.count > 0) {
    uint8_t* p = heap.start;
    heap.used = 0;
    for (uint32_t i = next_live(list, 0); i < list.count; i = next_live(list, i + 1)) {
      StringDesc* s = list.slots[i];
      if (s->text - p > ptrdiff_t(kHeapSlack)) {
        std::memmove(p, s->text, size_t(s->length));
        s->text = p;
      }
      p = s->text + s->length;
      heap.used = size_t(p - heap.start);
    }
  }
  if (uint64_t(request) + 2 * uint64_t(heap.used) + kHeapSlack >= heap.size) {
    const uintptr_t old_start = uintptr_t(heap.start);
    const size_t size = size_t(request) + 2 * heap.size;
    auto* start = static_cast<uint8_t*>(checked_realloc(heap.start, size, kErrHeapGrow));
    heap.start = start;
    heap.size = size;
    for (uint32_t i = next_live(list, 0); i < list.count; i = next_live(list, i + 1)) {
      StringDesc* s = list.slots[i];
      s->text = start + (uintptr_t(s->text) - old_start);
    }
  }
}

void conv_compact(uint32_t request) {
  ConvSegmentArea& seg = ConvStringSegment;
  SlotList& list = ConvStringList;
  seg.used = kConvTextBase;
  for (uint32_t i = next_live(list, 0); i < list.count; i = next_live(list, i + 1)) {
    StringDesc* s = list.slots[i];
    uint8_t* p = seg.start + seg.used;
    if (s->text != p) {
      std::memmove(p, s->text, size_t(s->length));
      s->text = p;
      short_desc_write(s);
    }
    seg.used += uint32_t(s->length);
  }
  if (uint64_t(seg.used) + request > seg.top) raise_error(kErrConvFull);
}

void area_list_pack(AreaList which) {
  SlotList& list = which == AreaList::heap ? HeapStringList : ConvStringList;
  uint32_t live = 0;
  for (uint32_t i = next_live(list, 0); i < list.count; i = next_live(list, i + 1)) {
    StringDesc* s = list.slots[i];
    list.slots[live] = s;
    s->area_index = int32_t(live);
    ++live;
  }
  list.count = live;
  if (list.count >= list.capacity / 2) {
    list.capacity *= 2;
    list.slots = static_cast<StringDesc**>(
        checked_realloc(list.slots, (size_t(list.capacity) + 1) * sizeof(void*),
                        which == AreaList::heap ? kErrHeapList : kErrConvList));
  }
}

void temp_list_grow() {
  SlotList& list = TempStringList;
  if (list.count >= list.capacity / 2) {
    list.capacity *= 2;
    list.slots = static_cast<StringDesc**>(
        checked_realloc(list.slots, (size_t(list.capacity) + 1) * sizeof(void*), kErrTempList));
  }
}

uint32_t conv_segment_top() {
  return ConvStringSegment.top;
}

void conv_segment_top_set(uint32_t top) {
  // Descriptors come back when their strings are freed, so top already stands at the lowest
  // live one: moving it higher would hand a live string's descriptor out again, and moving it
  // lower would leave slots nobody owns. What a routine's exit can still give back are free
  // slots up to its mark.
  ConvSegmentArea& seg = ConvStringSegment;
  while (seg.top < top && seg.top < kShortDescLimit && short_desc_slot_free(seg.top)) {
    short_desc_slot_mark(seg.top, false);
    seg.top += 4;
  }
}

void field_unbind_hook_set(FieldUnbindHook hook) {
  field_unbind_hook = hook;
}
