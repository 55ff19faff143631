// state_space_order.h - the order of the rotations in the state-space kernels, and the loops
// that run them, written out for the lower orders.
#pragma once

#include <array>
#include <type_traits>
#include <utility>

#include "numeric/forced_inline.h"
#include "numeric/order_limits.h"

namespace flexfit::smoother {

template <int M>
inline constexpr int kTriangleSize = M*(M + 1) / 2;

// Rotation (k, j) of the time update or the combination zeroes entry j of row k of the triangle
// being eliminated against row j of the pivot block; it needs (k, j - 1) (row k) and (k + 1, j)
// (row j of the pivot block) before it, nothing else, so the rotations of one level
// (M - 1 - k) + (j - k) touch disjoint rows and are independent. Taken level by level (with the
// same results, bit for bit, as row after row) the chain of dependent square roots and divisions
// is 2M - 1 long instead of M (M + 1) / 2. Level t holds the rotations start[t] .. start[t+1]-1.
template <int M>
struct Wavefront {
  std::array<int, kTriangleSize<M>> k{}, j{};
  std::array<int, 2 * M> start{};
};
template <int M>
constexpr Wavefront<M> wavefront() {
  Wavefront<M> w;
  int at = 0;
  for (int tau = 0; tau <= 2 * M - 2; ++tau) {
    w.start[tau] = at;
    for (int k = M - 1; k >= 0; --k) {
      const int j = tau - M + 1 + 2 * k;
      if (j >= k && j < M) {
        w.k[at] = k;
        w.j[at] = j;
        ++at;
      }
    }
  }
  w.start[2 * M - 1] = at;
  return w;
}
template <int M>
inline constexpr Wavefront<M> kWavefront = wavefront<M>();

// The largest order whose kernels are written out, every index a constant: up to it a step fits
// the instruction cache, and the known bounds save the loop overhead of the short rows (1.5x on
// the whole fit at M = 2, 1.3x at M = 4, a few per cent at M = 6); beyond it the written-out
// code outgrows the cache and loses to loops (by 10 % at M = 10).
inline constexpr int kWrittenOutOrder = 6;
template <int M>
inline constexpr bool kWrittenOut = M <= kWrittenOutOrder;

template <class Fn, int... I>
FLEXFIT_FORCED_INLINE inline void each_of(std::integer_sequence<int, I...>, Fn&& fn) {
  (fn(std::integral_constant<int, I>{}), ...);
}

// fn(std::integral_constant<int, M>{}) for the order m at run time (2 to kMaxNorder): each order's
// kernels are instantiated once, with M a constant.
template <class Fn>
void with_order(int m, Fn&& fn) {
  each_of(std::make_integer_sequence<int, kMaxNorder + 1>{}, [&](auto order) {
    if constexpr (decltype(order)::value >= 2) {
      if (decltype(order)::value == m) fn(order);
    }
  });
}

// i + D, a constant where i is one.
template <int D, class I>
FLEXFIT_FORCED_INLINE inline auto plus(I i) {
  if constexpr (std::is_integral_v<I>) {
    return i + D;
  } else {
    return std::integral_constant<int, I::value + D>{};
  }
}

// fn(i) for i = from .. To - 1, written out where from is a constant.
template <int To, class From, class Fn>
FLEXFIT_FORCED_INLINE inline void sweep(From from, Fn&& fn) {
  if constexpr (std::is_integral_v<From>) {
    for (int i = from; i < To; ++i) fn(i);
  } else if constexpr (From::value < To) {
    each_of(std::make_integer_sequence<int, To - From::value>{}, [&](auto t) FLEXFIT_FORCED_INLINE {
      fn(std::integral_constant<int, From::value + decltype(t)::value>{});
    });
  }
}

// fn(i) if i < To, decided at compile time where i is a constant.
template <int To, class I, class Fn>
FLEXFIT_FORCED_INLINE inline void if_below(I i, Fn&& fn) {
  if constexpr (std::is_integral_v<I>) {
    if (i < To) fn(i);
  } else if constexpr (I::value < To) {
    fn(i);
  }
}

// fn(i) for i = 0 .. N - 1, written out for the orders M that are.
template <int M, int N, class Fn>
FLEXFIT_FORCED_INLINE inline void count(Fn&& fn) {
  if constexpr (kWrittenOut<M>) {
    sweep<N>(std::integral_constant<int, 0>{}, fn);
  } else {
    sweep<N>(0, fn);
  }
}

// fn(at, k, j) for the rotations of level tau.
template <int M, class T, class Fn>
FLEXFIT_FORCED_INLINE inline void each_in_level(T tau, Fn&& fn) {
  constexpr const Wavefront<M>& order = kWavefront<M>;
  if constexpr (std::is_integral_v<T>) {
    for (int at = order.start[tau]; at < order.start[tau + 1]; ++at)
      fn(at, order.k[at], order.j[at]);
  } else {
    constexpr int first = order.start[T::value], last = order.start[T::value + 1];
    each_of(std::make_integer_sequence<int, last - first>{}, [&](auto t) FLEXFIT_FORCED_INLINE {
      constexpr int at = first + decltype(t)::value;
      fn(std::integral_constant<int, at>{}, std::integral_constant<int, order.k[at]>{},
         std::integral_constant<int, order.j[at]>{});
    });
  }
}

// fn(at, k, j) for every rotation of the wavefront, level after level.
template <int M, class Fn>
FLEXFIT_FORCED_INLINE inline void each_rotation(Fn&& fn) {
  count<M, 2 * M - 1>([&](auto tau) FLEXFIT_FORCED_INLINE { each_in_level<M>(tau, fn); });
}

// The wavefront's rotations with the work of each split in three: compute(at, k, j) forms
// rotation at, critical(at, k, j) applies it to the entries the next level's rotations are
// formed from, bulk(at, k, j) to the rest. Each level is formed before the previous level's
// bulk is applied, so its square roots and divisions run while that work is done. (Every entry
// sees the same rotations in the same order as row after row: the same results, bit for bit.)
template <int M, class C, class K, class B>
FLEXFIT_FORCED_INLINE inline void pipelined_rotations(C&& compute, K&& critical, B&& bulk) {
  count<M, 2 * M - 1>([&](auto tau) FLEXFIT_FORCED_INLINE {
    each_in_level<M>(tau, compute);
    if constexpr (std::is_integral_v<decltype(tau)>) {
      if (tau > 0) each_in_level<M>(tau - 1, bulk);
    } else if constexpr (decltype(tau)::value > 0) {
      each_in_level<M>(plus<-1>(tau), bulk);
    }
    each_in_level<M>(tau, critical);
  });
  if constexpr (kWrittenOut<M>) {
    each_in_level<M>(std::integral_constant<int, 2 * M - 2>{}, bulk);
  } else {
    each_in_level<M>(2 * M - 2, bulk);
  }
}

// The same split for a chain of N rotations one after the other (the measurement update).
template <int M, int N, class C, class K, class B>
FLEXFIT_FORCED_INLINE inline void pipelined_chain(C&& compute, K&& critical, B&& bulk) {
  count<M, N>([&](auto k) FLEXFIT_FORCED_INLINE {
    compute(k);
    if constexpr (std::is_integral_v<decltype(k)>) {
      if (k > 0) bulk(k - 1);
    } else if constexpr (decltype(k)::value > 0) {
      bulk(plus<-1>(k));
    }
    critical(k);
  });
  if constexpr (kWrittenOut<M>) {
    bulk(std::integral_constant<int, N - 1>{});
  } else {
    bulk(N - 1);
  }
}

}  // namespace flexfit::smoother
