// formatted_output.h - WRITEFORM: records laid out by a fixed list of fields and skips.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "textio/connections/connections.h"

namespace flexfit::textio {

enum class ElementKind : std::uint8_t {
  skip,
  text,
  integer,
  fixed,
  fixed_or_exponent,
  group,
  group_end
};

// One element of a layout. skip: width = places; text/integer: width; fixed and
// fixed_or_exponent: width and decimals; group: width = repeat count, its elements follow up to
// the matching group_end.
struct LayoutElement {
  ElementKind kind;
  int width = 0;
  int decimals = 0;
};

constexpr LayoutElement skip(int n) {
  return {ElementKind::skip, n, 0};
}
constexpr LayoutElement text_field(int w) {
  return {ElementKind::text, w, 0};
}
constexpr LayoutElement integer_field(int w) {
  return {ElementKind::integer, w, 0};
}
constexpr LayoutElement fixed_field(int w, int d) {
  return {ElementKind::fixed, w, d};
}
// A fixed-point field that writes a value it would hide (no significant digit, or too wide) in
// exponent form instead (fixed_or_exponent_field_text).
constexpr LayoutElement fixed_or_exponent_field(int w, int d) {
  return {ElementKind::fixed_or_exponent, w, d};
}
constexpr LayoutElement group(int repeat) {
  return {ElementKind::group, repeat, 0};
}
constexpr LayoutElement group_end() {
  return {ElementKind::group_end, 0, 0};
}

// A layout is a constant array of elements, e.g.
//   constexpr LayoutElement kLine[] = {skip(1), text_field(14), fixed_field(15, 4)};
using Layout = std::span<const LayoutElement>;

// One item of WRITEFORM: a text, a 32-bit integer or a double, matching its field.
struct FormItem {
  FormItem(std::string_view t) : text(t), kind(ElementKind::text) {}
  FormItem(const char* t) : text(t), kind(ElementKind::text) {}
  FormItem(const std::string& t) : text(t), kind(ElementKind::text) {}
  FormItem(std::int32_t v) : integer(v), kind(ElementKind::integer) {}
  FormItem(double v) : real(v), kind(ElementKind::fixed) {}
  std::string_view text;
  std::int32_t integer = 0;
  double real = 0.0;
  ElementKind kind;
};

// Writes `items` under `layout` to `destination`. Fields take items in order; the record
// stops at the first field with no item left; when the layout ends with items left the record
// is written and the layout goes on at its reversion point (the start of its last top-level
// group, or its start when it has none). A record holds columns 1 .. furthest field written;
// skips after the last field add nothing. Text fields right-align a short text and cut a long
// one; integer and fixed-point fields right-align and show w asterisks when the value does not
// fit (or when the item is not of the field's kind); a fixed_or_exponent field takes a double
// and shows it in exponent form where a fixed-point field would hide it.
void WRITEFORM(Unit destination, Layout layout, std::span<const FormItem> items);
void WRITEFORM(Unit destination, Layout layout, std::initializer_list<FormItem> items);

}  // namespace flexfit::textio
