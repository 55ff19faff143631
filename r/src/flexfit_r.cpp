// flexfit_r.cpp - the R package's compiled part: the library's smooth and evaluate and the
// reading of a results file, as R vectors; nothing computed here. A failure comes back as a list
// (error = kind, message = the library's text) for the R side to signal as a condition, so that
// no R error unwinds through C++ frames.
#include <Rcpp.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flexfit/flexfit.h"
#include "plot/reading/plot_error.h"
#include "plot/reading/results_file.h"

namespace {

// The library's message in R's terms: it counts observations from 0, R from 1 ("x[3] is not
// finite" names R's x[4]), and R's missing value is NA.
std::string in_r_terms(const std::string& message) {
  static const std::regex indexed(R"(^(x|y|weights|at)\[([0-9]+)\])");
  std::string text = message;
  std::smatch m;
  if (std::regex_search(message, m, indexed)) {
    const unsigned long long i = std::stoull(m[2].str());
    const std::string name = m[1].str() == "at" ? "x" : m[1].str();  // predict's x
    text = name + "[" + std::to_string(i + 1) + "]" + m.suffix().str();
  }
  const std::string nan_note = "(a missing value is NaN)";
  if (const std::size_t at = text.find(nan_note); at != std::string::npos) {
    text.replace(at, nan_note.size(), "(a missing value is NA)");
  }
  return text;
}

Rcpp::List failure(const char* kind, const std::string& message) {
  return Rcpp::List::create(Rcpp::Named("error") = kind, Rcpp::Named("message") = message);
}

Rcpp::NumericVector numeric_of(const std::vector<double>& v) {
  return Rcpp::NumericVector(v.begin(), v.end());
}

flexfit::Method method_of(const std::string& name) {
  if (name == "spar") return flexfit::Method::spar;
  if (name == "df") return flexfit::Method::df;
  if (name == "cv") return flexfit::Method::cv;
  return flexfit::Method::gcv;
}

// How the search ended, and the criterion's other local minima as a data frame, lowest first.
Rcpp::List search_of(const flexfit::Search& search) {
  const R_xlen_t n = static_cast<R_xlen_t>(search.other_minima.size());
  Rcpp::NumericVector df(n), criterion(n), spar(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    const flexfit::Minimum& m = search.other_minima[static_cast<std::size_t>(i)];
    df[i] = m.df;
    criterion[i] = m.criterion;
    spar[i] = m.spar;
  }
  return Rcpp::List::create(Rcpp::Named("end") = flexfit::search_end_name(search.end),
                            Rcpp::Named("other_minima") = Rcpp::DataFrame::create(
                                Rcpp::Named("df") = df, Rcpp::Named("criterion") = criterion,
                                Rcpp::Named("spar") = spar));
}

std::vector<double> doubles_of(const Rcpp::NumericVector& v) {
  return std::vector<double>(v.begin(), v.end());
}

}  // namespace

// The arguments are checked on the R side for their R types and lengths; the library checks
// their values. t and weights: length 0 for none.
// [[Rcpp::export(.smooth)]]
Rcpp::List smooth(Rcpp::NumericVector x, Rcpp::NumericVector y, int derivative, std::string method,
                  double spar, double df, int norder, Rcpp::NumericVector t,
                  Rcpp::NumericVector weights, std::string estimate) {
  const std::vector<double> xs(x.begin(), x.end());
  const std::vector<double> ys(y.begin(), y.end());
  const std::vector<double> ws(weights.begin(), weights.end());
  flexfit::Options o;
  o.derivative = derivative;
  o.norder = norder;
  o.method = method_of(method);
  o.spar = spar;
  o.df = df;
  if (t.size() == 1) o.t = t[0];
  o.weights = ws;
  o.estimate = estimate == "spline" ? flexfit::Estimate::spline : flexfit::Estimate::interpolant;
  flexfit::Fit f;
  try {
    f = flexfit::smooth(xs, ys, o);
  } catch (const flexfit::Error& e) {
    const bool argument = e.kind() == flexfit::Error::Kind::argument;
    return failure(argument ? "argument" : "fit", in_r_terms(e.what()));
  } catch (const std::bad_alloc&) {
    return failure("fit", "not enough memory for the fit");
  }
  const bool limits = o.t.has_value();
  const auto limit = [&](const std::vector<double>& v) {
    return limits ? Rcpp::RObject(numeric_of(v)) : Rcpp::RObject();
  };
  Rcpp::List out = Rcpp::List::create(
      Rcpp::Named("x") = numeric_of(f.x), Rcpp::Named("y") = numeric_of(f.y),
      Rcpp::Named("counts") = numeric_of(f.counts), Rcpp::Named("fitted") = numeric_of(f.fitted),
      Rcpp::Named("leverages") = numeric_of(f.leverages),
      Rcpp::Named("estimate") = numeric_of(f.estimate), Rcpp::Named("se") = limit(f.se),
      Rcpp::Named("lower") = limit(f.lower), Rcpp::Named("upper") = limit(f.upper),
      Rcpp::Named("df") = f.df, Rcpp::Named("spar") = f.spar, Rcpp::Named("gcv") = f.gcv,
      Rcpp::Named("cv") = f.cv, Rcpp::Named("residual_df") = f.residual_df,
      Rcpp::Named("norder") = f.norder, Rcpp::Named("derivative") = f.derivative);
  // What predict needs besides the above, to make the library's Fit again.
  out["variance_factors"] = numeric_of(f.variance_factors);
  out["spline_spar"] = f.spline_spar;
  out["search"] = search_of(f.search);
  return out;
}

