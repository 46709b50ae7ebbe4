// The values of a line typed for the input statement: fields split at commas (a quoted field
// keeps its commas), each read by the file statements' rules for string and numeric items and
// checked against its variable's type.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct StringDesc;

// Types of the variables the input statement fills; the variable's pointer goes with its type.
enum InputType : int32_t {
  kInputString = 0,  // StringDesc*
  kInputInt8,
  kInputUint8,
  kInputInt16,
  kInputUint16,
  kInputInt32,
  kInputUint32,
  kInputInt64,
  kInputUint64,
  kInputSingle,  // float
  kInputDouble,  // double
  kInputFloat,   // long double
  kInputTypeCount
};

struct InputVariable {
  int32_t type;  // an InputType
  void* target;
};

struct InputValue {
  std::string text;        // string variables
  long double number = 0;  // numeric variables, exact in the variable's type
};

// The values for variables of the given types, or false when the line does not fit them ("Redo
// from start"): another count of fields, a field that is no number for a numeric variable, a
// number outside its type's range, or bytes after a closing quote. A blank line gives every
// variable its empty value.
bool input_parse(const uint8_t* line, size_t length, const int32_t* types, int32_t count,
                 std::vector<InputValue>* values);

// Stores a parsed value into its variable.
void input_assign(const InputVariable& variable, const InputValue& value);
