// column_block.h - B columns of one length held row after row, and the row updates they share.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace flexfit::smoother {

// A block of B columns: block[i * B + b] is row i (0-based) of column b. A single column
// (B = 1) is an ordinary array. The column kernels take B as a parameter, so one routine
// serves a single column and the interval step's interleaved columns alike: each column goes
// through exactly the operations, in exactly the order, of its own pass, and only the
// independent chains of the columns are interleaved.
// Row i of a block (T const-qualified for a read-only block).
template <int B, class T>
T* block_row(std::span<T> block, int i) {
  return block.data() + static_cast<std::size_t>(i) * B;
}

// One row of a block held apart (sums in progress, or a copy of a row).
template <int B, class T>
using BlockRow = std::array<T, B>;

// s = s + c * v, column by column.
template <int B, class T>
void add_scaled(BlockRow<B, T>& s, T c, const T* v) {
  for (int b = 0; b < B; ++b) s[b] = s[b] + c * v[b];
}

// v = v - s * f, column by column (f = 1 is left out: v = v - s).
template <int B, class T>
void subtract_scaled(T* v, const BlockRow<B, T>& s, T f) {
  for (int b = 0; b < B; ++b) v[b] = v[b] - s[b] * f;
}
template <int B, class T>
void subtract(T* v, const BlockRow<B, T>& s) {
  for (int b = 0; b < B; ++b) v[b] = v[b] - s[b];
}

// v = v / d, column by column.
template <int B, class T>
void divide(T* v, T d) {
  for (int b = 0; b < B; ++b) v[b] = v[b] / d;
}

}  // namespace flexfit::smoother
