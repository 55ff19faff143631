// number_text.h - the texts of doubles in free-form records and in fixed-point fields.
#pragma once

#include <span>

namespace flexfit::textio {

// Writes the free-form text of `value` into `out` (at least 24 chars) and returns its length
// (at most 24). Fixed form (sign, integer part, period, 15 decimals) for zero, subnormals and
// 2^-11 <= |v| < 10^7; otherwise exponent form d.dddddddddddddddD+eee. At most 16 significant
// digits, correctly rounded (halfway to even), later positions 0. No minus sign on a value
// that rounds to zero; inf and nan (with a minus when the sign bit is set).
int free_number_text(double value, std::span<char> out);

// Fills `field` (its size is the width w) with `value` rounded to `decimals` decimals (at most
// 16 significant digits, halfway to even), right-aligned; a 0 before the period of a value
// below 1 only when there is room; w asterisks when the text does not fit.
void fixed_field_text(double value, int decimals, std::span<char> field);

// As fixed_field_text, except that a finite nonzero value which that field would hide (it shows
// no significant digit, as 0.0000, or overflows into asterisks) is written in exponent form so
// that it can be read and typed back: d.dddddddddD+ee, right-aligned, with as many significant
// digits as the field leaves (at most 16), correctly rounded (halfway to even), an exponent of
// two digits (three beyond 10^99 or below 10^-99), a minus sign in front when negative. A field
// too narrow for a single digit in that form keeps the fixed-point text.
void fixed_or_exponent_field_text(double value, int decimals, std::span<char> field);

}  // namespace flexfit::textio
