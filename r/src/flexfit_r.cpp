// flexfit_r.cpp - the R package's compiled part: the library's smooth and the reading of a
// results file, as R vectors; nothing computed here. A failure comes back as a list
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
#include "plot/plot_error.h"
#include "plot/results_file.h"

namespace {

// The library's message in R's terms: it counts observations from 0, R from 1 ("x[3] is not
// finite" names R's x[4]), and R's missing value is NA.
std::string in_r_terms(const std::string& message) {
  static const std::regex indexed(R"(^(x|y|weights)\[([0-9]+)\])");
  std::string text = message;
  std::smatch m;
  if (std::regex_search(message, m, indexed)) {
    const unsigned long long i = std::stoull(m[2].str());
    text = m[1].str() + "[" + std::to_string(i + 1) + "]" + m.suffix().str();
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

// The fit kept with the R object, for predict.
using FitPointer = Rcpp::XPtr<flexfit::Fit>;

}  // namespace

// The arguments are checked on the R side for their R types and lengths; the library checks
// their values. t and weights: length 0 for none.
// [[Rcpp::export(.smooth)]]
Rcpp::List smooth(Rcpp::NumericVector x, Rcpp::NumericVector y, int derivative,
                  std::string method, double spar, double df, int norder, Rcpp::NumericVector t,
                  Rcpp::NumericVector weights) {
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
  auto fit = std::make_unique<flexfit::Fit>();
  try {
    *fit = flexfit::smooth(xs, ys, o);
  } catch (const flexfit::Error& e) {
    const bool argument = e.kind() == flexfit::Error::Kind::argument;
    return failure(argument ? "argument" : "fit", in_r_terms(e.what()));
  } catch (const std::bad_alloc&) {
    return failure("fit", "not enough memory for the fit");
  }
  const flexfit::Fit& f = *fit;
  const bool limits = o.t.has_value();
  Rcpp::List out = Rcpp::List::create(
      Rcpp::Named("x") = numeric_of(f.x), Rcpp::Named("y") = numeric_of(f.y),
      Rcpp::Named("counts") = numeric_of(f.counts), Rcpp::Named("fitted") = numeric_of(f.fitted),
      Rcpp::Named("leverages") = numeric_of(f.leverages),
      Rcpp::Named("estimate") = numeric_of(f.estimate),
      Rcpp::Named("lower") = limits ? Rcpp::RObject(numeric_of(f.lower)) : Rcpp::RObject(),
      Rcpp::Named("upper") = limits ? Rcpp::RObject(numeric_of(f.upper)) : Rcpp::RObject(),
      Rcpp::Named("df") = f.df, Rcpp::Named("spar") = f.spar, Rcpp::Named("gcv") = f.gcv,
      Rcpp::Named("cv") = f.cv, Rcpp::Named("residual_df") = f.residual_df,
      Rcpp::Named("norder") = f.norder, Rcpp::Named("derivative") = f.derivative);
  out["pointer"] = FitPointer(fit.release(), true);
  return out;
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

// Whether the object's pointer still holds its fit (not after the object was saved and read).
// [[Rcpp::export(.holds_fit)]]
bool holds_fit(SEXP pointer) {
  return TYPEOF(pointer) == EXTPTRSXP && R_ExternalPtrAddr(pointer) != nullptr;
}
