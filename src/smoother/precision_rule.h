// precision_rule.h - which SMOOTH calls double can serve, and which the wide path must take.
#pragma once

namespace flexfit::smoother {

// True when a SMOOTH call with this method and SPAR is to be made in double: its results are
// predicted to meet the accuracy bounds with a factor 10 to spare (every fitted value, leverage,
// DF, GCV and CV within 1e-10, and the derivative estimates that follow within 1e-3 of their
// largest magnitude). What it rests on is in precision_rule.cpp.
bool double_serves(int method, double spar);

}  // namespace flexfit::smoother
