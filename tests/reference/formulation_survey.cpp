// formulation_survey.cpp - measures each formulation of the fit against the high-precision
// reference, over t, NORDER and random data sets: the evidence behind the choice of formulation.
//
// For each data set (realistic_data.h), NORDER and search variable t it fits at
// SPAR = r * exp(K (6t - 2)) with every formulation named on the command line and with the
// reference (Real for t <= 3, else Real500), and prints one line per formulation:
//   seed n norder t formulation | ier | fit lev df gcv cv deriv
// Errors: fitted values and derivative estimates relative to their largest reference magnitude,
// leverages absolute, DF, GCV and CV relative; -1 where a fit failed.
// Run: formulation_survey FIRST_SEED COUNT OBSERVATIONS "NORDERS" "TS" "FORMULATIONS", e.g.
//   formulation_survey 1 20 300 "2 4 6 10" "0 0.5 1 1.5" "reinsch reinsch_apart"
// OBSERVATIONS sineN takes sine_trend_data(seed, N) in place of realistic_data(seed, N).
// The formulations: reinsch, reinsch_apart and state_space in double (the derivative step in
// double); ss_wide, ss_mpfr160, ss_mpfr192 and ss_deep, the state-space fit with the
// derivative step continuing in wide, in MPFR at 160 and 192 bits and in deep; ss_exact_step,
// the same at 512 bits with its constants as they are (sums of three doubles, about 159 bits),
// so that little but the constants' rounding shows; program, SMOOTH and FITDERIV as the program
// calls them. With TS = "search" it runs the program's GCV and CV searches instead and prints, for
// each,
//   seed n norder method | ier t df
// t being the search variable of the returned fit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "derivatives/estimates/fitderiv.h"
#include "numeric/deep_float.h"
#include "realistic_data.h"
#include "reference_chain.h"
#include "smoother/smooth.h"

