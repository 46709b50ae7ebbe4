// File-system statements: listing a directory on the screen, deleting by pattern, renaming, and
// changing, making and removing directories.
#pragma once
#include <cstdint>
#include <string>

struct StringDesc;

// Lists the names matching a pattern on the screen, with the free space; deletes the files
// matching one (53 when none does); renames; changes, makes and removes directories.
void list_files(const StringDesc* pattern, bool pattern_given);
void delete_files(const StringDesc* pattern);
void rename_file(const StringDesc* old_name, const StringDesc* new_name);
void change_directory(const StringDesc* path);
void make_directory(const StringDesc* path);
void remove_directory(const StringDesc* path);

// Wildcards of the patterns: "*" any run of characters, "?" one character; "*.*" is every name.
bool wildcard_match(const std::string& pattern, const std::string& name);
// A listing entry: the name in 12 columns (extension from column 9 for short names), then
// "<DIR> " or six spaces.
std::string list_entry_text(const std::string& name, bool is_directory);
