// Record and binary transfers: fixed-size values and length-prefixed strings to and from random
// and binary files.
#pragma once
#include <cstdint>

struct StringDesc;

// A value of fixed size (numbers, fixed-length strings, records). A given place is a record
// number in random files and a byte number (from 1) in binary files.
void file_get_value(int32_t n, int64_t place, bool place_given, void* target, int64_t bytes);
void file_put_value(int32_t n, int64_t place, bool place_given, const void* source, int64_t bytes);

// A variable-length string: binary files transfer its bytes as they are; random files keep it in
// one record behind a 2-byte (up to 32767) or 8-byte length prefix.
void file_get_string(int32_t n, int64_t place, bool place_given, StringDesc* target);
void file_put_string(int32_t n, int64_t place, bool place_given, const StringDesc* source);
