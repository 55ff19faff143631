// picture_file.h - the output: checked before anything is drawn, written whole or not at all.
#pragma once

#include <string>

namespace flexfit::plot {

// Refuses an output that cannot take the picture: one that is the results file or the data
// file (the same device and inode, links followed), an existing folder or other file that is
// not a regular file, or an existing file that may not be written. Throws PlotError.
// `data` is empty without --data.
void check_output(const std::string& output, const std::string& results, const std::string& data);

// A temporary file beside the output, for gnuplot to write; removed unless committed.
class PictureFile {
 public:
  // Creates the file, empty and new, in the output's folder. Throws PlotError when it cannot.
  explicit PictureFile(const std::string& output);
  ~PictureFile();
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  // Where gnuplot writes. It starts with "/" or "./", never with the '|' of a gnuplot pipe.
  const std::string& temporary_path() const { return temporary_; }

  // Once gnuplot has ended well: refuses an empty picture, gives the file the permissions a new
  // file gets, flushes it to disk and renames it to the output. Throws PlotError.
  void commit();

 private:
  std::string output_;
  std::string temporary_;
  bool committed_ = false;
};

}  // namespace flexfit::plot
