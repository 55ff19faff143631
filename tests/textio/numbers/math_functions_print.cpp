// math_functions_print.cpp - the checked functions' results for the arguments on standard input.
//
// Each input line: exp, log, cos, sqrt or pow, then its argument(s) in C's hexadecimal form;
// each output line: the result in that form. Read by math_functions_check.py.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "textio/numbers/math_functions.h"

int main() {
  using namespace flexfit::textio;
  char name[8];
  char first[64];
  while (std::scanf("%7s %63s", name, first) == 2) {
    const double x = std::strtod(first, nullptr);
    double result;
    if (std::strcmp(name, "pow") == 0) {
      char second[64];
      if (std::scanf("%63s", second) != 1) return 2;
      result = checked_pow(x, std::strtod(second, nullptr));
    } else if (std::strcmp(name, "exp") == 0) {
      result = checked_exp(x);
    } else if (std::strcmp(name, "log") == 0) {
      result = checked_log(x);
    } else if (std::strcmp(name, "cos") == 0) {
      result = cosine(x);
    } else if (std::strcmp(name, "sqrt") == 0) {
      result = checked_sqrt(x);
    } else {
      return 2;
    }
    std::printf("%a\n", result);
  }
  return 0;
}
