// The keyboard input statement: INPUT [;]["prompt"{;|,}] variables, and LINE INPUT from the
// keyboard. On the screen it edits a line at the cursor with keys from the key ring; on the
// console it reads a line of standard input.
#pragma once
#include <cstdint>

#include "console/input_parse.h"

struct StringDesc;

// Flags of input_values and input_line, lowest bit first.
constexpr int32_t kInputPromptGiven = 1;  // the prompt argument is there
constexpr int32_t kInputStayOnLine = 2;   // the leading ';': the cursor stays behind the text
constexpr int32_t kInputQuestion = 4;     // input_values: the prompt ended with ';', so "? "

// Prints the prompt ("? " after it when the prompt ended with ';', and alone without a
// prompt), reads a line and gives its fields to the variables by the file statements' rules.
// A line that does not fit them prints "Redo from start" and asks again. The variables keep
// their values until a line fits. On the console, the end of standard input raises 62 ("Input
// past end of file").
void input_values(int32_t flags, const StringDesc* prompt, const InputVariable* variables,
                  int32_t count);

// Prints the prompt as it is and reads a whole line into target.
void input_line(int32_t flags, const StringDesc* prompt, StringDesc* target);
