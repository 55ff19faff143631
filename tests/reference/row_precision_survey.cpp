// row_precision_survey.cpp - the interval step's rows in each type of its tiers (double,
// double-double, wide, deep): the evidence behind each type's error bound and the tier a row is
// formed in.
//
// For each data set, NORDER and search variable t (a number, gcv for the GCV fit's SPAR, or b
// for b', the first t on the grid 3, 3.5, ... where DF is within 1e-6 NORDER of NORDER), it
// forms every row of the operator in double and, on the rows whose double bound fails, in
// double-double, wide, deep and MPFR at 512 bits (the rows' own truth), and prints one line:
//   set n norder t spar | rows failing double | rows served by dd, wide, deep |
//   op dd, wide, deep | ratio | V tiers, V deep
// op: the largest error of an entry of the row in that type against the 512-bit row, on the
// scale of the vector smoothed, over those rows (what operator_error must bound); ratio: the
// largest scale over largest result (how much a row cancels); V tiers: the largest relative
// error of V(j) as the interval step forms it (each row in the tier its bounds choose), over all
// rows, against the 512-bit rows; V deep: the same with every failing row in deep. -1 where
// nothing fails.
// With a fourth argument `reference` it adds, after a second bar, the largest relative errors of
// sqrt(V(j)) over all rows as the step forms them and of the 512-bit rows against the chain at
// 505 bits, and how far the chain at 405 bits is from it (n^2 work at those precisions: for
// small sets).
// Run: row_precision_survey SET "NORDERS" "TS" [reference], SET one of bench1000 (the benchmarks'
// data), SEED:OBSERVATIONS (realistic_data.h) or sineSEED:N (sine_trend_data), e.g.
//   row_precision_survey 22:120 "4 6 8 10" "2.5 4 6 gcv b"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "accuracy_check.h"
#include "bench_data.h"
#include "derivatives/limits/conflimits.h"
#include "derivatives/limits/conflimits_storage.h"
#include "derivatives/operator_row.h"
#include "numeric/deep_float.h"
#include "numeric/double_double.h"
#include "numeric/wide_float.h"
#include "realistic_data.h"