namespace {

namespace ref = flexfit::reference;
namespace sm = flexfit::smoother;

struct Outcome {
  std::vector<double> fitted, leverages, deriv;
  double gcv = 0, cv = 0, df = 0, spar = 0;
  int ier = 0;
  bool derived = false;  // deriv already holds the formulation's own derivative step
};

// The double Reinsch fit, the program's own arithmetic (Apart false) or with the residuals kept
// apart from the fitted values (Apart true).
template <bool Apart>
Outcome reinsch_double(const ref::PointSet& s, int m, double spar) {
  const int n = s.n();
  Outcome o;
  o.fitted.assign(s.x.size(), 0.0);
  o.leverages.assign(s.x.size(), 0.0);
  std::vector<double> work(static_cast<std::size_t>(sm::smooth_work_size(n, m)));
  const bool equal = sm::exactly_equal_spacing(n, s.x);
  sm::ROUGHBAND<double>(n, n - m, m, s.x, work, equal);
  sm::PENALBAND<double>(n, m, s.x, s.w, work, equal);
  sm::tabulate_coefficients<double>(n, m, s.x, sm::coefficient_region<double>(work, n, m));
  sm::SMOOTHFIT<double, Apart>(n, 1, m, s.x, s.w, s.y, o.fitted, o.leverages, o.gcv, o.cv, o.df,
                               spar, work, o.ier);
  return o;
}

// The state-space fit in double.
Outcome state_space_double(const ref::PointSet& s, int m, double spar) {
  const int n = s.n();
  Outcome o;
  o.fitted.assign(s.x.size(), 0.0);
  o.leverages.assign(s.x.size(), 0.0);
  std::vector<double> work(sm::state_space_work_size(n, 1, m));
  sm::state_space_fit<double>(n, 1, m, s.x, s.w, s.y, spar, o.fitted, o.leverages, o.gcv, o.cv,
                              o.df, work, o.ier);
  return o;
}

// The state-space fit in F, the derivative step continuing from it in F, both rounded to double
// only at the end.
template <class F>
Outcome state_space_continued(const ref::PointSet& s, int m, double spar) {
  const int n = s.n();
  Outcome o;
  std::vector<F> fitted(s.x.size()), leverages(s.x.size()),
      work(std::max(sm::state_space_work_size(n, 1, m),
                    flexfit::derivatives::fitderiv_work_size(n, m)));
  F gcv = 0, cv = 0, df = 0;
  sm::state_space_fit<F>(n, 1, m, s.x, s.w, s.y, spar, fitted, leverages, gcv, cv, df, work, o.ier);
  const auto narrow = [](const std::vector<F>& v) {
    std::vector<double> d(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) d[i] = static_cast<double>(v[i]);
    return d;
  };
  o.fitted = narrow(fitted);
  o.leverages = narrow(leverages);
  o.gcv = static_cast<double>(gcv);
  o.cv = static_cast<double>(cv);
  o.df = static_cast<double>(df);
  if (o.ier != 0) return o;
  o.deriv.assign(s.x.size(), 0.0);
  int dier = 0;
  flexfit::derivatives::FITDERIV<F, double>(n, n, 1, m, m - 2, s.x, std::span<const F>(fitted), s.x,
                                            o.deriv, work, dier);
  o.derived = dier == 0;
  return o;
}

// SMOOTH as the program calls it, method 1, then the program's derivative step (continuing in
// wide where SMOOTH made its fit in wide).
Outcome program(const ref::PointSet& s, int m, double spar) {
  const int n = s.n();
  Outcome o;
  o.fitted.assign(s.x.size(), 0.0);
  o.leverages.assign(s.x.size(), 0.0);
  o.deriv.assign(s.x.size(), 0.0);
  std::vector<double> work(
      std::max(sm::smooth_work_size(n, m), flexfit::derivatives::fitderiv_work_size(n, m)));
  std::vector<double> state(sm::state_space_work_size(n, 1, m));
  std::vector<sm::wide> area(flexfit::derivatives::fitderiv_wide_size(n, m, 1));
  std::vector<sm::deep> deep_area(sm::smooth_deep_size(n, m, 1));
  sm::WideMark mark{};
  double sp = spar;
  sm::SMOOTH(n, 1, m, s.x, s.w, s.y, o.fitted, o.leverages, o.gcv, o.cv, o.df, sp, n, work, 1, 0,
             o.ier, sm::SmoothArea{state, area, deep_area, mark});
  int dier = 0;
  flexfit::derivatives::FITDERIV(n, n, 1, m, m - 2, s.x, o.fitted, s.x, o.deriv, work, dier, area,
                                 deep_area, mark);
  o.derived = dier == 0;
  return o;
}

// The program's search (method 3 or 4 from the default start).
Outcome program_search(const ref::PointSet& s, int m, int method) {
  const int n = s.n();
  Outcome o;
  o.fitted.assign(s.x.size(), 0.0);
  o.leverages.assign(s.x.size(), 0.0);
  std::vector<double> work(sm::smooth_work_size(n, m)), state(sm::state_space_work_size(n, 1, m));
  std::vector<sm::wide> area(sm::smooth_wide_size(n, m, 1));
  std::vector<sm::deep> deep_area(sm::smooth_deep_size(n, m, 1));
  sm::WideMark mark{};
  double sp = 0;
  o.df = n - 2.0;
  sm::SMOOTH(n, 1, m, s.x, s.w, s.y, o.fitted, o.leverages, o.gcv, o.cv, o.df, sp, n, work, method,
             0, o.ier, sm::SmoothArea{state, area, deep_area, mark});
  o.spar = sp;
  return o;
}

void math_t_print(long seed, int n, int m, int method, const Outcome& o, double scale) {
  flexfit::math::Fault fault = flexfit::math::Fault::none;
  const double t = o.ier == 0 ? sm::search_variable_of(o.spar, scale, fault) : -1.0;
  std::printf("%ld %d %d %d | %d %.6f %.8g\n", seed, n, m, method, o.ier, t, o.df);
  std::fflush(stdout);
}

using Formulation = std::function<Outcome(const ref::PointSet&, int, double)>;

const std::map<std::string, Formulation>& formulations() {
  static const std::map<std::string, Formulation> all = {
      {"reinsch", reinsch_double<false>},
      {"reinsch_apart", reinsch_double<true>},
      {"state_space", state_space_double},
      {"program", program},
      {"ss_wide", state_space_continued<sm::wide>},
      {"ss_mpfr160", state_space_continued<sm::FixedMpfr<160>>},
      {"ss_mpfr192", state_space_continued<sm::FixedMpfr<192>>},
      {"ss_deep", state_space_continued<sm::deep>},
      {"ss_exact_step", state_space_continued<sm::FixedMpfr<512>>},
  };
  return all;
}

std::vector<std::string> words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> v;
  for (std::string a; in >> a;) v.push_back(a);
  return v;
}

template <class R>
double relative(double value, const R& r) {
  const R diff = abs(R(value) - r);
  if (r == 0) return static_cast<double>(diff);
  return static_cast<double>(diff / abs(r));
}

