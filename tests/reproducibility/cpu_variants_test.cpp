// cpu_variants_test.cpp - the same screen and results files whichever variants of glibc's
// mathematical functions the CPU selects.
//
// Each session runs twice, in a fresh folder each time: with glibc's default choice (its
// FMA/AVX2 variants on a CPU that has them) and with GLIBC_TUNABLES turning them off. Screens
// and results files must be the same bytes. Where the tunable does not change glibc's own exp
// (a CPU without FMA), both runs would take the same functions, and the tests say so and skip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "flexfit_process.h"

namespace flexfit::reproducibility {
namespace {

using faults::keyboard_lines;
using faults::run_flexfit;
using faults::RunOptions;
using faults::RunResult;
using faults::WorkFolder;

constexpr char kPlainVariants[] = "glibc.cpu.hwcaps=-AVX2,-FMA,-AVX,-FMA4";
// Both runs name the tunable, so the suite may itself run under it.
const std::vector<std::string> kSettings = {"GLIBC_TUNABLES=",
                                            std::string("GLIBC_TUNABLES=") + kPlainVariants};

struct Session {
  std::string data;                   // d.txt
  std::vector<std::string> keyboard;  // the answers, in order
  std::vector<std::string> outputs;   // the results files it writes
};

struct Run {
  std::string screen;
  std::vector<std::string> files;
};

Run run_under(const Session& session, const std::string& setting) {
  const WorkFolder folder;
  folder.write("d.txt", session.data);
  RunOptions options;
  options.keyboard = keyboard_lines(session.keyboard);
  options.environment = {setting};
  const RunResult result = run_flexfit(folder, options);
  EXPECT_TRUE(result.exited && result.exit_status == 0)
      << setting << ": status " << result.exit_status << ", signal " << result.signal << "\n"
      << result.errors;
  Run run{result.screen, {}};
  for (const std::string& name : session.outputs) {
    run.files.push_back(folder.read(name));
    // A session that got out of step with the dialogue would compare nothing.
    EXPECT_NE(run.files.back().find("\r\n"), std::string::npos) << setting << ": " << name;
  }
  return run;
}

void expect_same_bytes_under_both(const Session& session) {
  const Run normal = run_under(session, kSettings[0]);
  const Run plain = run_under(session, kSettings[1]);
  EXPECT_EQ(normal.screen, plain.screen);
  for (std::size_t i = 0; i < session.outputs.size(); ++i)
    EXPECT_EQ(normal.files[i], plain.files[i]) << session.outputs[i];
}

// True where the tunable changes which exp glibc runs (the digests differ).
bool tunable_changes_glibc_exp() {
  std::string digests[2];
  for (int i = 0; i < 2; ++i) {
    const WorkFolder folder;
    RunOptions options;
    options.program = GLIBC_EXP_DIGEST;
    options.environment = {kSettings[i]};
    digests[i] = run_flexfit(folder, options).screen;
  }
  if (digests[0].empty()) ADD_FAILURE() << "the exp probe printed nothing";
  return digests[0] != digests[1];
}

class CpuVariants : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool differ = tunable_changes_glibc_exp();
    if (!differ)
      GTEST_SKIP() << "GLIBC_TUNABLES=" << kPlainVariants
                   << " does not change glibc's own exp on this machine (no FMA/AVX2 variant "
                      "to turn off): both runs would take the same functions";
  }
};

