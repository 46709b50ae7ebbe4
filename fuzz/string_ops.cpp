// The string operations against a std::string model: a sequence of operations decoded from the
// input runs on six variables (heap, string segment and fixed-length ones) with operands that are
// the variables themselves, fresh temporaries, segment temporaries or constants; after every
// statement each variable, each number returned and each error must match the model.
#include <algorithm>
#include <cstring>
#include <string>

#include "errors/errors.h"
#include "fuzz_support.h"
#include "strings/string_ops.h"
#include "strings/string_store.h"

namespace {

// Variables 0-3 are heap strings, 4 is a string segment string and 5 is the fixed-length one.
constexpr int kVars = 6;
constexpr int kFixedVar = 5;
constexpr int32_t kFixedLength = 6;
// Longest value made: the string segment (64 KiB) must hold a variable and a statement's
// temporaries of this size, or the run would end as out of string space, rightly.
constexpr size_t kLongest = 2048;

// vars and model are indexed alike, and model[k] is the text vars[k] must hold after every step.
StringDesc* vars[kVars];
std::string model[kVars];
// Backing bytes for the fixed-length variable, refilled with spaces for each input.
uint8_t fixed_memory[kFixedLength];

// The variables are made once and emptied for each input: a permanent segment string's short
// descriptor is only given back when a routine returns, so making them anew would fill the
// segment.
void start_variables() {
  // vars[0] is null only on the first call, since namespace-scope arrays start zeroed.
  if (!vars[0]) {
    for (int k = 0; k < kVars - 1; ++k) {
      vars[k] = k == 4 ? string_new_conv(0, false) : fuzz_string("", false);
    }
    vars[kFixedVar] = string_fixed(fixed_memory, kFixedLength, false);
  }
  for (int k = 0; k < kVars - 1; ++k) {
    // Assigning an empty temporary empties each variable; the model is cleared to match.
    string_assign(vars[k], fuzz_string("", true));
    model[k].clear();
  }
  // The fixed-length variable starts as six spaces, matching its model.
  std::memset(fixed_memory, ' ', kFixedLength);
  model[kFixedVar].assign(kFixedLength, ' ');
}

// The model of assignment: a fixed-length variable keeps its length.
void model_assign(int v, const std::string& value) {
  // For example, "abcdefgh" becomes "abcdef" and "ab" becomes "ab" followed by four spaces.
  if (v == kFixedVar) {
    std::string padded = value.substr(0, kFixedLength);
    padded.resize(kFixedLength, ' ');
    model[v] = padded;
  } else {
    model[v] = value;
  }
}

// An operand with the value of variable v, in a form chosen by the input.
StringDesc* operand(FuzzInput& in, int v) {
  const std::string& value = model[v];
  // Case 0 returns the variable itself, so a destination may alias its operand. Case 1 makes a
  // heap temporary, case 2 a segment temporary and case 3 a literal.
  switch (in.byte() % 4) {
    case 0:
      return vars[v];
    case 1:
      return fuzz_string(value, true);
    case 2: {
      StringDesc* d = string_new_conv(uint32_t(value.size()), true);
      if (!value.empty()) std::memcpy(d->text, value.data(), value.size());
      return d;
    }
    default: {
      // The bytes handed to string_literal live in one of eight static strings, reused in turn,
      // not in a local that ends with this call.
      static std::string constants[8];
      static int next = 0;
      std::string& kept = constants[next++ % 8];
      kept = value;
      return string_literal(kept.data(), uint32_t(kept.size()));
    }
  }
}

std::string upper(std::string s) {
  for (char& c : s) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
  return s;
}
std::string lower(std::string s) {
  for (char& c : s) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

// Model of MID. With a length, a start at or below 0 shortens the length by the part before
// position 1. For "hello", start -1 and length 4, the length becomes 2 and the start 1, giving
// "he". Without a length, the result runs from start to the end, and a start at or below 0 gives
// the whole string.
std::string mid(const std::string& s, int64_t start, int64_t length, bool given) {
  const int64_t n = int64_t(s.size());
  if (given) {
    if (start <= 0) length += start - 1, start = 1;
    if (length <= 0 || start > n) return "";
    if (start + length > n) length = n - start + 1;
  } else {
    if (start <= 0) start = 1;
    length = n - start + 1;
    if (length <= 0) return "";
  }
  return s.substr(size_t(start - 1), size_t(length));
}

// Model of the search, giving a 1-based position or 0. An empty haystack always gives 0, and a
// start past its end gives 0. A start at or below 0 counts as 1, except that an empty needle then
// gives 0. Otherwise an empty needle gives the start itself: haystack "abc", needle "" and start 2
// give 2.
int32_t find(int64_t start, const std::string& hay, const std::string& needle, bool given) {
  if (!given) start = 1;
  if (hay.empty()) return 0;
  if (start <= 0) {
    start = 1;
    if (needle.empty()) return 0;
  }
  if (start > int64_t(hay.size())) return 0;
  if (needle.empty()) return int32_t(start);
  const size_t at = hay.find(needle, size_t(start - 1));
  return at == std::string::npos ? 0 : int32_t(at + 1);
}

// Model of MID assignment: bytes are overwritten in place, and the target's length never changes.
// A start at or below 0 skips the first 1-start source bytes. For target "abcdef", start -1 and
// source "XYZW" with no length, the skip is 2 and the length 2, giving "ZWcdef".
void mid_assign(std::string& target, int64_t start, int64_t length, const std::string& source,
                bool given) {
  if (!given) length = int64_t(source.size());
  int64_t skip = 0;
  const int64_t n = int64_t(target.size());
  if (start <= 0) length += start - 1, skip = 1 - start, start = 1;
  if (length <= 0 || start > n) return;
  if (start + length - 1 > n) length = n - start + 1;
  if (int64_t(source.size()) <= skip) return;
  if (int64_t(source.size()) - skip < length) length = int64_t(source.size()) - skip;
  target.replace(size_t(start - 1), size_t(length), source.substr(size_t(skip), size_t(length)));
}

// Comparisons yield -1 for true and 0 for false.
int32_t truth(bool b) {
  return b ? -1 : 0;
}

// A count for space and fill: negative, small, or anywhere up to the longest value.
int32_t count(FuzzInput& in) {
  // Counts above kLongest wrap: 5000 becomes 5000 % 2049 = 902.
  const int32_t n = in.small(40);
  return n > int32_t(kLongest) ? n % int32_t(kLongest + 1) : n;
}

// Also checks that no descriptor length has gone negative.
void check_variables(int step) {
  for (int k = 0; k < kVars; ++k) {
    fuzz_check(vars[k]->length >= 0 && text_of(vars[k]) == model[k],
               "variable " + std::to_string(k) + " after step " + std::to_string(step) + " is \"" +
                   text_of(vars[k]) + "\", expected \"" + model[k] + "\"");
  }
}

}  // namespace

FUZZ_TARGET_STARTS_RUNTIME

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  start_variables();
  for (int step = 0; !in.empty() && step < 200; ++step) {
    // d is the destination or first operand, and a is the source.
    const int op = in.byte() % 18;
    const int d = in.byte() % kVars;
    const int a = in.byte() % kVars;
    uint32_t expected_error = 0;
    std::string value;
    bool assigns = true;
    StringDesc* r = nullptr;
    switch (op) {
      case 0: {
        value = in.bytes(32);
        r = fuzz_string(value, true);
        break;
      }
      case 1: {
        const int b = in.byte() % kVars;
        value = model[a] + model[b];
        // Skipping an over-long concatenation also skips the statement end and the check.
        if (value.size() > kLongest) continue;
        StringDesc* x = operand(in, a);
        // Taking x first fixes the order in which input bytes are read, since C++ leaves the order
        // of argument evaluation unspecified.
        r = string_concat(x, operand(in, b));
        break;
      }
      case 2:
        value = upper(model[a]), r = string_upper(operand(in, a));
        break;
      case 3:
        value = lower(model[a]), r = string_lower(operand(in, a));
        break;
      case 4: {
        const int32_t n = in.small(12);
        // A negative n gives an empty model, because it is clamped to 0.
        value = model[a].substr(0, size_t(std::clamp<int64_t>(n, 0, int64_t(model[a].size()))));
        r = string_left(operand(in, a), n);
        break;
      }
      case 5: {
        const int32_t n = in.small(12);
        const size_t keep = size_t(std::clamp<int64_t>(n, 0, int64_t(model[a].size())));
        value = model[a].substr(model[a].size() - keep);
        r = string_right(operand(in, a), n);
        break;
      }
      case 6: {
        const int32_t start = in.small(12), length = in.small(12);
        const bool given = in.byte() & 1;
        value = mid(model[a], start, length, given);
        r = string_mid(operand(in, a), start, length, given);
        break;
      }
      case 7: {
        const size_t first = model[a].find_first_not_of(' ');
        value = first == std::string::npos ? "" : model[a].substr(first);
        r = string_ltrim(operand(in, a));
        break;
      }
      case 8: {
        const size_t last = model[a].find_last_not_of(' ');
        value = last == std::string::npos ? "" : model[a].substr(0, last + 1);
        r = string_rtrim(operand(in, a));
        break;
      }
      case 9: {
        const int32_t n = count(in);
        value.assign(size_t(std::max(n, 0)), ' ');
        r = string_space(n);
        break;
      }
      case 10: {
        const int32_t n = count(in), byte = in.int32();
        value.assign(size_t(std::max(n, 0)), char(byte));
        r = string_fill(n, byte);
        break;
      }
      case 11: {
        const int32_t code = in.small(300);
        // Codes outside 0-255 expect error 5 and leave the expected value empty.
        if (code >= 0 && code <= 255) {
          value.assign(1, char(code));
        } else {
          expected_error = 5;
        }
        r = string_chr(code);
        break;
      }
      case 12: {
        assigns = false;
        const int32_t start = in.small(12), length = in.small(12);
        const bool given = in.byte() & 1;
        // The source is copied because d may equal a, and mid_assign would otherwise read from the
        // string it is changing.
        const std::string source = model[a];
        StringDesc* s = operand(in, a);
        // The model follows only when the destination is not empty_string.
        if (vars[d] != empty_string) mid_assign(model[d], start, length, source, given);
        string_mid_assign(vars[d], start, length, s, given);
        break;
      }
      case 13: {
        assigns = false;
        const int32_t start = in.small(12);
        const bool given = in.byte() & 1;
        const int32_t expected = find(start, model[d], model[a], given);
        // The haystack operand is built before the needle so input bytes are read in a fixed
        // order.
        StringDesc* hay = operand(in, d);
        const int32_t got = string_find(start, hay, operand(in, a), given);
        fuzz_check(got == expected,
                   "find gave " + std::to_string(got) + ", expected " + std::to_string(expected));
        break;
      }
      case 14: {
        assigns = false;
        const std::string& x = model[d];
        const std::string& y = model[a];
        StringDesc* l = operand(in, d);
        StringDesc* rr = operand(in, a);
        // All six comparisons and the length are checked on the same pair of operands.
        fuzz_check(string_equal(l, rr) == truth(x == y), "equal");
        fuzz_check(string_not_equal(l, rr) == truth(x != y), "not equal");
        fuzz_check(string_less(l, rr) == truth(x < y), "less");
        fuzz_check(string_greater(l, rr) == truth(x > y), "greater");
        fuzz_check(string_less_equal(l, rr) == truth(x <= y), "less or equal");
        fuzz_check(string_greater_equal(l, rr) == truth(x >= y), "greater or equal");
        fuzz_check(string_length(l) == int32_t(x.size()), "length");
        break;
      }
      case 15: {
        assigns = false;
        const int32_t position = in.small(12);
        const std::string& x = model[a];
        const bool inside = position >= 1 && position <= int32_t(x.size());
        // Out-of-range positions expect error 5 and a result of 0.
        if (!inside) expected_error = 5;
        const int32_t got = string_code_at(operand(in, a), position);
        fuzz_check(got == (inside ? uint8_t(x[size_t(position - 1)]) : 0), "code at");
        break;
      }
      case 16: {
        assigns = false;
        const std::string& x = model[a];
        // An empty string expects error 5 and a result of 0.
        if (x.empty()) expected_error = 5;
        const int32_t got = string_code(operand(in, a));
        fuzz_check(got == (x.empty() ? 0 : uint8_t(x[0])), "code");
        break;
      }
      default:
        // Operation 17 copies variable a through whichever operand form the input picks.
        value = model[a], r = operand(in, a);
        break;
    }
    // The result is checked before the assignment, since d may alias a's variable.
    if (assigns) {
      fuzz_check(text_of(r) == value, "result of operation " + std::to_string(op) + " is \"" +
                                          text_of(r) + "\", expected \"" + value + "\"");
      string_assign(vars[d], r);
      // With an error pending the assignment, like every operation, does nothing.
      if (expected_error == 0) model_assign(d, value);
    }
    // Each step ends one statement, whose error must equal the expected one: 0 unless set above.
    const uint32_t code = fuzz_statement_end();
    fuzz_check(code == expected_error,
               "operation " + std::to_string(op) + " raised " + std::to_string(code));
    // Every variable, not only the destination, is compared after each step, which catches writes
    // through aliased operands.
    check_variables(step);
  }
  return 0;
}
