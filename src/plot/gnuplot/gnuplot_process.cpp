// gnuplot_process.cpp - posix_spawnp, a pipe for the script, an in-memory file for the output.
#include "plot/gnuplot/gnuplot_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "plot/reading/plot_error.h"

// Runs gnuplot as a child process: the script goes down a pipe to its standard input, while
// standard output and standard error collect in one in-memory file that is read back after the
// child has ended. Since the output goes to a file and not to a second pipe, gnuplot cannot block
// on unread output while this process is still writing the script. last_words then picks the
// closing message out of the collected text.
extern char** environ;

namespace flexfit::plot {

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

[[noreturn]] void cannot_start(const char* what, int err) {
  throw PlotError(std::string("cannot start gnuplot: ") + what + ": " + std::strerror(err));
}

// Writes the whole script; stops early when gnuplot has gone (it ended on an error).
void feed(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string whole_file(int fd) {
  std::string out;
  char buffer[4096];
  off_t at = 0;
  for (;;) {
    // The child's descriptors are duplicates of this one and share its file offset, which stands
    // at the end once gnuplot has written. Reading by explicit position from 0 gets the whole text
    // without a seek.
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

}  // namespace

GnuplotRun run_gnuplot(std::string_view script) {
  // A gnuplot that ends early must not kill this process with SIGPIPE; the child gets the
  // default action back below.
  ::signal(SIGPIPE, SIG_IGN);

  int pipe_fds[2];
  // With O_CLOEXEC the child keeps only the copies made by dup2 below. If it inherited the write
  // end too, its standard input would never reach end of file.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) cannot_start("pipe", errno);
  Descriptor script_in(pipe_fds[0]);
  Descriptor script_out(pipe_fds[1]);
  Descriptor output(::memfd_create("gnuplot-output", MFD_CLOEXEC));
  if (output.get() < 0) cannot_start("memfd_create", errno);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, script_in.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output.get(), STDOUT_FILENO);
  // Both streams share one file offset, so their texts follow each other instead of overwriting.
  posix_spawn_file_actions_adddup2(&actions, output.get(), STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  // A script file rather than plain standard input: gnuplot then stops at the first error.
  char program[] = "gnuplot";
  char defaults[] = "-d";
  char script_file[] = "/dev/stdin";
  char* args[] = {program, defaults, script_file, nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, program, &actions, &attributes, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawnp returns the error number itself; errno is not consulted.
  if (spawned == ENOENT) {
    throw PlotError(
        "gnuplot is not installed (no gnuplot on PATH): the Debian package gnuplot-nox "
        "provides it");
  }
  if (spawned != 0) cannot_start("posix_spawnp", spawned);

  // While this process held a read end, a write to a gnuplot that had gone could fill the pipe and
  // block; with it closed, the write fails and feed returns.
  script_in.reset();
  feed(script_out.get(), script);
  // Closing the last write end gives gnuplot its end of file. It must come before waitpid, or both
  // processes would wait for each other.
  script_out.reset();

  GnuplotRun run;
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) cannot_start("waitpid", errno);
  }
  run.exited = WIFEXITED(wstatus);
  run.status = run.exited ? WEXITSTATUS(wstatus) : -1;
  run.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  run.output = whole_file(output.get());
  return run;
}

std::string last_words(const GnuplotRun& run) {
  std::string_view text = run.output;
  while (!text.empty()) {
    // Walks back line by line. For "a\nb\n" the first pass finds the empty text after the final
    // newline and leaves "a\nb"; the second returns "b".
    const std::size_t lf = text.find_last_of('\n', text.size() - 1);
    std::string_view line = lf == std::string_view::npos ? text : text.substr(lf + 1);
    text = lf == std::string_view::npos ? std::string_view() : text.substr(0, lf);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    if (!line.empty()) return std::string(line);
  }
  return {};
}

}  // namespace flexfit::plot
