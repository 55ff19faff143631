// plot_main.cpp - read the files, check the output, have gnuplot draw, then rename.
#include "plot/plot_main.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "plot/command_line/plot_options.h"
#include "plot/gnuplot/gnuplot_process.h"
#include "plot/gnuplot/plot_script.h"
#include "plot/picture/observations_file.h"
#include "plot/picture/picture_file.h"
#include "plot/picture/picture_series.h"
#include "plot/reading/plot_error.h"
#include "plot/reading/results_file.h"

namespace flexfit::plot {

namespace {

// Carries one command from its arguments to a finished picture and turns each PlotError into a
// message and an exit status. draw reads the inputs first, then checks the output, lets gnuplot
// write a temporary file, and commits it only after a clean exit. Notes gathered on the way are
// held back until the picture is in place.
void note(const std::string& text) {
  std::fprintf(stderr, "flexfit-plot: %s\n", text.c_str());
}

std::string gnuplot_failure(const GnuplotRun& run) {
  std::string how = run.exited ? "with status " + std::to_string(run.status)
                               : "by signal " + std::to_string(run.signal);
  // gnuplot's own words pass through one_line, so a control character in them cannot break the
  // message.
  const std::string words = last_words(run);
  return "gnuplot ended " + how + (words.empty() ? "" : ": " + one_line(words)) +
         "; nothing was written";
}

void draw(const PlotOptions& o) {
  const ResultsTable table = read_results_file(o.results);
  std::optional<Observations> observations;
  std::vector<std::string> notes;
  if (o.data) {
    if (table.layout == ResultsLayout::derivative) {
      throw PlotError("--data draws observations over a fitted curve, but " + quoted(o.results) +
                          " holds a derivative",
                      kStatusUsage);
    }
    observations = read_observations(*o.data);
    if (observations->cut) {
      notes.push_back(quoted(o.data->file) +
                      " has more than 1000 records: only the first 1000 are drawn");
    }
    if (observations->drawn.empty()) {
      notes.push_back("no observation of Y column " + std::to_string(o.data->column) + " of " +
                      quoted(o.data->file) + " is drawn");
    }
  }
  // Comes before PictureFile, so a refused output leaves no temporary file to remove.
  check_output(o.output, o.results, o.data ? o.data->file : std::string());

  PictureContent content;
  content.layout = table.layout;
  content.series = picture_series(table);
  // Points into the local optional, which must outlive `content`; null means no overlay.
  content.observations = observations ? &*observations : nullptr;
  content.column = o.data ? o.data->column : 0;

  PictureFile picture(o.output);
  const GnuplotRun run = run_gnuplot(plot_script(o, content, picture.temporary_path()));
  // Throwing here skips commit, and the destructor of `picture` then removes what gnuplot wrote.
  if (!run.exited || run.status != 0) throw PlotError(gnuplot_failure(run));
  picture.commit();
  // Printed only after commit, so that a failed run shows its error line alone.
  for (const std::string& n : content.series.notes) note(n);
  for (const std::string& n : notes) note(n);
}

}  // namespace

int flexfit_plot_main(int argc, char** argv) {
  try {
    const Command command = parse_command_line(argc, argv);
    switch (command.request) {
      case Request::help:
        // The copy into a std::string gives fputs the terminating null it needs.
        std::fputs(std::string(usage_text()).c_str(), stdout);
        return 0;
      case Request::version:
        std::printf("flexfit-plot %s\n", FLEXFIT_VERSION);
        return 0;
      case Request::plot:
        draw(command.options);
        return 0;
    }
  } catch (const PlotError& e) {
    note(e.what());
    return e.status();
  }
  return 0;
}

}  // namespace flexfit::plot
