// main.cpp - the flexfit program.
#include "dialogue/flexfit_main.h"

int main() {
  return flexfit::dialogue::flexfit_main();
}
