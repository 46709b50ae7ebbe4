// Operations on strings: assignment, concatenation, case, slices, trimming, search, comparison.
#pragma once
#include <cstdint>

#include "strings/string_store.h"

// Operations that return a string consume their temporary string arguments; reusable
// temporaries are changed in place. Truth values are -1 and 0; positions are 1-based.
StringDesc* string_assign(StringDesc* dst, StringDesc* src);
StringDesc* string_concat(StringDesc* a, StringDesc* b);
StringDesc* string_upper(StringDesc* s);
StringDesc* string_lower(StringDesc* s);
StringDesc* string_chr(int32_t code);
StringDesc* string_left(StringDesc* s, int32_t n);
StringDesc* string_right(StringDesc* s, int32_t n);
StringDesc* string_mid(StringDesc* s, int32_t start, int32_t length, bool length_given);
StringDesc* string_ltrim(StringDesc* s);
StringDesc* string_rtrim(StringDesc* s);
StringDesc* string_space(int32_t n);
StringDesc* string_fill(int32_t n, int32_t byte);
void string_mid_assign(StringDesc* target, int32_t start, int32_t length, StringDesc* source,
                       bool length_given);
int32_t string_find(int32_t start, StringDesc* haystack, StringDesc* needle, bool start_given);
int32_t string_equal(StringDesc* left, StringDesc* right);
int32_t string_not_equal(StringDesc* left, StringDesc* right);
int32_t string_greater(StringDesc* left, StringDesc* right);
int32_t string_less(StringDesc* left, StringDesc* right);
int32_t string_less_equal(StringDesc* left, StringDesc* right);
int32_t string_greater_equal(StringDesc* left, StringDesc* right);
int32_t string_code_at(StringDesc* s, int32_t position);
int32_t string_code(StringDesc* s);
int32_t string_length(StringDesc* s);
