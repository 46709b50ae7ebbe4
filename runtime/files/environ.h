// The process environment as the program sees it: read by name or by position, changed for the
// commands it starts later.
#pragma once
#include <cstdint>

struct StringDesc;

// The value of a variable, "" when it is not set. An empty name, or one holding '=' or a zero
// byte, raises 5. Consumes a temporary name.
StringDesc* environ_get(StringDesc* name);
// Entry n (1-based) as "NAME=value"; "" past the last entry; n < 1 raises 5.
StringDesc* environ_get_index(int64_t n);
// "NAME=value" or "NAME value": the name runs up to the first '=' or space, the value is
// everything after that one character; an empty value removes the variable. An empty name, a
// text with neither separator, or a zero byte anywhere raises 5. Shell commands and programs
// started afterwards see the change.
void environ_set(const StringDesc* entry);
