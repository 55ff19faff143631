// band_storage.h - element access for the lower band storage and the difference table.
#pragma once

#include <cstddef>
#include <span>

namespace flexfit::smoother {

// Entry (row, col), both counted from 1, of a table with `rows` rows stored column after
// column. For a symmetric band matrix M in lower band storage, entry (i, c) holds
// M(i, i - c + 1); the entries with c > i lie before the first column of M.
// T is const-qualified for a read-only table.
template <class T>
inline T& band_at(std::span<T> a, int rows, int row, int col) {
  return a[static_cast<std::size_t>(col - 1) * static_cast<std::size_t>(rows) +
           static_cast<std::size_t>(row - 1)];
}

}  // namespace flexfit::smoother
