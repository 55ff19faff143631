// flexfit_module.cpp - the Python module flexfit: the library's smooth and evaluate and the
// reading of a results file, as numpy arrays, with Python's errors; nothing computed here.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "flexfit/flexfit.h"
#include "plot/reading/plot_error.h"
#include "plot/reading/results_file.h"

namespace py = pybind11;

namespace {

// Registration turns off pybind11's generated signatures, so the first line of this text is the
// signature that help() shows. Its defaults are written by hand and must be kept equal to those
// given with py::arg for smooth at the end of the file.
const char* const kSmoothDoc =
    R"(smooth(x, y, *, derivative=0, method="gcv", spar=None, df=None, norder=None, t=None, weights=None, estimate="interpolant")

Fits a penalized smoothing spline of y on x and estimates the curve, or one of its derivatives,
at every distinct x, optionally with pointwise confidence limits: the computation of the flexfit
program, whose results file it reproduces bit for bit.

x, y     array-likes of numbers of one length (lists, numpy arrays of any float or int dtype,
         views). Every x finite, in any order; a NaN y is a missing value, left out. Observations
         with equal x are merged into one point holding their (weighted) mean y.
derivative
         0 for the curve itself, up to norder - 1 (up to 8 with the default norder).
method   "spar": SPAR given by spar= (0 interpolates); "df": SPAR chosen so that the fit has the
         equivalent degrees of freedom df=; "gcv" or "cv": SPAR minimising the generalized or
         the ordinary cross-validation criterion. For "df", "gcv" and "cv" a positive spar= is
         where the search starts (the program starts from the previous analysis's SPAR).
spar, df numbers, as method says; df= is for method "df" only.
norder   penalty order m, 2 to 10 (the spline has degree 2m - 1; 2 is the cubic smoothing
         spline); None: derivative + 2, the program's choice. The penalty is
         SPAR * integral of the squared m-th derivative / ((m - 1)!)^2, so for norder 2 SPAR is
         the lam of scipy.interpolate.make_smoothing_spline with w= the weights.
t        None, or the multiple of the standard error for the limits (finite, >= 0), such as
         the two-sided t quantile for residual_df degrees of freedom. With the interpolant's
         estimate they need norder = derivative + 2 and take time quadratic in the number of
         points; with the spline's, any derivative below norder, in linear time.
weights  None, or precision weights, one per observation, positive and finite.
estimate "interpolant" (the program's estimate): the derivative of the spline of order norder
         through the fitted values; "spline": the fitted smoothing spline's own derivative, with
         limits of the sampling kind and sigma^2 = cv (see Fit.evaluate for the others). Both
         give the fitted values bit for bit at derivative 0.

x, y and weights may be numpy.ma masked arrays: a masked y is a missing value; masked x or
weights are refused. Numbers may be Python or numpy numbers, fractions.Fraction or
decimal.Decimal, in the arrays and in spar, df and t alike.

Returns a Fit with numpy float64 arrays x (the distinct abscissae, ascending), y (the mean
response at each), counts (observations merged into each), fitted, leverages, estimate (the
derivative asked for; the fitted curve for 0), se (its standard errors), lower and upper
(estimate -/+ t se; these three None without t), floats df, spar, gcv, cv (the variance
estimate of an observation of weight 1), residual_df (observations - df), ints norder and
derivative, and the method evaluate (help(flexfit.Fit.evaluate)).
And search, how the search for spar ended: search.end is "none" (method "spar"), "minimum" (a
local minimum of the criterion; for method "df", where DF meets the target), "interpolation"
(the criterion lowest at the interpolating end: the fit nearest it, DF within 1e-6 n of n) or
"polynomial" (lowest at the polynomial end, DF within 1e-6 norder of norder); search.other_minima
lists the criterion's other local minima as (df, criterion, spar) tuples, lowest criterion first
(the criterion: (df target - DF)^2, GCV or CV).

Raises ValueError for arguments that break these rules (the message names the argument and the
first offending index) and RuntimeError for a fit the smoother refuses (its message, such as
"Nobs < 2*NORDER + 1") or one that meets a domain failure, such as results beyond the range
of doubles. The inputs are never modified, and other Python threads run while it computes.
Ctrl-C stops a long call within a fraction of a second with KeyboardInterrupt.)";

// The signature line is kept by hand too: its defaults must match the py::arg values where
// evaluate is bound to the Fit class.
const char* const kEvaluateDoc =
    R"(evaluate(at, *, derivative=None, t=None, band="sampling", variance="cv")

The fitted smoothing spline itself (whatever the fit's estimate) and its derivatives at any
points: between the data the piecewise polynomial of degree 2 norder - 1 that the fit is,
beyond the ends its natural extension, a polynomial of degree norder - 1.

at       an array-like of finite numbers, in any order (they are kept in it, repeats too).
derivative
         0 to norder - 1; None: the fit's own derivative.
t        None, or the multiple of the standard error for the limits (finite, >= 0).
band     "sampling": the variance of the estimate due to the observations' noise (the meaning
         of the program's limits); "bayesian": the posterior variance of the spline's prior,
         whose coverage averaged over the points is near nominal, as it covers the smoothing's
         bias on average too. Beyond the data's ends the first grows as the extrapolated
         polynomial's, the second as the prior's posterior there.
variance "cv": sigma^2 is the fit's cv (the program's choice); "residual": the residual
         variance, the weighted sum of squared residuals over (observations - df).

Returns an Evaluation with numpy float64 arrays x (at, as given), estimate, se, lower and upper
(estimate -/+ t se; these three None without t), and int derivative. The time is linear in the
number of data points and of points asked for. Raises ValueError for arguments out of these
rules, naming the argument, and RuntimeError for a fit at SPAR 0 (the data themselves, with no
spline to evaluate) or values beyond double's range.)";

// The size limit quoted in this text is enforced in read_results through kMaxResultsFileBytes, so
// the two have to change together.
const char* const kReadResultsDoc = R"(read_results(path)

Reads a results file of the flexfit program by its own rules (the header names the columns;
fields of 24 columns, D or E exponents, nan) and returns a dict of numpy float64 arrays named
by the header: X, Y, PRED, LOWER, UPPER for the curve, X, DERIV, LOWER, UPPER for a derivative.
Raises OSError when the file cannot be read and ValueError when it is no results file (one
larger than 1 MiB is refused without being read further).)";

// How the search for spar ended.
struct PySearch {
  std::string end;
  // Tuples of (df, criterion, spar), kept in the order in which the library lists its minima.
  py::list other_minima;
};

// One result of smooth; the arrays are numpy arrays of their own (se, lower and upper None
// without t), so that what evaluate reads from `fit` stays as the fit left it, whatever the
// caller does with them.
struct PyFit {
  // Held as plain py::object because se, lower and upper may be None instead of an array. smooth
  // fills this struct by position, so the order of the members here is the order of its
  // initialisers: swapping two neighbours of one type would still compile and would exchange their
  // values.
  py::object x, y, counts, fitted, leverages, estimate, se, lower, upper;
  PySearch search;
  double df, spar, gcv, cv, residual_df;
  int norder, derivative;
  // What evaluate works from. smooth has moved counts, leverages and estimate out of it by the
  // time Python sees the object (se, lower and upper too when limits were asked for), so those
  // vectors must not be read through this pointer.
  std::shared_ptr<const flexfit::Fit> fit;
};

// One result of evaluate (se, lower and upper None without t).
struct PyEvaluation {
  py::object x, estimate, se, lower, upper;
  int derivative;
};

// pybind11 turns the exception into Python's ValueError. Being noreturn lets functions such as
// method_of and choice_of end in a call to it without returning a value.
[[noreturn]] void refuse(const std::string& message) {
  throw py::value_error(message);
}

// A numpy array that owns the vector's values, without copying them.
py::object numpy_of(std::vector<double>&& values) {
  // The vector moves to the heap so that its buffer outlives this call. The capsule deletes it
  // when the last array or view that refers to it is gone.
  auto* owned = new std::vector<double>(std::move(values));
  py::capsule owner(owned, [](void* p) { delete static_cast<std::vector<double>*>(p); });
  // Passing the capsule as the array's base is what makes numpy refer to the buffer; without a
  // base, this constructor would copy the values.
  return py::array_t<double>(static_cast<py::ssize_t>(owned->size()), owned->data(), owner);
}

// For vectors that the C++ fit must keep: Python receives a separate buffer, so writing to the
// array does not reach the one evaluate reads.
py::object numpy_copy(const std::vector<double>& values) {
  return numpy_of(std::vector<double>(values));
}

// What a numpy.ma masked array's masked values stand for: missing values (NaN), or a refusal.
enum class Masked { missing, refused };

// A one-dimensional array-like of numbers as doubles, copied (the caller's array stays as it is,
// whatever other threads do with it while the fit runs).
std::vector<double> doubles_of(const py::handle& value, const char* name, Masked masked) {
  const py::module_ numpy = py::module_::import("numpy");
  py::object source = py::reinterpret_borrow<py::object>(value);
  const py::module_ ma = numpy.attr("ma");
  // Masked arrays are dealt with before the plain conversion below, because numpy.asarray drops
  // the mask and would let the values hidden under it through as data.
  if (ma.attr("isMaskedArray")(value).cast<bool>()) {
    // getmaskarray gives a full array of booleans even when the masked array carries no mask at
    // all, so the any() below needs no special case.
    const py::array mask = ma.attr("getmaskarray")(value);
    if (numpy.attr("any")(mask).cast<bool>()) {
      if (masked == Masked::refused) {
        // For a mask of [False, True, True] this is 1, the first offending index as Python counts.
        const py::object first = numpy.attr("flatnonzero")(mask)[py::int_(0)];
        refuse(std::string(name) + " has masked values (the first at index " +
               std::string(py::str(first)) + "): mask y instead to leave an observation out");
      }
      try {
        // Converted to float64 before filling, since an integer array cannot hold NaN: masked
        // integers [1, --, 3] become [1.0, nan, 3.0].
        source = ma.attr("filled")(ma.attr("asarray")(value, "float64"), py::float_(NAN));
      } catch (const py::error_already_set& e) {
        refuse(std::string(name) + " is not an array of numbers: " + e.what());
      }
    } else {
      // Nothing is masked, so the underlying data are used as they are and go through the same
      // checks as an ordinary array.
      source = ma.attr("getdata")(value);
    }
  }
  py::array a;
  try {
    // Converted first without a dtype, so that the kind check below sees what the caller passed:
    // asking for float64 at once would parse a list of strings such as ["1", "2"] into numbers.
    // Only object arrays, which is what Fraction and Decimal elements give, are then converted to
    // float64 element by element.
    a = numpy.attr("asarray")(source);
    if (a.dtype().kind() == 'O') a = numpy.attr("asarray")(source, "float64");
  } catch (const py::error_already_set& e) {
    refuse(std::string(name) + " is not an array of numbers: " + e.what());
  }
  // Floats, signed and unsigned integers and booleans pass; complex numbers, strings and dates
  // have other kinds and stop here. Booleans are accepted as array elements although integer_of
  // and real_of refuse them as single arguments.
  const char kind = a.dtype().kind();
  if (kind != 'f' && kind != 'i' && kind != 'u' && kind != 'b') {
    refuse(std::string(name) + " is not an array of numbers: its dtype is " +
           std::string(py::str(a.dtype())));
  }
  // A bare number becomes an array of zero dimensions and is refused here too. An empty list is
  // one-dimensional and goes on with length 0.
  if (a.ndim() != 1) {
    refuse(std::string(name) + " must be one-dimensional, not of " + std::to_string(a.ndim()) +
           " dimensions");
  }
  // c_style asks for contiguous memory, which the pointer range in the return below relies on: a
  // strided view such as a[::2] is packed first. forcecast lets integer and wider float types
  // convert to double.
  const auto d = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(a);
  if (!d) throw py::error_already_set();
  return std::vector<double>(d.data(), d.data() + d.size());
}

// Python's bool is a subclass of int, so True has to be excluded by name or it would pass as 1.
// Testing against numbers.Integral instead of int admits numpy's integer types, while a float such
// as 2.0 is refused.
int integer_of(const py::handle& value, const char* name) {
  if (py::isinstance<py::bool_>(value) ||
      !py::isinstance(value, py::module_::import("numbers").attr("Integral"))) {
    refuse(std::string(name) + " must be an integer, not " + std::string(py::repr(value)));
  }
  // Compared as Python integers first: one beyond C's long long would not even convert.
  const py::int_ v(py::reinterpret_borrow<py::object>(value));
  // A coarse bound that only protects the conversion to int: 10**400 and -1000001 are refused
  // here, while 1000000 passes. The ranges that belong to each argument are checked later.
  if (v.attr("__abs__")().attr("__gt__")(py::int_(1000000)).cast<bool>()) {
    refuse(std::string(name) + " is out of range: " + std::string(py::repr(value)));
  }
  return v.cast<int>();
}

// A real number (decimal.Decimal too, as in x and y) as the nearest double; one beyond the
// double range, such as an integer of 400 digits, is refused.
std::optional<double> real_of(const py::handle& value, const char* name) {
  // None stays distinct from 0, which smooth needs: spar=0 is a request to interpolate, whereas a
  // missing spar is an error for method "spar".
  if (value.is_none()) return std::nullopt;
  // Decimal is named separately because Python does not register it as a numbers.Real; Fraction
  // and numpy's floats are covered by Real.
  const bool real = py::isinstance(value, py::module_::import("numbers").attr("Real")) ||
                    py::isinstance(value, py::module_::import("decimal").attr("Decimal"));
  if (py::isinstance<py::bool_>(value) || !real) {
    refuse(std::string(name) + " must be a number, not " + std::string(py::repr(value)));
  }
  try {
    // Calls Python's float() on the object, which raises OverflowError for an integer that is too
    // large; that is the failure caught below. NaN and the infinities are not refused in this
    // function.
    return py::float_(py::reinterpret_borrow<py::object>(value)).cast<double>();
  } catch (const py::error_already_set& e) {
    refuse(std::string(name) + " is beyond the range of doubles: " + e.what());
  }
}

// The cancellation of a call: Python's signal handlers run now and then (at most every 20 ms),
// with the GIL held; one that raises (Ctrl-C's KeyboardInterrupt) stops the call, its error
// left set for the caller to raise.
class SignalCheck {
 public:
  // Returns true to ask for the computation to stop. It is called while smooth has released the
  // GIL, so the clock is looked at first and the lock is taken only when a check is due; taking it
  // on each call would make the computation wait for other Python threads.
  bool operator()() {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return false;
    next_ = now + std::chrono::milliseconds(20);
    const py::gil_scoped_acquire gil;
    // A nonzero result means that a handler raised, and the exception stays pending in this
    // thread's Python state, where smooth picks it up. Python runs signal handlers in its main
    // thread only, so in a call from another thread this finds nothing to do.
    return PyErr_CheckSignals() != 0;
  }