namespace {

namespace ref = flexfit::reference;
namespace dv = flexfit::derivatives;
namespace sm = flexfit::smoother;
using Truth = sm::FixedMpfr<512>;

std::vector<std::string> words(const char* s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

ref::PointSet data_set(const std::string& name) {
  if (name == "bench1000") {
    const flexfit::bench::BenchData b = flexfit::bench::make_bench_data(1000);
    ref::PointSet s;
    s.x = b.x;
    s.y = b.y;
    s.w = b.w;
    s.counts.assign(b.x.size(), 1.0);
    s.label = name;
    return s;
  }
  const std::size_t colon = name.find(':');
  const int count = std::stoi(name.substr(colon + 1));
  if (name.rfind("sine", 0) == 0) {
    ref::PointSet s = ref::sine_trend_data(std::stoull(name.substr(4, colon - 4)), count);
    s.label = name;
    return s;
  }
  return ref::realistic_data(std::stoull(name.substr(0, colon)), count);
}

// The areas of one precision.
template <class F>
struct Areas {
  Areas(int n, int m) : a(n, m) {}
  dv::OperatorAreas<F> a;
  dv::Operators<F> ops;
  bool form(const ref::PointSet& s, int m, double spar) {
    return dv::form<F>(ops, s.x, spar, s.n(), m, s.w, a.smoother, a.smoother_scratch, a.estimate,
                       a.intervals);
  }
  // Whether the step's bound holds for a row with this scale and largest result.
  bool within(F scale, F largest, int m) const {
    const double sc = static_cast<double>(scale), lg = static_cast<double>(largest);
    return dv::row_within_tolerance(dv::row_error_bound<F>(sc, m), sc, lg);
  }
  // Row j; returns V(j), leaves the scale and the largest result.
  F row_of(const ref::PointSet& s, int j, int m, F& scale, F& largest) {
    scale = dv::operator_row<F>(ops, j, s.n(), m, s.w, a.row, a.result, a.apply_scratch, largest);
    return dv::row_sum<F>(std::span<const F>(a.result).first(static_cast<std::size_t>(s.n())), s.w,
                          s.n());
  }
  // The largest error of the row's entries against the truth's, on the scale of w z.
  double error_against(const ref::PointSet& s, const Areas<Truth>& truth, double scale) const {
    double worst = 0;
    for (int i = 0; i < s.n(); ++i) {
      const Truth d =
          Truth(static_cast<double>(a.result[i])) + rest(a.result[i]) - truth.a.result[i];
      worst = std::max(worst, static_cast<double>(abs(d)) * s.w[i] / scale);
    }
    return worst;
  }
  // What the double of v leaves out, in Truth (exact for these types).
  static Truth rest(const F& v) {
    if constexpr (std::is_same_v<F, sm::dd>) {
      return Truth(v.lo);
    } else if constexpr (std::is_same_v<F, sm::wide>) {
      return Truth(static_cast<double>(v - static_cast<sm::wide>(static_cast<double>(v))));
    } else if constexpr (std::is_same_v<F, double>) {
      return Truth(0.0);
    } else {
      // Deep to Truth exactly: the digits below double, a double at a time.
      Truth r = 0;
      F left = v - F(static_cast<double>(v));
      for (int k = 0; k < 6; ++k) {
        const double part = static_cast<double>(left);
        r = r + Truth(part);
        left = left - F(part);
      }
      return r;
    }
  }
};

double relative(double a, double b) {
  return std::abs(a - b) / std::abs(b);
}

// b': the first t on the grid 3, 3.5, ... at which the program's DF is within 1e-6 NORDER of
// NORDER.
double b_prime(const ref::PointSet& s, int m) {
  for (double t = 3;; t += 0.5) {
    const ref::Analysis a = ref::analyse(s, m, 1, ref::spar_at(s, m, t), 0.0);
    if (a.ier == 0 && a.df - m <= 1e-6 * m) return t;
    if (t > 30) return t;
  }
}

void survey(const ref::PointSet& s, int m, const std::string& t_text, bool reference) {
  const int n = s.n();
  double t = 0;
  if (t_text == "gcv") {
    t = ref::t_of(s, m, ref::analyse(s, m, 3, 0.0, n - 2.0).spar);
  } else if (t_text == "b") {
    t = b_prime(s, m);
  } else {
    t = std::stod(t_text);
  }
  const double spar = ref::spar_at(s, m, t);
  Areas<double> narrow(n, m);
  Areas<sm::dd> middle(n, m);
  Areas<sm::wide> broad(n, m);
  Areas<sm::deep> deepest(n, m);
  Areas<Truth> truth(n, m);
  if (!narrow.form(s, m, spar) || !middle.form(s, m, spar) || !broad.form(s, m, spar) ||
      !deepest.form(s, m, spar) || !truth.form(s, m, spar)) {
    std::printf("%s %d %d %s %.6e | operators not formed\n", s.label.c_str(), n, m, t_text.c_str(),
                spar);
    return;
  }
  // The step itself, as the program forms V.
  dv::ConfLimitsAreas areas(n, m);
  std::vector<double> v_step(static_cast<std::size_t>(n));
  dv::column_variances(s.x, spar, n, m, s.w, v_step, areas);

  std::vector<double> v_true(static_cast<std::size_t>(n)), v_deep(static_cast<std::size_t>(n));
  int failing = 0, served[3] = {0, 0, 0};
  double op[3] = {-1, -1, -1}, ratio = -1;
  for (int j = 0; j < n; ++j) {
    double scale = 0, largest = 0;
    const double v = narrow.row_of(s, j, m, scale, largest);
    Truth ts = 0, tl = 0;
    v_true[j] = static_cast<double>(truth.row_of(s, j, m, ts, tl));
    v_deep[j] = v;
    if (narrow.within(scale, largest, m)) continue;
    ++failing;
    sm::dd sd = 0, ld = 0;
    sm::wide sw = 0, lw = 0;
    sm::deep se = 0, le = 0;
    middle.row_of(s, j, m, sd, ld);
    broad.row_of(s, j, m, sw, lw);
    v_deep[j] = static_cast<double>(deepest.row_of(s, j, m, se, le));
    const double scale_t = static_cast<double>(ts);
    op[0] = std::max(op[0], middle.error_against(s, truth, scale_t));
    op[1] = std::max(op[1], broad.error_against(s, truth, scale_t));
    op[2] = std::max(op[2], deepest.error_against(s, truth, scale_t));
    ratio = std::max(ratio, scale_t / static_cast<double>(tl));
    if (middle.within(sd, ld, m)) {
      ++served[0];
    } else if (broad.within(sw, lw, m)) {
      ++served[1];
    } else {
      ++served[2];
    }
  }
  double v_tiers = 0, v_all_deep = 0;
  for (int j = 0; j < n; ++j) {
    v_tiers = std::max(v_tiers, relative(v_step[j], v_true[j]));
    v_all_deep = std::max(v_all_deep, relative(v_deep[j], v_true[j]));
  }
  std::printf("%s %d %d %s(%.2f) %.6e | %d | %d %d %d | %.3e %.3e %.3e | %.3e | %.3e %.3e",
              s.label.c_str(), n, m, t_text.c_str(), t, spar, failing, served[0], served[1],
              served[2], op[0], op[1], op[2], ratio, v_tiers, v_all_deep);
  if (reference) {
    int ier = 0, ier400 = 0;
    const std::vector<ref::Real500> exact =
        ref::column_variances_at<ref::Real500>(s.x, s.w, m, spar, ier);
    const std::vector<ref::Real400> fair =
        ref::column_variances_at<ref::Real400>(s.x, s.w, m, spar, ier400);
    if (ier != 0 || ier400 != 0) {
      std::printf(" | reference failed\n");
      return;
    }
    double step_exact = 0, truth_exact = 0, fair_exact = 0;
    for (int j = 0; j < n; ++j) {
      const ref::Real500 e = sqrt(exact[j]);
      step_exact =
          std::max(step_exact, static_cast<double>(abs(sqrt(ref::Real500(v_step[j])) - e) / e));
      truth_exact =
          std::max(truth_exact, static_cast<double>(abs(sqrt(ref::Real500(v_true[j])) - e) / e));
      fair_exact =
          std::max(fair_exact, static_cast<double>(abs(sqrt(ref::Real500(fair[j])) - e) / e));
    }
    std::printf(" | %.3e %.3e %.3e", step_exact, truth_exact, fair_exact);
  }
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "reference")) {
    std::fprintf(stderr, "usage: row_precision_survey SET \"NORDERS\" \"TS\" [reference]\n");
    return 2;
  }
  const ref::PointSet s = data_set(argv[1]);
  for (const std::string& m : words(argv[2])) {
    for (const std::string& t : words(argv[3])) survey(s, std::stoi(m), t, argc == 5);
  }
  return 0;
}
