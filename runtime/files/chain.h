// Chaining: handing the screen and a directory over to another program of this runtime through
// a temporary file named on its command line, and taking them over at start.
#pragma once
#include <cstdint>
#include <string>

struct BlockInput;
struct StringDesc;

// The tag in front of the chain file's name at the end of the new program's command line.
constexpr const char* kChainTag = "(unique-tag:=/@*$+-)";
constexpr int32_t kChainFileMarker = 512;
// Longest directory a chain file may carry.
constexpr int32_t kChainDirectoryMax = 4095;

// Run once at the start of the program logic: when the command line ends in the tag and a chain
// file's name, takes over the screen and the directory from that file, deletes it and takes the
// tag off the command line. A malformed file raises an ordinary runtime error.
void chained_start_check();

// The items of a chain file: the directory, the screen (rebuilt on the way) and the closing
// value; false after an error (5 for no chain file of this runtime, 62 for a truncated one).
bool chain_file_read(BlockInput& in, std::string* directory);

// The same reader on hand-over bytes in memory.
bool chain_file_read_buffer(const uint8_t* data, size_t length, std::string* directory);

// The chain statement: writes the chain file and starts the target program (a name, optionally
// with a directory and arguments). A start the system accepts ends this program at once; when
// no start succeeds, error 53.
void chain_to_program(StringDesc* target);

// Writes a chain file of that name: the directory and the screen block.
void chain_file_write(const std::string& file_name, const std::string& directory);

// Test seam: the folder taken as the running program's own (empty: the executable's folder).
void chain_program_folder_override(const std::string& folder);
