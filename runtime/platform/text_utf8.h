// Latin-1 <-> UTF-8 for texts exchanged with other programs; no X needed.
#pragma once
#include <string>

// Every Latin-1 byte as its UTF-8 sequence.
std::string latin1_to_utf8(const std::string& bytes);

// UTF-8 to Latin-1, decoded strictly: a character beyond Latin-1 becomes one "?", and so does
// each byte that is not part of a well-formed sequence; nothing else is lost.
std::string utf8_to_latin1(const std::string& utf8);