 private:
  // Starts at the clock's epoch, so the first call normally does a check straight away instead of
  // waiting out an interval.
  std::chrono::steady_clock::time_point next_{};
};

// An argument that is not a string becomes "", which matches no method, so method=3 gets the same
// message as a misspelt name and not a failed cast.
flexfit::Method method_of(const py::handle& value) {
  const std::string m = py::isinstance<py::str>(value) ? value.cast<std::string>() : "";
  if (m == "spar") return flexfit::Method::spar;
  if (m == "df") return flexfit::Method::df;
  if (m == "gcv") return flexfit::Method::gcv;
  if (m == "cv") return flexfit::Method::cv;
  refuse("method must be one of \"spar\", \"df\", \"gcv\", \"cv\", not " +
         std::string(py::repr(value)));
}

// One of the texts, as the argument `name`: the index of the one it is.
std::size_t choice_of(const py::handle& value, const char* name,
                      std::initializer_list<const char*> texts) {
  // A non-string is mapped to "" as in method_of, and the empty text is kept from matching below.
  const std::string v = py::isinstance<py::str>(value) ? value.cast<std::string>() : "";
  std::string listed;
  std::size_t i = 0;
  for (const char* text : texts) {
    if (!v.empty() && v == text) return i;
    // The list for the message is built while searching, so it is complete only when nothing
    // matched. i both counts the texts and decides on the comma: "cv" and "residual" give "cv",
    // "residual" with the quotes included.
    listed += (i++ == 0 ? "\"" : ", \"") + std::string(text) + "\"";
  }
  refuse(std::string(name) + " must be one of " + listed + ", not " + std::string(py::repr(value)));
}

// Every Python argument is converted to C++ values first, with the GIL held. The fit then runs on
// those copies without the GIL, and the results are wrapped for Python after it has been taken
// back.
PyFit smooth(const py::object& x_in, const py::object& y_in, const py::object& derivative,
             const py::object& method, const py::object& spar, const py::object& df,
             const py::object& norder, const py::object& t, const py::object& weights_in,
             const py::object& estimate) {
  const std::vector<double> x = doubles_of(x_in, "x", Masked::refused);
  const std::vector<double> y = doubles_of(y_in, "y", Masked::missing);
  // Stays empty when weights is None, which is how the library is told that there are none.
  std::vector<double> weights;
  if (!weights_in.is_none()) weights = doubles_of(weights_in, "weights", Masked::refused);
  flexfit::Options o;
  o.derivative = integer_of(derivative, "derivative");
  o.method = method_of(method);
  const std::optional<double> spar_value = real_of(spar, "spar");
  const std::optional<double> df_value = real_of(df, "df");
  // These checks need the optionals: once value_or has replaced a missing number by 0, it can no
  // longer be told from a 0 that the caller gave.
  if (o.method == flexfit::Method::spar && !spar_value) refuse("method \"spar\" needs spar=");
  if (o.method == flexfit::Method::df && !df_value) refuse("method \"df\" needs df=");
  if (o.method != flexfit::Method::df && df_value) refuse("df= is for method \"df\" only");
  // For method "spar" a value is certain to be present by now. For the searching methods, 0 stands
  // for no starting point, as only a positive spar counts as one.
  o.spar = spar_value.value_or(0.0);
  o.df = df_value.value_or(0.0);
  // None leaves the default of Options in place. An explicit 0 is turned down here and not passed
  // on, so that Python has one way to ask for the automatic order.
  if (!norder.is_none()) {
    o.norder = integer_of(norder, "norder");
    if (o.norder == 0) refuse("norder must be 2 to 10 (None: derivative + 2), not 0");
  }
  o.t = real_of(t, "t");
  o.weights = weights;
  // choice_of returns a position, so the order of the texts must agree with the two branches:
  // "interpolant" is 0 and "spline" is 1.
  o.estimate = choice_of(estimate, "estimate", {"interpolant", "spline"}) == 0
                   ? flexfit::Estimate::interpolant
                   : flexfit::Estimate::spline;

  SignalCheck signals;
  // Captured by reference so that copies of the callable share one timer. signals is declared
  // outside the try block and therefore outlives the call that uses it.
  o.cancel = [&signals] { return signals(); };

  auto f = std::make_shared<flexfit::Fit>();
  try {
    // The release is scoped to the try block: when the library throws, unwinding takes the GIL
    // back before a catch clause runs, and the handlers below need it to raise Python errors.
    const py::gil_scoped_release release;
    *f = flexfit::smooth(x, y, o);
  } catch (const flexfit::Cancelled&) {
    // Takes over the exception that SignalCheck left pending, so the caller sees KeyboardInterrupt
    // itself, or whatever else a handler raised. This relies on Cancelled arriving only after the
    // callback has returned true.
    throw py::error_already_set();  // what the signal handler raised
  } catch (const flexfit::Error& e) {
    // Splits the library's errors as the docstring promises: a bad argument becomes ValueError,
    // and any other kind becomes RuntimeError through pybind11's translation of
    // std::runtime_error.
    if (e.kind() == flexfit::Error::Kind::argument) throw py::value_error(e.what());
    throw std::runtime_error(e.what());  // RuntimeError
  }
  const bool limits = o.t.has_value();
  PySearch search{flexfit::search_end_name(f->search.end), py::list()};
  for (const flexfit::Minimum& mm : f->search.other_minima) {
    search.other_minima.append(py::make_tuple(mm.df, mm.criterion, mm.spar));
  }
  // Takes a non-const reference because it moves the vector out of the fit. Without t the vector
  // is left alone and Python gets None.
  const auto limit = [&](std::vector<double>& v) {
    return limits ? numpy_of(std::move(v)) : py::none();
  };
  // What evaluate reads of the fit (x, y, fitted and the rest the header names) stays in it, and
  // Python has copies of those; the other arrays move to Python.
  return PyFit{numpy_copy(f->x),
               numpy_copy(f->y),
               numpy_of(std::move(f->counts)),
               numpy_copy(f->fitted),
               numpy_of(std::move(f->leverages)),
               numpy_of(std::move(f->estimate)),
               limit(f->se),
               limit(f->lower),
               limit(f->upper),
               std::move(search),
               f->df,
               f->spar,
               f->gcv,
               f->cv,
               f->residual_df,
               f->norder,
               f->derivative,
               f};
}

// Bound as a method of Fit, so `fit` is the Python object itself; the numbers come from the C++
// fit it holds and not from its arrays. Conversion, release of the GIL and wrapping follow the
// same order as in smooth.
PyEvaluation evaluate(const PyFit& fit, const py::object& at_in, const py::object& derivative,
                      const py::object& t, const py::object& band, const py::object& variance) {
  const std::vector<double> at = doubles_of(at_in, "at", Masked::refused);
  flexfit::EvaluateOptions o;
  if (!derivative.is_none()) {
    o.derivative = integer_of(derivative, "derivative");
    // Checked here, as the C++ call's -1 (the fit's own) is None in Python.
    if (o.derivative < 0 || o.derivative >= fit.norder) {
      // The upper end depends on the fit: with norder 2 the message says 0 to 1, and with norder 4
      // it says 0 to 3.
      refuse("derivative must be 0 to " + std::to_string(fit.norder - 1) + " (norder - 1), not " +
             std::to_string(o.derivative));
    }
  }
  o.t = real_of(t, "t");
  // Here and for variance below, the position in the list picks the enumerator, so a new choice
  // needs both the text and its branch.
  o.band = choice_of(band, "band", {"sampling", "bayesian"}) == 0 ? flexfit::Band::sampling
                                                                  : flexfit::Band::bayesian;
  o.variance = choice_of(variance, "variance", {"cv", "residual"}) == 0
                   ? flexfit::Variance::cv
                   : flexfit::Variance::residual;
  flexfit::Evaluation e;
  try {
    const py::gil_scoped_release release;
    // `at` and `o` hold plain C++ copies, so nothing in this call touches a Python object while
    // the GIL is released.
    e = flexfit::evaluate(*fit.fit, at, o);
  } catch (const flexfit::Error& error) {
    if (error.kind() == flexfit::Error::Kind::argument) throw py::value_error(error.what());
    throw std::runtime_error(error.what());  // RuntimeError
  }
  // Decides between arrays and None from the request, not from whether the vectors are empty, so
  // at=[] with a t still gives three empty arrays.
  const bool limits = o.t.has_value();
  return PyEvaluation{numpy_of(std::move(e.x)),
                      numpy_of(std::move(e.estimate)),
                      limits ? numpy_of(std::move(e.se)) : py::none(),
                      limits ? numpy_of(std::move(e.lower)) : py::none(),
                      limits ? numpy_of(std::move(e.upper)) : py::none(),
                      e.derivative};
}

py::dict read_results(const py::object& path) {
  // Opening through Python's io.open accepts str and path objects alike and lets its OSError reach
  // the caller unchanged. Binary mode keeps the bytes as they are, without decoding or newline
  // translation.
  const py::object file = py::module_::import("io").attr("open")(path, "rb");
  std::string text;
  try {
    // One byte past the longest results file tells a longer file (or /dev/zero) without reading it.
    const auto limit = static_cast<py::ssize_t>(flexfit::plot::kMaxResultsFileBytes);
    // With the 1 MiB limit of the docstring this asks for at most 1048577 bytes: a file of exactly
    // 1048576 is accepted, and a longer one shows itself by the extra byte.
    text = py::bytes(file.attr("read")(limit + 1));
  } catch (...) {
    // Closes the file on failure as a Python with statement would, then passes the original
    // exception on.
    file.attr("close")();
    throw;
  }
  file.attr("close")();
  // Used only to name the file in error messages; fspath turns a pathlib.Path into its text.
  const std::string name = py::str(py::module_::import("os").attr("fspath")(path));
  flexfit::plot::ResultsTable table;
  try {
    // The length is tested before parsing, so a text cut off at the limit is never taken for a
    // whole file. Both calls are inside the try so that a PlotError from either one becomes
    // ValueError.
    if (text.size() > flexfit::plot::kMaxResultsFileBytes) flexfit::plot::refuse_too_long(name);
    table = flexfit::plot::parse_results_lines(text, name);
  } catch (const flexfit::plot::PlotError& e) {
    throw py::value_error(e.what());
  }
  const bool curve = table.layout == flexfit::plot::ResultsLayout::curve;
  // y is collected for both layouts to keep the loop simple, but it reaches the caller only for a
  // curve.
  std::vector<double> x, y, estimate, lower, upper;
  for (const flexfit::plot::ResultsRow& r : table.rows) {
    x.push_back(r.x);
    y.push_back(r.y);
    estimate.push_back(r.estimate);
    lower.push_back(r.lower);
    upper.push_back(r.upper);
  }
  py::dict columns;
  columns["X"] = numpy_of(std::move(x));
  if (curve) columns["Y"] = numpy_of(std::move(y));
  // The same field of the rows holds the fitted curve or the derivative, depending on the layout,
  // and only the key tells them apart.
  columns[curve ? "PRED" : "DERIV"] = numpy_of(std::move(estimate));
  columns["LOWER"] = numpy_of(std::move(lower));
  columns["UPPER"] = numpy_of(std::move(upper));
  return columns;
}

}  // namespace

