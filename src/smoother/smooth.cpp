// smooth.cpp - the instantiation of the smoother for doubles, the program's only floating type.
#include "smoother/smooth.h"

namespace flexfit::smoother {

template void SMOOTH<double>(int, int, int, std::span<const double>, std::span<const double>,
                             std::span<const double>, std::span<double>, std::span<double>, double&,
                             double&, double&, double&, double, std::span<double>, int, int, int&);

}  // namespace flexfit::smoother
