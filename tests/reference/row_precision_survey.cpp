// row_precision_survey.cpp - the interval step's rows in double, double-double and wide: the
// evidence behind the precision each row is formed in.
//
// For each data set, NORDER and search variable t (or the GCV fit's SPAR), it forms every row of
// the operator in double and, on the rows whose double bound fails (the ones formed again in a
// wider type), in double-double and in wide, and prints one line:
//   set n norder t spar | rows failing double | V dd, V double | op dd | ratio | gate
// V: the largest relative error of V(j) against wide over those rows; op dd: the largest error
// of an entry of the dd row against the wide row, on the scale of the vector smoothed; ratio:
// the largest scale over largest result (how much the row cancels); gate: for a bound on the dd
// row's error (kDdError times scale over largest result, on sqrt(V)) of 1e-7 and of 5e-10, how
// many of those rows it keeps in dd and the largest V dd error among them. -1 where nothing
// fails.
// With a fourth argument `reference` it adds, after a second bar, the largest relative errors of
// V(j) in wide and in dd over the same rows against the chain at 505 bits, and how far the chain
// at 405 bits is from it (n^2 work at those precisions: for small sets).
// Run: row_precision_survey SET "NORDERS" "TS" [reference], SET one of bench1000 (the benchmarks'
// data) or SEED:OBSERVATIONS (realistic_data.h), TS numbers or gcv, e.g.
//   row_precision_survey 22:120 "4 6 8 10" "2.5 4 6 gcv"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "accuracy_check.h"
#include "bench_data.h"
#include "derivatives/conflimits_storage.h"
#include "derivatives/operator_rows.h"
#include "realistic_data.h"
#include "smoother/double_double.h"
#include "smoother/wide_float.h"

namespace {

namespace ref = flexfit::reference;
namespace dv = flexfit::derivatives;
namespace sm = flexfit::smoother;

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
  return ref::realistic_data(std::stoull(name.substr(0, colon)), std::stoi(name.substr(colon + 1)));
}

// The areas of one precision.
template <class F>
struct Areas {
  Areas(int n, int m)
      : smoother(sm::state_space_smoother_size(n, m)),
        smoother_scratch(sm::state_space_prepare_work_size(n, m)),
        apply_scratch(sm::state_space_apply_work_size(n, m)),
        estimate(dv::estimate_operator_size(n, m)),
        row(static_cast<std::size_t>(n)),
        result(static_cast<std::size_t>(n)),
        intervals(static_cast<std::size_t>(n)) {}
  std::vector<F> smoother, smoother_scratch, apply_scratch, estimate, row, result;
  std::vector<int> intervals;
  dv::Operators<F> ops;
  bool form(const ref::PointSet& s, int m, double spar) {
    return dv::form<F>(ops, s.x, spar, s.n(), m, s.w, smoother, smoother_scratch, estimate,
                       intervals);
  }
  // Row j; returns V(j), leaves the scale and the largest result.
  F row_of(const ref::PointSet& s, int j, int m, double spar, F& scale, F& largest) {
    scale = dv::operator_row<F>(ops, j, s.n(), m, s.w, row, result, apply_scratch, largest);
    return dv::row_sum<F>(result, s.w, s.n());
  }
};

// A bound on the operator's error in dd, on the scale of the vector smoothed: a few times the
// largest measured by this survey.
double kDdError(int m) {
  return m <= 6 ? 1e-29 : 3e-27;
}

double relative(double a, double b) {
  return std::abs(a - b) / std::abs(b);
}

void survey(const ref::PointSet& s, int m, const std::string& t_text, bool reference) {
  const int n = s.n();
  const double spar = t_text == "gcv" ? ref::analyse(s, m, 3, 0.0, n - 2.0).spar
                                      : ref::spar_at(s, m, std::stod(t_text));
  Areas<double> narrow(n, m);
  Areas<sm::dd> middle(n, m);
  Areas<sm::wide> broad(n, m);
  if (!narrow.form(s, m, spar) || !middle.form(s, m, spar) || !broad.form(s, m, spar)) {
    std::printf("%s %d %d %s %.6e | operators not formed\n", s.label.c_str(), n, m, t_text.c_str(),
                spar);
    return;
  }
  std::vector<ref::Real500> exact;
  std::vector<ref::Real400> fair;
  if (reference) {
    int ier = 0, ier400 = 0;
    exact = ref::column_variances_at<ref::Real500>(s.x, s.w, m, spar, ier);
    fair = ref::column_variances_at<ref::Real400>(s.x, s.w, m, spar, ier400);
    if (ier != 0 || ier400 != 0) {
      std::printf("%s %d %d %s %.6e | reference failed\n", s.label.c_str(), n, m, t_text.c_str(),
                  spar);
      return;
    }
  }
  double wide_exact = -1, dd_exact = -1, fair_exact = -1;
  const double gates[2] = {1e-7, 5e-10};
  int kept[2] = {0, 0};
  double kept_error[2] = {-1, -1};
  int failing = 0;
  double v_dd = -1, v_double = -1, op_dd = -1, ratio = -1;
  for (int j = 0; j < n; ++j) {
    double scale = 0, largest = 0;
    const double v = narrow.row_of(s, j, m, spar, scale, largest);
    if (dv::row_within_tolerance<double>(scale, largest, m)) continue;
    ++failing;
    sm::dd scale_dd = 0, largest_dd = 0;
    sm::wide scale_w = 0, largest_w = 0;
    const double vd = static_cast<double>(middle.row_of(s, j, m, spar, scale_dd, largest_dd));
    const double vw = static_cast<double>(broad.row_of(s, j, m, spar, scale_w, largest_w));
    if (reference) {
      const ref::Real500 e = exact[static_cast<std::size_t>(j)];
      wide_exact = std::max(wide_exact, static_cast<double>(abs(ref::Real500(vw) - e) / e));
      dd_exact = std::max(dd_exact, static_cast<double>(abs(ref::Real500(vd) - e) / e));
      fair_exact = std::max(
          fair_exact,
          static_cast<double>(abs(ref::Real500(fair[static_cast<std::size_t>(j)]) - e) / e));
    }
    v_dd = std::max(v_dd, relative(vd, vw));
    for (int g = 0; g < 2; ++g) {
      if (kDdError(m) * static_cast<double>(scale_dd) <=
          gates[g] * static_cast<double>(largest_dd)) {
        ++kept[g];
        kept_error[g] = std::max(kept_error[g], relative(vd, vw));
      }
    }
    v_double = std::max(v_double, relative(v, vw));
    ratio = std::max(ratio, static_cast<double>(scale_w / largest_w));
    for (int i = 0; i < n; ++i) {
      const sm::wide d = static_cast<sm::wide>(middle.row[i].hi) +
                         static_cast<sm::wide>(middle.row[i].lo) - broad.row[i];
      // The error of the smoothed entry w a, on the scale of w z.
      op_dd = std::max(op_dd, static_cast<double>(sm::abs(d) * s.w[i] / scale_w));
    }
  }
  std::printf("%s %d %d %s %.6e | %d | %.3e %.3e | %.3e | %.3e", s.label.c_str(), n, m,
              t_text.c_str(), spar, failing, v_dd, v_double, op_dd, ratio);
  std::printf(" | %d %.3e %d %.3e", kept[0], kept_error[0], kept[1], kept_error[1]);
  if (reference) std::printf(" | %.3e %.3e %.3e", wide_exact, dd_exact, fair_exact);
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
