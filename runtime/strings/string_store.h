// String descriptors, the two text areas, the lists that track them, temporaries, the static
// arena and the return-point stack.
#pragma once
#include <cstddef>
#include <cstdint>

struct StringDesc {
  uint8_t* text;            // first byte; not terminated
  int32_t length;           // byte count, never negative
  uint8_t in_conv_segment;  // 1: text in the ConvStringSegment
  uint8_t* short_desc;      // permanent segment strings: their ShortDescriptor
  uint16_t short_desc_offset;
  int32_t area_index;  // slot in the HeapStringList or the ConvStringList
  uint8_t temporary;   // on the TempStringList
  int32_t temp_index;  // its slot there, 0 when not on it
  uint8_t fixed;       // view of memory owned by a fixed-length variable or a field
  uint8_t constant;    // read-only literal data
  void* field_link;    // file-buffer field binding, or null
};

// Shared strings made at start-up.
extern StringDesc* empty_string;
extern StringDesc* space_string;
extern StringDesc* unknown_opcode_string;  // "Unknown Opcode (  )", for the machine-code emulation

// Marker of a released slot in the area lists and the TempStringList.
inline StringDesc* released_slot() {
  return reinterpret_cast<StringDesc*>(~uintptr_t{0});
}

// An array of capacity + 1 slots holding descriptors or released_slot().
struct SlotList {
  StringDesc** slots;
  uint32_t count;  // slots in use, live or released
  uint32_t capacity;
};

// The contiguous block of heap string texts; each new text gets 32 bytes of slack behind it.
struct StringHeapArea {
  uint8_t* start;
  size_t size;
  size_t used;  // offset of the first free byte
};

// The 64 KiB default data segment inside ConvMemory: texts grow up from used, the 4-byte
// ShortDescriptors (length, text offset; little-endian words) grow down from top.
struct ConvSegmentArea {
  uint8_t* start;
  uint32_t used;
  uint32_t top;
};

struct DescriptorPoolState {
  StringDesc* block;  // current block of kDescriptorBlock descriptors
  uint32_t cursor;    // descriptors handed out from it
  StringDesc** free_stack;
  uint32_t free_count;
  uint32_t free_capacity;
};

struct StaticArenaState {
  uint8_t* base;
  uint8_t* cursor;
  uint8_t* end;
  size_t block_size;
};

struct ReturnPointStackState {
  int32_t* points;
  int32_t depth;
  int32_t capacity;
};

constexpr uint32_t kDescriptorBlock = 65'536;
constexpr uint32_t kHeapSlack = 32;
constexpr uint32_t kConvSegmentSize = 65'536;
constexpr uint32_t kConvTextBase = 256;

extern DescriptorPoolState DescriptorPool;
extern StringHeapArea StringHeap;
extern ConvSegmentArea ConvStringSegment;
extern SlotList HeapStringList;
extern SlotList ConvStringList;
extern SlotList TempStringList;
extern StaticArenaState StaticArena;
extern ReturnPointStackState ReturnPointStack;

// A constant that is not temporary: one of the shared strings of start-up, which operations
// hand out (empty_string while an error is pending) and which no caller owns.
inline bool string_shared(const StringDesc* d) {
  return d->constant && !d->temporary;
}

// Only a temporary heap string may be changed in place by an operation on it.
inline bool string_reusable(const StringDesc* d) {
  return d->temporary && !d->fixed && !d->constant && !d->in_conv_segment;
}

// Prepares every store of this folder (start-up): descriptor pool, StringHeap, the three lists,
// StaticArena, ReturnPointStack, the ConvStringSegment with its 8 reserved bytes, then
// empty_string, space_string and unknown_opcode_string. ConvMemory must already be zeroed.
// Calling it again starts every store afresh (tests do).
void strings_init();
// Steps of strings_init: a fresh StaticArena and ReturnPointStack.
void arena_start();
void return_stack_start();

StringDesc* desc_alloc();
void desc_release(StringDesc* d);

// New strings. A length above INT32_MAX cannot be a string's: it ends the run with fatal
// error 512, as a heap that cannot hold it would.
StringDesc* string_new(uint32_t length, bool temporary);
StringDesc* string_new_conv(uint32_t length, bool temporary);
StringDesc* string_literal(const void* text, uint32_t length);
StringDesc* string_literal_z(const char* text);
StringDesc* string_fixed(void* memory, uint32_t length, bool temporary);
// Puts d on the TempStringList (once: a temporary stays where it is) and returns it. A shared
// string stays off it, so that no release of temporaries frees it.
StringDesc* string_make_temp(StringDesc* d);
// Releases d and its text; a shared string (string_shared) is left alone.
void string_free(StringDesc* d);

// A string variable bound to a record field keeps its descriptor while its storage changes
// kind: string_become_view gives up d's own text and makes it a permanent fixed view of memory;
// string_become_empty makes it an empty permanent heap string again.
void string_become_view(StringDesc* d, void* memory, uint32_t length);
void string_become_empty(StringDesc* d);

// The TempStringList's count: the mark a routine takes on entry.
uint32_t temp_mark();
// Releases temporaries down to mark (never the sentinel slot 0); returns value unchanged.
int32_t release_temps(uint32_t mark, int32_t value);

void heap_compact(uint32_t request);
void conv_compact(uint32_t request);
enum class AreaList { heap, conv };
void area_list_pack(AreaList list);
void temp_list_grow();
// Rewrites the ShortDescriptor of d, if it has one, from its text and length.
void short_desc_write(StringDesc* d);
// Gives d's ShortDescriptor back for the next segment string or view (string_free does).
void short_desc_release(StringDesc* d);

// The ConvStringSegment's top; a routine saves it on entry and restores it on exit (which gives
// back only descriptor slots that are free: freed strings give theirs back at once).
uint32_t conv_segment_top();
void conv_segment_top_set(uint32_t top);

void* arena_alloc(uint32_t size);
void* arena_cursor();
void arena_release(void* mark);
// Whether bytes from address lie inside one block the arena obtained (memory views check it).
bool arena_holds(const void* address, uint64_t bytes);

// Pushes a return-point number; pops one, or raises error 3 and returns -1 when empty.
void return_point_push(int32_t point);
int32_t return_point_pop();
void return_stack_grow();

// Called by string_free for a string bound to a file-buffer field; set by the file layer.
using FieldUnbindHook = void (*)(StringDesc* d);
void field_unbind_hook_set(FieldUnbindHook hook);
