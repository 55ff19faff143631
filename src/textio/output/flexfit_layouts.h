// flexfit_layouts.h - the layouts of every formatted record FLEXFIT writes.
#pragma once

#include "textio/output/formatted_output.h"

namespace flexfit::textio {

// Count of records read, then "lines were read".
inline constexpr LayoutElement kCountLayout[] = {skip(1), integer_field(4), skip(1),
                                                 text_field(15)};
// Echo of the last data record: X and the Y values, four to a line.
inline constexpr LayoutElement kEchoLayout[] = {group(4), fixed_field(12, 3), skip(1), group_end()};
// "Smoother DF = " and "Smoother CV = " with their values. The value keeps its digits: where 4
// decimals would show none (SPAR scales with X to the power 2 NORDER - 1) or overflow, it is
// written in exponent form, which the user can read and type back at "Give value of SPAR".
inline constexpr LayoutElement kDfCvLayout[] = {skip(1), text_field(14),
                                                fixed_or_exponent_field(15, 4)};
// "Smoother SPAR = " with its value, likewise.
inline constexpr LayoutElement kSparLayout[] = {skip(1), text_field(16),
                                                fixed_or_exponent_field(15, 4)};
// Header of the results file, curve layout.
inline constexpr LayoutElement kCurveHeaderLayout[] = {skip(1), text_field(22)};
// Header of the results file, derivative layout.
inline constexpr LayoutElement kDerivativeHeaderLayout[] = {skip(1), text_field(21)};
// The t-value prompt: text, residual degrees of freedom, " DF".
inline constexpr LayoutElement kTPromptLayout[] = {skip(1), text_field(22), fixed_field(6, 2),
                                                   text_field(5)};

}  // namespace flexfit::textio