// The name given here must equal the file name of the built extension, because Python looks for an
// initialisation function derived from it when importing.
PYBIND11_MODULE(_flexfit, m) {
  m.doc() = "The compiled part of the flexfit package: smooth and read_results.";
  py::options options;
  // Has to come before the definitions below, as it affects only functions registered while
  // `options` is alive.
  options.disable_function_signatures();  // the docstrings open with the Python signature

  // No constructor is registered for this class or the two below, so Python code obtains them only
  // as results. def_readonly stops an attribute from being replaced, but the list or array it
  // holds can still be changed in place.
  py::class_<PySearch>(m, "Search", "How the search for spar ended: see help(flexfit.smooth).")
      .def_readonly("end", &PySearch::end)
      .def_readonly("other_minima", &PySearch::other_minima)
      .def("__repr__", [](const PySearch& s) {
        return "<flexfit.Search ending at " + s.end + ", " +
               std::to_string(py::len(s.other_minima)) + " other minima>";
      });

  py::class_<PyFit>(m, "Fit", "One fit of flexfit.smooth: see help(flexfit.smooth).")
      .def_readonly("x", &PyFit::x)
      .def_readonly("y", &PyFit::y)
      .def_readonly("counts", &PyFit::counts)
      .def_readonly("fitted", &PyFit::fitted)
      .def_readonly("leverages", &PyFit::leverages)
      .def_readonly("estimate", &PyFit::estimate)
      .def_readonly("se", &PyFit::se)
      .def_readonly("lower", &PyFit::lower)
      .def_readonly("upper", &PyFit::upper)
      .def_readonly("df", &PyFit::df)
      .def_readonly("spar", &PyFit::spar)
      .def_readonly("gcv", &PyFit::gcv)
      .def_readonly("cv", &PyFit::cv)
      .def_readonly("residual_df", &PyFit::residual_df)
      .def_readonly("norder", &PyFit::norder)
      .def_readonly("search", &PyFit::search)
      .def_readonly("derivative", &PyFit::derivative)
      .def("evaluate", &evaluate, kEvaluateDoc, py::arg("at"), py::kw_only(),
           py::arg("derivative") = py::none(), py::arg("t") = py::none(),
           py::arg("band") = "sampling", py::arg("variance") = "cv")
      .def("__repr__", [](const PyFit& f) {
        // The numbers go through Python's str(float), which shows as many digits as are needed: a
        // spar of 1e-09 appears as such, where std::to_string would print 0.000000.
        return "<flexfit.Fit of " + std::to_string(py::len(f.x)) + " points, NORDER " +
               std::to_string(f.norder) + ", DF " + std::string(py::str(py::float_(f.df))) +
               ", SPAR " + std::string(py::str(py::float_(f.spar))) + ">";
      });

  py::class_<PyEvaluation>(m, "Evaluation",
                           "The fitted spline at given points: see help(flexfit.Fit.evaluate).")
      .def_readonly("x", &PyEvaluation::x)
      .def_readonly("estimate", &PyEvaluation::estimate)
      .def_readonly("se", &PyEvaluation::se)
      .def_readonly("lower", &PyEvaluation::lower)
      .def_readonly("upper", &PyEvaluation::upper)
      .def_readonly("derivative", &PyEvaluation::derivative)
      .def("__repr__", [](const PyEvaluation& e) {
        return "<flexfit.Evaluation of derivative " + std::to_string(e.derivative) + " at " +
               std::to_string(py::len(e.x)) + " points>";
      });

  // Everything after y is keyword-only. Most defaults are passed as Python objects, and smooth
  // interprets them exactly as it would a caller's own values, so they go through the same checks.
  m.def("smooth", &smooth, kSmoothDoc, py::arg("x"), py::arg("y"), py::kw_only(),
        py::arg("derivative") = 0, py::arg("method") = "gcv", py::arg("spar") = py::none(),
        py::arg("df") = py::none(), py::arg("norder") = py::none(), py::arg("t") = py::none(),
        py::arg("weights") = py::none(), py::arg("estimate") = "interpolant");
  m.def("read_results", &read_results, kReadResultsDoc, py::arg("path"));
  m.attr("__version__") = flexfit::version();
}