// The data set of the report: 44 records "X Y"; one Y, missing code -999, order 0, GCV, no
// intervals. When its fit was made in double, glibc's own functions made its two results files
// differ from line 2 on.
TEST_F(CpuVariants, TheReportedDataSetWithGcv) {
  const double records[][2] = {
      {0.041, 4.833440}, {0.206, 3.530951},  {0.44, 5.295539},   {0.71, 3.028100},
      {0.877, 2.600916}, {0.951, 4.075675},  {1.079, 3.319843},  {1.576, 0.762528},
      {1.792, 1.152840}, {2.12, 0.519717},   {2.292, 0.975025},  {2.449, 2.352747},
      {2.713, 2.332395}, {2.879, -1.069936}, {2.886, 1.640932},  {3.009, 2.099520},
      {3.58, -0.304057}, {3.844, -0.319133}, {5.079, 0.297642},  {5.128, 0.591102},
      {5.157, 1.483814}, {5.182, -1.263259}, {5.994, 0.581585},  {6.243, -0.802108},
      {6.363, 2.850131}, {6.414, -0.254037}, {6.548, -0.953474}, {6.738, -0.100933},
      {6.759, 0.565427}, {6.792, 0.910520},  {7.064, -0.249890}, {7.109, 0.912556},
      {7.481, 0.038984}, {7.651, 1.660750},  {8.079, 3.075132},  {8.123, 2.742418},
      {8.314, 0.740900}, {9.12, 3.099405},   {9.309, 4.192286},  {9.423, 3.232099},
      {9.509, 3.964204}, {9.621, 3.203878},  {9.671, 5.570372},  {9.774, 4.836056}};
  Session session;
  for (const auto& r : records) {
    char line[64];
    std::snprintf(line, sizeof line, "%.3f %.6f\n", r[0], r[1]);
    session.data += line;
  }
  session.keyboard = {"", "d.txt", "1", "-999", "yes", "1", "0", "3", "", "no", "res.txt", "no"};
  session.outputs = {"res.txt"};
  expect_same_bytes_under_both(session);
}

// A random data set of 10 Y columns and 20 to 60 records (ties and missing values among them),
// with one analysis per Y: derivative order 0 to 3; GCV or CV mostly, a fixed SPAR or DF now and
// then (each search starts from the SPAR before it, so the logarithm is used too); intervals for
// about a third.
Session random_session(std::uint32_t seed) {
  std::mt19937 random(seed);
  auto below = [&](std::uint32_t n) { return static_cast<int>(random() % n); };
  auto uniform = [&] { return static_cast<double>(random()) / 4294967296.0; };
  Session session;
  const int records = 20 + below(41);
  double x = 0;
  for (int i = 0; i < records; ++i) {
    if (i == 0 || below(10) != 0) x = 10 * uniform();  // else a tie with the record before
    char line[32];
    std::snprintf(line, sizeof line, "%.3f", x);
    session.data += line;
    for (int j = 1; j <= 10; ++j) {
      // A bump on a slope, with noise of a size that differs from column to column.
      const double u = x - 5;
      const double signal = 4 / (1 + 0.25 * u * u) + 0.2 * j * u;
      const double y = below(30) == 0 ? -999.0 : signal + 0.3 * j * (uniform() - 0.5);
      std::snprintf(line, sizeof line, " %.6f", y);
      session.data += line;
    }
    session.data += "\n";
  }
  session.keyboard = {"", "d.txt", "10", "-999", "yes"};
  for (int j = 1; j <= 10; ++j) {
    session.keyboard.push_back(std::to_string(j));
    session.keyboard.push_back(std::to_string(below(4)));
    const int pick = below(10);
    const int method = pick < 4 ? 3 : pick < 8 ? 4 : pick == 8 ? 1 : 2;
    session.keyboard.push_back(std::to_string(method));
    char value[32];
    if (method == 1) std::snprintf(value, sizeof value, "%.6g", std::pow(10.0, 4 * uniform() - 2));
    if (method == 2) std::snprintf(value, sizeof value, "%.3f", 4 + 6 * uniform());
    if (method <= 2) session.keyboard.push_back(value);
    session.keyboard.push_back("");  // the pause after the smoother's lines
    const bool intervals = below(3) == 0;
    session.keyboard.push_back(intervals ? "yes" : "no");
    if (intervals) session.keyboard.push_back("2.0");
    session.outputs.push_back("res" + std::to_string(j) + ".txt");
    session.keyboard.push_back(session.outputs.back());
    session.keyboard.push_back(j < 10 ? "yes" : "no");
  }
  return session;
}

// 1000 analyses in 100 sessions, in batches that CTest can run side by side.
class RandomSessions : public CpuVariants, public ::testing::WithParamInterface<int> {};

TEST_P(RandomSessions, SameScreenAndResults) {
  for (int s = 0; s < 10; ++s) {
    const std::uint32_t seed = 1000u * static_cast<std::uint32_t>(GetParam()) + s;
    SCOPED_TRACE("seed " + std::to_string(seed));
    expect_same_bytes_under_both(random_session(seed));
  }
}

INSTANTIATE_TEST_SUITE_P(Batches, RandomSessions, ::testing::Range(0, 10));

}  // namespace
}  // namespace flexfit::reproducibility