template <class R>
double relative_to_largest(const std::vector<double>& v, const std::vector<R>& r) {
  R big = 0, worst = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    big = std::max(big, R(abs(r[i])));
    worst = std::max(worst, R(abs(R(v[i]) - r[i])));
  }
  return big == 0 ? static_cast<double>(worst) : static_cast<double>(worst / big);
}

template <class R>
void survey_one(const ref::PointSet& s, long seed, int m, double t, double scale,
                const std::vector<std::string>& names) {
  const int n = s.n();
  const double spar = scale * std::exp(sm::kSparRate * (6 * t - 2));
  const ref::FitOf<R> r = ref::smooth_at<R>(s.x, s.w, s.y, m, 1, spar, 0);
  int rier = r.ier;
  std::vector<R> rderiv;
  if (rier == 0) rderiv = ref::derivative_at<R>(s.x, r.fitted, m, m - 2, rier);
  for (const std::string& name : names) {
    Outcome o = formulations().at(name)(s, m, spar);
    double e[6] = {-1, -1, -1, -1, -1, -1};
    if (o.ier == 0 && rier == 0) {
      int dier = 0;
      if (!o.derived) {
        o.deriv.assign(s.x.size(), 0.0);
        std::vector<double> work(
            static_cast<std::size_t>(flexfit::derivatives::fitderiv_work_size(n, m)));
        flexfit::derivatives::FITDERIV<double>(n, n, 1, m, m - 2, s.x, o.fitted, s.x, o.deriv, work,
                                               dier);
      }
      e[0] = relative_to_largest(o.fitted, r.fitted);
      e[1] = 0;
      for (int i = 0; i < n; ++i)
        e[1] = std::max(e[1], static_cast<double>(abs(R(o.leverages[i]) - r.leverages[i])));
      e[2] = relative(o.df, r.df);
      e[3] = relative(o.gcv, r.gcv);
      e[4] = relative(o.cv, r.cv);
      e[5] = dier == 0 ? relative_to_largest(o.deriv, rderiv) : -1;
    }
    std::printf("%ld %d %d %.4f %s | %d | %.3g %.3g %.3g %.3g %.3g %.3g\n", seed, n, m, t,
                name.c_str(), o.ier, e[0], e[1], e[2], e[3], e[4], e[5]);
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr,
                 "usage: formulation_survey FIRST_SEED COUNT OBSERVATIONS NORDERS TS "
                 "FORMULATIONS\n");
    return 2;
  }
  const long first = std::atol(argv[1]);
  const long count = std::atol(argv[2]);
  const std::vector<std::string> orders = words(argv[4]), ts = words(argv[5]),
                                 names = words(argv[6]);
  for (const std::string& name : names) {
    if (!formulations().count(name)) {
      std::fprintf(stderr, "unknown formulation %s\n", name.c_str());
      return 2;
    }
  }
  const std::string set_text = argv[3];
  const bool sine = set_text.rfind("sine", 0) == 0;
  const int observations = std::atoi(set_text.c_str() + (sine ? 4 : 0));
  for (long seed = first; seed < first + count; ++seed) {
    const ref::PointSet s =
        sine ? ref::sine_trend_data(static_cast<std::uint64_t>(seed), observations)
             : ref::realistic_data(static_cast<std::uint64_t>(seed), observations);
    const int n = s.n();
    for (const std::string& order : orders) {
      const int m = std::stoi(order);
      if (n <= 2 * m + 1) continue;
      std::vector<double> work(static_cast<std::size_t>(sm::smooth_work_size(n, m)));
      sm::ROUGHBAND<double>(n, n - m, m, s.x, work, sm::exactly_equal_spacing(n, s.x));
      sm::PENALBAND<double>(n, m, s.x, s.w, work, sm::exactly_equal_spacing(n, s.x));
      const double scale = sm::spar_scale<double>(n, m, std::span<const double>(work));
      if (ts.size() == 1 && ts[0] == "search") {
        for (int method = 3; method <= 4; ++method) {
          Outcome o = program_search(s, m, method);
          math_t_print(seed, n, m, method, o, scale);
        }
        continue;
      }
      for (const std::string& tt : ts) {
        const double t = std::stod(tt);
        if (t <= 3) {
          survey_one<ref::Real>(s, seed, m, t, scale, names);
        } else {
          survey_one<ref::Real500>(s, seed, m, t, scale, names);
        }
      }
    }
  }
  return 0;
}
