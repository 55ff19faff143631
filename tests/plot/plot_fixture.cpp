// plot_fixture.cpp - folders, example data, and the two programs run as children.
#include "plot_fixture.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

namespace flexfit::plot::testing {

namespace fs = std::filesystem;

// Prepares a private folder for each test, runs the two programs in it as child processes and
// reads back what they wrote. A test usually runs flexfit first, with answers from growth_session
// or a session file as its keyboard input, and then plot() on the results. All paths hang on
// folder_, which SetUp fills in and TearDown removes, and snapshot() shows whether a run changed
// anything there.
std::string growth_session(int order, std::optional<std::string> t, const std::string& output) {
  std::string s = "\ngrowth.dat\n2\n-999\nyes\n1\n" + std::to_string(order) + "\n3\n\n";
  // A t value adds two answers, yes and the value, where its absence adds the single answer no, so
  // the number of input lines differs.
  s += t ? "yes\n" + *t + "\n" : "no\n";
  return s + output + "\nno\n";
}

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void PlotTest::SetUp() {
  // The counter separates tests within one process and the process id separates processes running
  // at the same time.
  static std::atomic<int> counter{0};
  folder_ = fs::temp_directory_path() /
            ("flexfit_plot_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  // A folder of this name may remain from an earlier process that had the same id.
  fs::remove_all(folder_);
  fs::create_directories(folder_ / "examples");
  const fs::path data = fs::path(FLEXFIT_EXAMPLES_DIR) / "growth.dat";
  fs::copy_file(data, folder_ / "examples" / "growth.dat");
  fs::copy_file(data, folder_ / "growth.dat");
}

void PlotTest::TearDown() {
  // With an error code the removal does not throw on a file system error, so cleaning up cannot
  // fail a test.
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void PlotTest::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(folder_ / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void PlotTest::run_flexfit(const std::string& keyboard, const std::string& results) const {
  const ChildRun run = run_child({FLEXFIT_BINARY}, folder_, keyboard);
  // A failed assertion returns from this function only. The calling test goes on unless it checks
  // for the failure itself.
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_TRUE(fs::is_regular_file(folder_ / results)) << run.out;
}

void PlotTest::run_example(const std::string& session_file, const std::string& results) const {
  run_flexfit(file_bytes(fs::path(FLEXFIT_EXAMPLES_DIR) / session_file), results);
}

ChildRun PlotTest::plot(const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env) const {
  std::vector<std::string> argv = {FLEXFIT_PLOT_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_child(argv, folder_, "", env);
}

std::map<std::string, std::string> PlotTest::snapshot() const {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(folder_)) {
    const std::string name = fs::relative(e.path(), folder_).string();
    // Bytes and time of the last change: a file written again with the same bytes shows too.
    entries[name] = e.is_regular_file()
                        ? file_bytes(e.path()) + "@" +
                              std::to_string(e.last_write_time().time_since_epoch().count())
                        : std::string("(folder)");
  }
  return entries;
}

}  // namespace flexfit::plot::testing
