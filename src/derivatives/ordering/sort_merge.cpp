// SORTXY, HEAPINDEX and MERGETIES: observations ordered by X and equal X merged into points.
#include "derivatives/ordering/sort_merge.h"

#include <cstddef>

namespace flexfit::derivatives {

void HEAPINDEX(int m, std::span<const double> x, std::span<int> ind) {
  if (m <= 0) return;
  // The heap positions are 1-based as in the procedure; the values stored are 0-based.
  // heap(i): the observation at heap position i; x_of(v): the abscissa of observation v.
  const auto heap = [&](int i) -> int& { return ind[static_cast<std::size_t>(i - 1)]; };
  const auto x_of = [&](int v) { return x[static_cast<std::size_t>(v)]; };
  for (int i = 1; i <= m; ++i) heap(i) = i - 1;
  if (m == 1) return;

  int l = m / 2 + 1;
  int ir = m;
  for (;;) {
    int it = 0;
    double q = 0.0;
    if (l > 1) {  // building the heap, largest X on top
      --l;
      it = heap(l);
      q = x_of(it);
    } else {  // moving the top to the end of the shrinking heap
      it = heap(ir);
      q = x_of(it);
      heap(ir) = heap(1);
      --ir;
      if (ir == 1) {
        heap(1) = it;
        return;
      }
    }
    // Sift it down from l.
    int i = l;
    int j = l + l;
    while (j <= ir) {
      if (j < ir && x_of(heap(j)) < x_of(heap(j + 1))) ++j;
      if (q < x_of(heap(j))) {
        heap(i) = heap(j);
        i = j;
        j = j + j;
      } else {
        j = ir + 1;
      }
    }
    heap(i) = it;
  }
}

void SORTXY(int m, std::span<double> x, std::span<double> y, std::span<double> work,
            std::span<int> ind) {
  if (m <= 0) return;
  const auto count = static_cast<std::size_t>(m);
  HEAPINDEX(m, x, ind);
  for (std::size_t i = 0; i < count; ++i) work[i] = x[i];
  for (std::size_t i = 0; i < count; ++i) x[i] = work[static_cast<std::size_t>(ind[i])];
  for (std::size_t i = 0; i < count; ++i) work[i] = y[i];
  for (std::size_t i = 0; i < count; ++i) y[i] = work[static_cast<std::size_t>(ind[i])];
}

void MERGETIES(std::span<const double> x, std::span<const double> y, int m, int /*ld*/,
               std::span<double> xu, std::span<double> yu, int& nu, std::span<double> wu,
               std::span<double> ku) {
  // ld is the row capacity of y and yu; with one column only the first m rows matter.
  nu = 0;
  if (m <= 0) return;
  const auto count = static_cast<std::size_t>(m);
  const auto close_run = [&](double value, double sum, int c) {
    const auto at = static_cast<std::size_t>(nu);
    xu[at] = value;
    yu[at] = sum / static_cast<double>(c);
    ku[at] = static_cast<double>(c);
    wu[at] = 1.0 / ku[at];
    ++nu;
  };
  int c = 1;
  double sum = y[0];
  for (std::size_t i = 1; i < count; ++i) {
    if (x[i] == x[i - 1]) {  // exact equality: merging never uses a tolerance
      sum = sum + y[i];
      ++c;
    } else {
      close_run(x[i - 1], sum, c);
      c = 1;
      sum = y[i];
    }
  }
  close_run(x[count - 1], sum, c);
  for (auto i = static_cast<std::size_t>(nu); i < count; ++i) {
    xu[i] = 0.0;
    yu[i] = 0.0;
    wu[i] = 0.0;
    ku[i] = 0.0;
  }
}

void merge_weighted_ties(std::span<const double> x, std::span<const double> y,
                         std::span<const double> wt, int m, std::span<double> xu,
                         std::span<double> yu, int& nu, std::span<double> wu,
                         std::span<double> ku) {
  nu = 0;
  if (m <= 0) return;
  const auto count = static_cast<std::size_t>(m);
  const auto close_run = [&](double value, double sum, double weight, int c) {
    const auto at = static_cast<std::size_t>(nu);
    xu[at] = value;
    yu[at] = sum / weight;
    ku[at] = static_cast<double>(c);
    wu[at] = 1.0 / weight;
    ++nu;
  };
  int c = 1;
  double sum = wt[0] * y[0];
  double weight = wt[0];
  for (std::size_t i = 1; i < count; ++i) {
    if (x[i] == x[i - 1]) {
      sum = sum + wt[i] * y[i];
      weight = weight + wt[i];
      ++c;
    } else {
      close_run(x[i - 1], sum, weight, c);
      c = 1;
      sum = wt[i] * y[i];
      weight = wt[i];
    }
  }
  close_run(x[count - 1], sum, weight, c);
}

}  // namespace flexfit::derivatives
