// String descriptors, the two text areas, the lists that track them, temporaries, the static
// arena and the return-point stack.
#pragma once
#include <cstddef>
#include <cstdint>

struct StringDesc {
  uint8_t* text;              // first byte; not terminated
  int32_t length;             // byte count, never negative
  uint8_t in_conv_segment;    // 1: text in the ConvStringSegment
  uint8_t* short_desc;        // permanent segment strings: their ShortDescriptor
  uint16_t short_desc_offset;
  int32_t area_index;         // slot in the HeapStringList or the ConvStringList
  uint8_t temporary;          // on the TempStringList
  int32_t temp_index;         // its slot there, 0 when not on it
  uint8_t fixed;              // view of memory owned by a fixed-length variable or a field
  uint8_t constant;           // read-only literal data
  void* field_link;           // file-buffer field binding, or null
};

// Shared strings made at start-up.
extern StringDesc* empty_string;
extern StringDesc* space_string;

// Prepares every store of this folder (start-up): descriptor pool, StringHeap, the three lists,
// StaticArena, ReturnPointStack, the ConvStringSegment with its 8 reserved bytes, then
// empty_string and space_string. ConvMemory must already be zeroed.
void strings_init();

StringDesc* desc_alloc();
void desc_release(StringDesc* d);

StringDesc* string_new(uint32_t length, bool temporary);
StringDesc* string_new_conv(uint32_t length, bool temporary);
StringDesc* string_literal(const void* text, uint32_t length);
StringDesc* string_literal_z(const char* text);
StringDesc* string_fixed(void* memory, uint32_t length, bool temporary);
StringDesc* string_make_temp(StringDesc* d);
void string_free(StringDesc* d);

// The TempStringList's count: the mark a routine takes on entry.
uint32_t temp_mark();
// Releases temporaries down to mark; returns value unchanged.
int32_t release_temps(uint32_t mark, int32_t value);

void heap_compact(uint32_t request);
void conv_compact(uint32_t request);
enum class AreaList { heap, conv };
void area_list_pack(AreaList list);
void temp_list_grow();

// The ConvStringSegment's top; a routine saves it on entry and restores it on exit.
uint32_t conv_segment_top();
void conv_segment_top_set(uint32_t top);

void* arena_alloc(uint32_t size);
void* arena_cursor();
void arena_release(void* mark);

// Pushes a return-point number; pops one, or raises error 3 and returns -1 when empty.
void return_point_push(int32_t point);
int32_t return_point_pop();
void return_stack_grow();

// Called by string_free for a string bound to a file-buffer field; set by the file layer.
using FieldUnbindHook = void (*)(StringDesc* d);
void field_unbind_hook_set(FieldUnbindHook hook);
