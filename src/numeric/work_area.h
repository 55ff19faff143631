// work_area.h - where the six regions of the smoother work area lie.
#pragma once

#include <cstddef>
#include <span>

namespace flexfit::smoother {

// Regions, one after the other, each column after column with p = n - m rows:
// roughness band p*m, penalty band p*(m+1), system band p*(m+1), difference table p*(m+1),
// column buffer n, coefficient table p*(m+1).
// The coefficient table holds, in row j, the DIVDIFF coefficients over x(j..j+m) that QTY and
// UNFOLD would compute afresh for every column of every fit; SMOOTH forms it once per call. It
// is not the difference table, whose rows all repeat the first when the spacing is equal.
struct WorkRegions {
  std::size_t rough;
  std::size_t penalty;
  std::size_t system;
  std::size_t table;
  std::size_t column;
  std::size_t coefficients;
};

constexpr WorkRegions work_regions(int n, int m) {
  const std::size_t p = static_cast<std::size_t>(n - m);
  const std::size_t mm = static_cast<std::size_t>(m);
  const std::size_t rough = 0;
  const std::size_t penalty = rough + p * mm;
  const std::size_t system = penalty + p * (mm + 1);
  const std::size_t table = system + p * (mm + 1);
  const std::size_t column = table + p * (mm + 1);
  const std::size_t coefficients = column + static_cast<std::size_t>(n);
  return {rough, penalty, system, table, column, coefficients};
}

// Values the smoother work area must hold for n points and penalty order norder (0 for
// n <= norder, which SMOOTH refuses before it touches the area).
constexpr std::size_t smooth_work_size(int n, int norder) {
  if (n <= norder) return 0;
  return static_cast<std::size_t>(n - norder) * static_cast<std::size_t>(5 * norder + 4) +
         static_cast<std::size_t>(n);
}

template <class T>
std::span<T> rough_region(std::span<T> work, int n, int m) {
  return work.subspan(work_regions(n, m).rough, static_cast<std::size_t>(n - m) * m);
}
template <class T>
std::span<T> penalty_region(std::span<T> work, int n, int m) {
  return work.subspan(work_regions(n, m).penalty, static_cast<std::size_t>(n - m) * (m + 1));
}
template <class T>
std::span<T> system_region(std::span<T> work, int n, int m) {
  return work.subspan(work_regions(n, m).system, static_cast<std::size_t>(n - m) * (m + 1));
}
template <class T>
std::span<T> table_region(std::span<T> work, int n, int m) {
  return work.subspan(work_regions(n, m).table, static_cast<std::size_t>(n - m) * (m + 1));
}
template <class T>
std::span<T> column_region(std::span<T> work, int n, int m) {
  return work.subspan(work_regions(n, m).column, static_cast<std::size_t>(n));
}
template <class T>
std::span<T> coefficient_region(std::span<T> work, int n, int m) {
  return work.subspan(work_regions(n, m).coefficients, static_cast<std::size_t>(n - m) * (m + 1));
}

}  // namespace flexfit::smoother
