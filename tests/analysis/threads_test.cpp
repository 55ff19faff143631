// threads_test.cpp - flexfit::smooth from 8 threads at once on different data gives the bits of
// the same calls made one after another (CI runs it under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "flexfit/flexfit.h"
#include "library_data.h"

namespace flexfit {
namespace {

// Runs each thread's calls serially for reference values, then the same calls concurrently, and
// compares the flattened fits byte for byte. The calls are built once and only read by the
// threads.
constexpr int kThreads = 8;

struct Call {
  testing::Observations data;
  Options options;
};

// Each thread's own data and options: every method, several orders, limits in some.
std::vector<Call> calls_of(int thread) {
  std::vector<Call> calls;
  for (int k = 0; k < 3; ++k) {
    // Sizes and seeds differ for every call: thread 0 starts with 80 observations and seed 0,
    // thread 7 ends with 209 and seed 23.
    Call c{testing::wavy(80 + 17 * thread + 5 * k, static_cast<unsigned>(thread * 3 + k)), {}};
    c.options.method = static_cast<Method>((thread + k) % 4);
    // Thread 1 gets derivatives 1, 3, 1 for k = 0, 1, 2.
    c.options.derivative = (thread + 2 * k) % 4;
    c.options.spar = 0.5;
    c.options.df = 9;
    if (k == 1) c.options.t = 1.96;
    calls.push_back(c);
  }
  return calls;
}

// The limits are empty without t, so the length varies between calls.
std::vector<double> values_of(const Fit& f) {
  std::vector<double> v;
  for (const std::vector<double>* a :
       {&f.x, &f.y, &f.fitted, &f.leverages, &f.estimate, &f.lower, &f.upper}) {
    v.insert(v.end(), a->begin(), a->end());
  }
  v.insert(v.end(), {f.df, f.spar, f.gcv, f.cv, f.residual_df});
  return v;
}

std::vector<std::vector<double>> run_all(const std::vector<Call>& calls) {
  std::vector<std::vector<double>> out;
  for (const Call& c : calls) out.push_back(values_of(smooth(c.data.x, c.data.y, c.options)));
  return out;
}

TEST(Threads, EightAtOnceGiveTheSerialBits) {
  std::vector<std::vector<Call>> calls;
  std::vector<std::vector<std::vector<double>>> serial;
  for (int t = 0; t < kThreads; ++t) {
    calls.push_back(calls_of(t));
    serial.push_back(run_all(calls.back()));
  }
  // Sized before any thread starts, so each writes its own element and nothing reallocates.
  std::vector<std::vector<std::vector<double>>> parallel(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it.
    threads.emplace_back([&, t] { parallel[t] = run_all(calls[t]); });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(parallel[t].size(), serial[t].size());
    for (std::size_t k = 0; k < serial[t].size(); ++k) {
      const std::vector<double>& a = parallel[t][k];
      const std::vector<double>& b = serial[t][k];
      ASSERT_EQ(a.size(), b.size());
      // Unlike ==, this accepts identical NaNs and tells 0.0 from -0.0.
      EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0)
          << "thread " << t << ", call " << k;
    }
  }
}

}  // namespace
}  // namespace flexfit
