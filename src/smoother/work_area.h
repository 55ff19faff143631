// work_area.h - where the five regions of the smoother work area lie.
#pragma once

#include <cstddef>
#include <span>

namespace flexfit::smoother {

// Regions, one after the other, each column after column with p = n - m rows:
// roughness band p*m, penalty band p*(m+1), system band p*(m+1), difference table p*(m+1),
// column buffer n.
struct WorkRegions {
  std::size_t rough;
  std::size_t penalty;
  std::size_t system;
  std::size_t table;
  std::size_t column;
};

constexpr WorkRegions work_regions(int n, int m) {
  const std::size_t p = static_cast<std::size_t>(n - m);
  const std::size_t mm = static_cast<std::size_t>(m);
  const std::size_t rough = 0;
  const std::size_t penalty = rough + p * mm;
  const std::size_t system = penalty + p * (mm + 1);
  const std::size_t table = system + p * (mm + 1);
  const std::size_t column = table + p * (mm + 1);
  return {rough, penalty, system, table, column};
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

}  // namespace flexfit::smoother
