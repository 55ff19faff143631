// flexfit_process.cpp - fork, set up the child's standard streams and limits, exec flexfit.
#include "flexfit_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace flexfit::faults {

namespace fs = std::filesystem;

namespace {

// The child tells the parent it could not become unprivileged by this status; flexfit itself
// only ever exits with 0, 1 or 2.
constexpr int kCouldNotDrop = 126;
constexpr uid_t kNobody = 65534;

void write_bytes(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

}  // namespace

WorkFolder::WorkFolder() {
  static std::atomic<int> counter{0};
  path_ = fs::temp_directory_path() /
          ("flexfit_faults_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  fs::remove_all(path_);
  fs::create_directories(path_);
  fs::permissions(path_, fs::perms::all);
}

WorkFolder::~WorkFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
  fs::remove(path_.string() + ".stdin", ignored);
  fs::remove(path_.string() + ".stderr", ignored);
  fs::remove(path_.string() + ".bin", ignored);
}

void WorkFolder::write(std::string_view name, std::string_view bytes) const {
  write_bytes(path_ / name, bytes);
}

std::string WorkFolder::read(std::string_view name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

RunResult run_flexfit(const WorkFolder& folder, const RunOptions& options) {
  // Standard input comes from a file beside the folder, so the folder holds only the run's files.
  const fs::path stdin_path = folder.path().string() + ".stdin";
  write_bytes(stdin_path, options.keyboard);
  // Standard error goes to a file beside the folder too: read once the child has ended.
  const fs::path stderr_path = folder.path().string() + ".stderr";
  fs::permissions(stdin_path, fs::perms::owner_read | fs::perms::group_read |
                                  fs::perms::others_read | fs::perms::owner_write);

  // The build tree may be out of an unprivileged user's reach (a private checkout folder), so
  // such a run executes a copy of the program beside the folder.
  std::string binary = options.program.empty() ? FLEXFIT_BINARY : options.program;
  if (options.unprivileged) {
    const fs::path copy = folder.path().string() + ".bin";
    fs::copy_file(binary, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    binary = copy.string();
  }

  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (options.screen_to.empty()) {
      ::dup2(out[1], STDOUT_FILENO);
    } else if (options.screen_to == "closed") {
      ::close(STDOUT_FILENO);
    } else if (options.screen_to == "broken_pipe") {
      // As `flexfit | head -c 0`: a pipe whose reader has gone, with SIGPIPE at its default.
      int gone[2];
      if (::pipe(gone) != 0 || ::dup2(gone[1], STDOUT_FILENO) < 0) ::_exit(127);
      ::close(gone[0]);
      ::close(gone[1]);
      ::signal(SIGPIPE, SIG_DFL);
    } else {
      const int screen = ::open(options.screen_to.c_str(), O_WRONLY);
      if (screen < 0 || ::dup2(screen, STDOUT_FILENO) < 0) ::_exit(127);
      ::close(screen);
    }
    ::close(out[0]);
    ::close(out[1]);
    const int errors = ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errors < 0 || ::dup2(errors, STDERR_FILENO) < 0) ::_exit(127);
    ::close(errors);
    if (::chdir(folder.path().c_str()) != 0) ::_exit(127);
    if (options.close_stdin) {
      ::close(STDIN_FILENO);
    } else {
      const int in = ::open(stdin_path.c_str(), O_RDONLY);
      if (in < 0 || ::dup2(in, STDIN_FILENO) < 0) ::_exit(127);
      ::close(in);
    }
    // As after `ulimit -f` in a shell: the limit, and the default action of SIGXFSZ.
    ::signal(SIGXFSZ, SIG_DFL);
    if (options.file_size_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                         static_cast<rlim_t>(options.file_size_limit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    if (options.unprivileged && ::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(kCouldNotDrop);
      }
      // A copy the unprivileged user cannot run (a noexec temporary folder) is no fault of the
      // program.
      if (::access(binary.c_str(), X_OK) != 0) ::_exit(kCouldNotDrop);
    }
    for (const std::string& entry : options.environment) {
      const std::size_t equals = entry.find('=');
      if (equals == std::string::npos ||
          ::setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1) != 0) {
        ::_exit(127);
      }
    }
    std::vector<char*> argv{binary.data()};
    for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  RunResult result;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n > 0) {
      result.screen.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::ifstream errors(stderr_path, std::ios::binary);
  result.errors.assign(std::istreambuf_iterator<char>(errors), {});
  result.exited = WIFEXITED(status);
  if (result.exited) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.could_not_drop =
      options.unprivileged && result.exited && result.exit_status == kCouldNotDrop;
  return result;
}

std::vector<std::string> screen_lines(std::string_view screen) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < screen.size()) {
    const std::size_t end = screen.find("\r\n", pos);
    if (end == std::string_view::npos) {
      lines.emplace_back(screen.substr(pos));
      break;
    }
    lines.emplace_back(screen.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

std::string keyboard_lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\n";
  return bytes;
}

std::string twelve_points() {
  std::string data;
  for (int i = 1; i <= 12; ++i) data += std::to_string(i) + " " + std::to_string(i * 5 % 7) + "\n";
  return data;
}

}  // namespace flexfit::faults
