// picture_file.cpp - output checks, and the temporary file renamed over the output.
#include "plot/picture/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plot/reading/plot_error.h"

namespace flexfit::plot {

namespace {

// Protects the output file from a bad target and from a half-made picture. check_output refuses
// unsuitable targets before drawing; PictureFile then creates a temporary file in the output's
// folder, gnuplot writes to it, and commit renames it over the output. Until commit succeeds, the
// destructor removes the temporary file and the output keeps its old contents.
bool same_file(const struct stat& a, const std::string& name) {
  struct stat b {};
  // An empty name, as passed when there is no data file, matches nothing.
  return !name.empty() && ::stat(name.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

[[noreturn]] void cannot_write(const std::string& output, int err) {
  throw PlotError("cannot write " + quoted(output) + ": " + std::strerror(err));
}

}  // namespace

void check_output(const std::string& output, const std::string& results, const std::string& data) {
  struct stat st {};
  if (::stat(output.c_str(), &st) != 0) {
    if (errno == ENOENT) return;  // a new file; its folder is tried when the picture is made
    cannot_write(output, errno);
  }
  if (same_file(st, results)) {
    throw PlotError("output " + quoted(output) + " is the results file " + quoted(results));
  }
  if (same_file(st, data)) {
    throw PlotError("output " + quoted(output) + " is the data file " + quoted(data));
  }
  if (S_ISDIR(st.st_mode)) throw PlotError("output " + quoted(output) + " is a folder");
  if (!S_ISREG(st.st_mode)) throw PlotError("output " + quoted(output) + " is not a regular file");
  if (::access(output.c_str(), W_OK) != 0) cannot_write(output, errno);
}

PictureFile::PictureFile(const std::string& output) : output_(output) {
  const std::size_t slash = output.rfind('/');
  std::string folder = slash == std::string::npos ? "" : output.substr(0, slash + 1);
  // "a.png" gives "./", "out/a.png" gives "./out/", and "/tmp/a.png" keeps "/tmp/".
  if (folder.empty() || folder.front() != '/') folder = "./" + folder;
  // mkostemp replaces the XXXXXX in place, so it needs a writable buffer that ends in a null byte.
  std::vector<char> name(folder.begin(), folder.end());
  const std::string_view pattern = ".flexfit-plot-XXXXXX";
  name.insert(name.end(), pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) cannot_write(output, errno);
  ::close(fd);
  temporary_ = name.data();
}

PictureFile::~PictureFile() {
  if (!committed_) ::unlink(temporary_.c_str());
}

void PictureFile::commit() {
  const int fd = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) cannot_write(output_, errno);
  struct stat st {};
  // A failed fstat is reported as an empty picture too.
  const bool empty = ::fstat(fd, &st) != 0 || st.st_size == 0;
  // mkostemp made the file for its owner alone; a picture gets what any new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a umask of 022 the mode becomes 0644. The flush comes before the rename, so that the
  // output's name is not given to data still waiting to be written.
  const bool done = !empty && ::fchmod(fd, 0666 & ~mask) == 0 && ::fsync(fd) == 0;
  // Saved at once, because close may change errno.
  const int err = errno;
  ::close(fd);
  if (empty) throw PlotError("gnuplot ended well but wrote an empty picture; nothing was written");
  if (!done) cannot_write(output_, err);
  // Both names are in one folder, so the rename can replace an existing output in a single step.
  if (::rename(temporary_.c_str(), output_.c_str()) != 0) cannot_write(output_, errno);
  committed_ = true;
}

}  // namespace flexfit::plot
