// main.cpp - the flexfit-plot program.
#include "plot/plot_main.h"

int main(int argc, char** argv) {
  return flexfit::plot::flexfit_plot_main(argc, argv);
}
