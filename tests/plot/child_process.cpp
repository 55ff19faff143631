// child_process.cpp - posix_spawn with the child's standard streams on in-memory files.
#include "child_process.h"

#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

// Builds the child's environment and argument list, starts it with three memory files as its
// standard streams, waits for it to end and reads the two output files back. As the streams are
// files and not pipes, the child can write its whole output before anything is read, and neither
// side waits on a full pipe. The output is complete only after the wait, so reading comes last.
extern char** environ;

namespace flexfit::plot::testing {

namespace {

int memory_file(const std::string& bytes) {
  // Close-on-exec applies to this descriptor only: the copies that dup2 puts on 0, 1 and 2 stay
  // open in the child.
  const int fd = ::memfd_create("child-stream", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("memfd_create failed");
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

// Rewinds first, because the child's copy of the descriptor shares its file offset, which its
// writes have moved to the end. Closes `fd`, so it can be called once for each file.
std::string contents(int fd) {
  std::string out;
  char buffer[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  ::close(fd);
  return out;
}

}  // namespace

ChildRun run_child(const std::vector<std::string>& args, const std::filesystem::path& folder,
                   const std::string& input, const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::size_t eq = entry.find('=');
    // An entry without '=' becomes a name with an empty value, as substr up to npos takes it
    // whole.
    variables[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
  }
  for (const auto& [name, value] : env) {
    if (value.empty()) {
      variables.erase(name);
    } else {
      variables[name] = value;
    }
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  // These pointers lead into the strings of `entries`, which must not change from here until the
  // spawn.
  std::vector<char*> envp;
  for (std::string& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  // A copy, because argv takes pointers to non-const char.
  std::vector<std::string> owned = args;
  std::vector<char*> argv;
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);

  const int in = memory_file(input);
  const int out = memory_file("");
  const int err = memory_file("");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (spawned != 0) throw std::runtime_error("cannot start " + args[0] + ": " + strerror(spawned));
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  ChildRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  run.out = contents(out);
  run.err = contents(err);
  return run;
}

}  // namespace flexfit::plot::testing
