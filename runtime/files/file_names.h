// The file-name conversion every path of the program passes through before it reaches the system.
#pragma once
#include <cstdint>
#include <string>

struct StringDesc;

// Programs written with backslashes work here: every "\" becomes "/". The name ends at its first
// zero byte, as a name handed to the system does.
std::string file_name_convert(const uint8_t* name, int32_t length);
std::string file_name_convert(const StringDesc* name);