// The library's evaluate on the fit an R object holds (its fields as smooth returned them).
// [[Rcpp::export(.evaluate)]]
Rcpp::List evaluate(Rcpp::List object, Rcpp::NumericVector at, int derivative,
                    Rcpp::NumericVector t, std::string band, std::string variance) {
  flexfit::Fit f;
  f.x = doubles_of(object["x"]);
  f.y = doubles_of(object["y"]);
  f.fitted = doubles_of(object["fitted"]);
  f.variance_factors = doubles_of(object["variance_factors"]);
  f.spline_spar = Rcpp::as<double>(object["spline_spar"]);
  f.cv = Rcpp::as<double>(object["cv"]);
  f.residual_df = Rcpp::as<double>(object["residual_df"]);
  f.norder = Rcpp::as<int>(object["norder"]);
  f.derivative = Rcpp::as<int>(object["derivative"]);
  flexfit::EvaluateOptions o;
  o.derivative = derivative;
  if (t.size() == 1) o.t = t[0];
  o.band = band == "bayesian" ? flexfit::Band::bayesian : flexfit::Band::sampling;
  o.variance = variance == "residual" ? flexfit::Variance::residual : flexfit::Variance::cv;
  const std::vector<double> points = doubles_of(at);
  flexfit::Evaluation e;
  try {
    e = flexfit::evaluate(f, points, o);
  } catch (const flexfit::Error& error) {
    const bool argument = error.kind() == flexfit::Error::Kind::argument;
    return failure(argument ? "argument" : "fit", in_r_terms(error.what()));
  } catch (const std::bad_alloc&) {
    return failure("fit", "not enough memory for the evaluation");
  }
  return Rcpp::List::create(
      Rcpp::Named("x") = numeric_of(e.x), Rcpp::Named("estimate") = numeric_of(e.estimate),
      Rcpp::Named("se") = numeric_of(e.se), Rcpp::Named("lower") = numeric_of(e.lower),
      Rcpp::Named("upper") = numeric_of(e.upper));
}

// The results file's whole text (bytes as read) by the rules flexfit-plot reads it with: a list
// of columns named by its header, or a failure.
// [[Rcpp::export(.read_results)]]
Rcpp::List read_results(Rcpp::RawVector bytes, std::string name) {
  const std::string_view text(reinterpret_cast<const char*>(RAW(bytes)),
                              static_cast<std::size_t>(bytes.size()));
  flexfit::plot::ResultsTable table;
  try {
    table = flexfit::plot::parse_results_lines(text, name);
  } catch (const flexfit::plot::PlotError& e) {
    return failure("results", e.what());
  }
  const bool curve = table.layout == flexfit::plot::ResultsLayout::curve;
  const R_xlen_t n = static_cast<R_xlen_t>(table.rows.size());
  Rcpp::NumericVector x(n), y(n), estimate(n), lower(n), upper(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    const flexfit::plot::ResultsRow& r = table.rows[static_cast<std::size_t>(i)];
    x[i] = r.x;
    y[i] = r.y;
    estimate[i] = r.estimate;
    lower[i] = r.lower;
    upper[i] = r.upper;
  }
  if (curve) {
    return Rcpp::List::create(Rcpp::Named("X") = x, Rcpp::Named("Y") = y,
                              Rcpp::Named("PRED") = estimate, Rcpp::Named("LOWER") = lower,
                              Rcpp::Named("UPPER") = upper);
  }
  return Rcpp::List::create(Rcpp::Named("X") = x, Rcpp::Named("DERIV") = estimate,
                            Rcpp::Named("LOWER") = lower, Rcpp::Named("UPPER") = upper);
}

// [[Rcpp::export(.version)]]
std::string version() {
  return flexfit::version();
}
