// SORTXY, HEAPINDEX and MERGETIES: observations ordered by X and equal X merged into points.
#pragma once

#include <span>

namespace flexfit::derivatives {

// HEAPINDEX: fills ind[0..m) with a permutation of 0..m-1 (0-based positions) such that
// x[ind[0]] <= x[ind[1]] <= ... <= x[ind[m-1]], by the heap procedure. Not stable: the order
// among equal X follows the heap (two equal X come out swapped). x is not changed. m = 1 gives
// ind[0] = 0; m <= 0 touches nothing.
void HEAPINDEX(int m, std::span<const double> x, std::span<int> ind);

// SORTXY: puts x[0..m) into ascending order and moves each y with its x. work (m doubles) is
// scratch; ind (m ints, out) is the permutation: ind[i] is the 0-based position, before the
// call, of the i-th smallest x. m = 1 leaves x, y alone and sets ind[0] = 0; m <= 0 touches
// nothing.
void SORTXY(int m, std::span<double> x, std::span<double> y, std::span<double> work,
            std::span<int> ind);

// MERGETIES: collapses each run of exactly equal values in the ascending x[0..m) into one point:
// xu the value, yu the mean of the run's y (sum in order, divided by the count), ku the count as
// a double and wu the variance factor of that mean, 1 / count (a mean of k observations varies
// k times less than one of them, and the smoother holds a point the tighter the smaller its
// factor). nu (out) is the number of points; xu, yu, wu, ku[nu..m) are set to 0. ld is the row
// capacity of y and yu (at least m); only their first m rows are read or written. m <= 0 gives
// nu = 0 and writes nothing else.
void MERGETIES(std::span<const double> x, std::span<const double> y, int m, int ld,
               std::span<double> xu, std::span<double> yu, int& nu, std::span<double> wu,
               std::span<double> ku);

// MERGETIES with precision weights wt[0..m) (moved with x and y): the mean of a run is
// sum(wt * y) / sum(wt), both sums in the order of the arrays, and wu the variance factor of that
// mean, 1 / sum(wt); ku is still the count. With every weight 1 this is MERGETIES to the last
// bit (1 * y is y, and a sum of ones is the count), except that positions nu..m are left as
// they were.
void merge_weighted_ties(std::span<const double> x, std::span<const double> y,
                         std::span<const double> wt, int m, std::span<double> xu,
                         std::span<double> yu, int& nu, std::span<double> wu, std::span<double> ku);

}  // namespace flexfit::derivatives
